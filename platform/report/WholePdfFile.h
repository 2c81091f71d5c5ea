#pragma once
// A PDF file written under a temporary name beside the chosen one, which takes the chosen name
// only once it has been checked to be whole. Qt's PDF writer and printer answer true whatever
// their writes did (a full disk leaves a cut file), so the written file itself is looked at.

#include <QString>

class WholePdfFile {
public:
    explicit WholePdfFile(QString path);
    ~WholePdfFile();   // a file that was not put in place goes
    WholePdfFile(const WholePdfFile&) = delete;
    WholePdfFile& operator=(const WholePdfFile&) = delete;

    // Where the writer writes.
    const QString& TemporaryPath() const { return temporary_; }
    // Checks the written file (its first and last lines, and that the cross-reference table
    // stands where the trailer says) and renames it to the chosen name; false when it is cut
    // or cannot be put in place, the chosen name then untouched.
    bool PutInPlace();

    // Whether the file at path ends as a whole PDF does.
    static bool IsWhole(const QString& path);

private:
    QString path_;
    QString temporary_;
    bool placed_ = false;
};
