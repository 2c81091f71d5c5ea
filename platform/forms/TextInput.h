#pragma once
// The one rule for what a text box takes in, however the text comes (typed, pasted, dropped,
// set): a zero character is left out, since the driver ends a stored text at it and what follows
// would be lost at the next save; and the limit is applied to what is left, as a whole, so that
// the box never holds more than its limit and a paste of megabytes costs no more than its kept
// part. A multi-line box applies it before a paste reaches the widget (WPlainTextEdit).

#include <QObject>
#include <QString>

class QLineEdit;

// Qt's largest limit of a line edit, which is also its limit when nobody set one.
constexpr int LineEditLargest = 32767;

// The text without its zero characters, then cut to room characters (room < 0: no limit);
// a cut never splits a surrogate pair, which would store a broken character.
QString AdmittedText(QString text, qsizetype room);

// The rule on a single-line edit (a text box's, an editable combo box's). Qt's own limit would
// cut a paste before its zero characters are left out, so the edit itself takes up to Qt's
// largest. A paste (Ctrl+V, Shift+Insert, a middle click) is admitted before the edit takes it,
// so that a long one is never laid out; any other edit (a drop, the context menu, an input
// method) is mended at once: the inserted part, found between the text before and after, is
// admitted as a whole, and the caret stays after it.
class LineInputRule : public QObject {
public:
    // keys: the widget that gets the keys, when not the line edit (an editable combo box hands
    // them on to its line edit past the line edit's event filters).
    explicit LineInputRule(QLineEdit* line, QWidget* keys = nullptr);
    void SetLimit(int characters) { limit_ = characters; }   // 0: none
    // A text set by the program stays whole, however long.
    void SetText(const QString& text);
    // Puts the admitted text in place of the selection, as a paste does.
    void Insert(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qsizetype Room(qsizetype before, qsizetype kept) const;
    void Mend(const QString& edited);

    QLineEdit* line_;
    int limit_ = 0;
    QString current_;   // the text before the edit that Qt reports
};
