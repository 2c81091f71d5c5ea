#include "platform/report/WholePdfFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <QFile>

WholePdfFile::WholePdfFile(QString path) : path_(std::move(path)), temporary_(path_ + ".partial") {
    QFile::remove(temporary_);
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
    // On the disk before it takes the name: a late write error shows here, not in the user's file.
    const int written = ::open(QFile::encodeName(temporary_).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = written >= 0 && ::fsync(written) == 0;
    if (written >= 0) ::close(written);
    placed_ = synced && std::rename(QFile::encodeName(temporary_).constData(),
                                    QFile::encodeName(path_).constData()) == 0;
    return placed_;
}
