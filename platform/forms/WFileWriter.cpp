#include "platform/forms/WFileWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex protectedMutex;
std::string protectedDatabase;

// The path as the file system would reach it, whether or not the file exists.
fs::path Resolved(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::path(path).lexically_normal() : resolved;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return a == b || (fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error));
}

}  // namespace

namespace WFileWriter {

void ProtectDatabase(const std::string& database) {
    std::lock_guard<std::mutex> lock(protectedMutex);
    protectedDatabase = database;
}

bool IsDatabaseInUse(const std::string& path, std::string& reason) {
    std::string database;
    {
        std::lock_guard<std::mutex> lock(protectedMutex);
        database = protectedDatabase;
    }
    if (database.empty() || path.empty()) return false;
    const fs::path candidate = Resolved(path);
    for (const char* companion : {"", "-journal", "-wal", "-shm"}) {
        if (!SameFile(candidate, Resolved(database + companion))) continue;
        reason = "It is the database Kestavo has open, or one of the files SQLite keeps beside it.";
        return true;
    }
    return false;
}

bool WriteWhole(const std::string& path, std::string_view bytes, std::string& reason) {
    if (IsDatabaseInUse(path, reason)) return false;
    // A target that is a folder would otherwise be met only at the rename, after the writing.
    if (QFileInfo(QString::fromStdString(path)).isDir()) {
        reason = std::generic_category().message(EISDIR);
        return false;
    }
    QSaveFile file(QString::fromStdString(path));
    bool written = file.open(QIODevice::WriteOnly);
    for (std::size_t done = 0; written && done < bytes.size();) {
        const qint64 put = file.write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        written = put > 0;
        if (written) done += static_cast<std::size_t>(put);
    }
    // commit() flushes, syncs and renames; on failure the temporary file goes and path stays.
    if (written && file.commit()) return true;
    reason = file.errorString().toStdString();
    file.cancelWriting();
    return false;
}

}  // namespace WFileWriter
