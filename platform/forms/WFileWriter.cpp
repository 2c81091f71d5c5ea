#include "platform/forms/WFileWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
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

WholeFile::WholeFile(const std::string& path) : path_(path) {}

WholeFile::~WholeFile() {
    if (file_) file_->cancelWriting();
    file_.reset();
    if (!sibling_.empty()) ::unlink(sibling_.c_str());
}

bool WholeFile::Open(std::string& reason) {
    if (IsDatabaseInUse(path_, reason)) return false;
    // Only a regular file is replaced: a folder would be met only at the rename, and a device
    // (a link to one) would be renamed over.
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        reason = std::generic_category().message(fs::is_directory(status) ? EISDIR : ENOTSUP);
        return false;
    }
    // QSaveFile's temporary name is the target's and 7 more characters: for a name that the
    // system allows but not with those, a short name of its own in the folder is written whole
    // first, then renamed.
    std::string written = path_;
    if (fs::path(path_).filename().string().size() > NAME_MAX - 7) {
        QTemporaryFile sibling(QString::fromStdString(fs::path(path_).parent_path() / ".kvo-XXXXXX"));
        sibling.setAutoRemove(false);
        if (!sibling.open()) {
            reason = sibling.errorString().toStdString();
            return false;
        }
        written = sibling_ = QFile::encodeName(sibling.fileName()).toStdString();
    }
    file_ = std::make_unique<QSaveFile>(QString::fromStdString(written));
    if (file_->open(QIODevice::WriteOnly)) return true;
    reason = file_->errorString().toStdString();
    file_.reset();
    return false;
}

bool WholeFile::Write(std::string_view bytes) {
    for (std::size_t done = 0; file_ && !failed_ && done < bytes.size();) {
        errno = 0;
        const qint64 put = file_->write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        if (put <= 0) Fail();
        else done += static_cast<std::size_t>(put);
    }
    return file_ && !failed_;
}

// The system's words for the failure (Qt's own say "Unknown error" for a full disk).
void WholeFile::Fail() {
    failed_ = true;
    reason_ = errno != 0 ? std::generic_category().message(errno) : file_->errorString().toStdString();
}

bool WholeFile::Commit(std::string& reason) {
    if (!file_) return false;
    // QSaveFile's commit() forgets a flush that failed and puts the cut file in place: the
    // flush and the sync are checked here, and only a whole file is committed.
    errno = 0;
    if (!failed_ && !file_->flush()) Fail();
    errno = 0;
    if (!failed_ && ::fsync(file_->handle()) != 0) Fail();
    errno = 0;
    if (!failed_ && !file_->commit()) Fail();
    errno = 0;
    if (!failed_ && !sibling_.empty()) {
        if (std::rename(sibling_.c_str(), path_.c_str()) == 0) sibling_.clear();
        else Fail();
    }
    const bool committed = !failed_;
    if (!committed) {
        reason = reason_;
        file_->cancelWriting();
    }
    file_.reset();
    return committed;
}

bool WriteWhole(const std::string& path, std::string_view bytes, std::string& reason) {
    WholeFile file(path);
    if (!file.Open(reason)) return false;
    file.Write(bytes);
    return file.Commit(reason);
}

}  // namespace WFileWriter
