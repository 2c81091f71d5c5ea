#include "platform/report/WholePdfFile.h"

#include <string>
#include <string_view>

#include <QFile>
#include <QTemporaryFile>

#include "platform/forms/WFileWriter.h"

WholePdfFile::WholePdfFile(QString path) : path_(std::move(path)) {
    // A name of its own beside the chosen one, so that no file of the folder is overwritten.
    QTemporaryFile unique(path_ + QStringLiteral(".XXXXXX.partial"));
    unique.setAutoRemove(false);
    temporary_ = unique.open() ? unique.fileName() : path_ + QStringLiteral(".partial");
}

WholePdfFile::~WholePdfFile() {
    if (!placed_) QFile::remove(temporary_);
}

bool WholePdfFile::IsWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32 || !file.read(5).startsWith("%PDF-")) return false;
    const qint64 tailSize = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tailSize)) return false;
    const QByteArray tail = file.read(tailSize);
    if (!tail.trimmed().endsWith("%%EOF")) return false;
    // "startxref", the offset of the cross-reference table, "%%EOF": a file cut short, or with
    // a hole where a write failed, has no table there.
    const qsizetype marker = tail.lastIndexOf("startxref");
    if (marker < 0) return false;
    bool number = false;
    const qint64 offset = tail.mid(marker + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&number);
    return number && offset > 0 && offset < file.size() && file.seek(offset) && file.read(4) == "xref";
}

bool WholePdfFile::PutInPlace() {
    if (!IsWhole(temporary_)) return false;
    // The checked file reaches the chosen name through the program's one file writer, which
    // never writes over the open database and replaces the old file only once the new is whole.
    QFile written(temporary_);
    if (!written.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = written.readAll();
    written.close();
    std::string reason;
    placed_ = WFileWriter::WriteWhole(QFile::encodeName(path_).toStdString(),
                                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                      reason);
    if (placed_) QFile::remove(temporary_);
    return placed_;
}
