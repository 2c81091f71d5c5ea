// The care of the database file: the version check, the dated start-up copies, save and restore.
// A copy of the database is read under SQLite's lock with the database open; a file that
// replaces it is checked first, and replaces it with the one transaction disconnected, which
// then connects again (or the program ends) and re-reads the trips list.

#include <algorithm>
#include <iterator>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/forms/WPrompter.h"
#include "shell/DatabaseFileCopy.h"
#include "shell/FormatText.h"
#include "shell/NumberTexts.h"
#include "shell/WinStart.h"

namespace fs = std::filesystem;

namespace {

constexpr int ExpectedVersion = 9;
constexpr std::size_t KeptBackups = 19;

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// "Kestavo_YYYYMMDD_HHMM", the name of this minute's copy without ".db".
std::string DatedStem(const std::tm& t) {
    char stem[64];
    std::snprintf(stem, sizeof stem, "Kestavo_%d%02d%02d_%02d%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
    return stem;
}

std::string DatedName(const std::tm& t, bool withTime) {
    if (withTime) return DatedStem(t) + ".db";
    char name[64];
    std::snprintf(name, sizeof name, "Kestavo_%d%02d%02d.db", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday);
    return name;
}

bool PathIsFree(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// The first name of stem + ".db" (when plainFirst), stem + "_01.db", stem + "_02.db" ... that
// no file of the folder has.
std::string FreeCopyName(const std::string& folder, const std::string& stem, bool plainFirst) {
    if (plainFirst && PathIsFree(folder + stem + ".db")) return stem + ".db";
    char name[96] = "";
    for (int number = 1; number < 10000; ++number) {
        std::snprintf(name, sizeof name, "%s_%02d.db", stem.c_str(), number);
        if (PathIsFree(folder + name)) break;
    }
    return name;
}

// A restore's safety copy never replaces a file of the folder: the user may be restoring that
// very copy. Its name is this minute's dated name with a number before ".db", so the pruning
// and the "*.db" filter still see it, and by name it sorts after the minute's start-up copy
// and before the next minute.
std::string FreeSafetyCopyName(const std::string& folder, const std::tm& t) {
    return FreeCopyName(folder, DatedStem(t), false);
}

// A replaced database is the user's only copy of that data: its name is no dated copy's, so
// neither a later copy of the same minute nor the pruning ("Kestavo*.db") ever takes it, and
// the "*.db" filter of the restore still lists it.
std::string FreeReplacedName(const std::string& folder, const std::tm& t) {
    return FreeCopyName(folder, "Replaced_" + DatedStem(t), true);
}

std::string FolderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void MakeWritableAndRemove(const fs::path& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                    error);
    fs::remove(path, error);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

const std::vector<WFileFilter> DatabaseFilters = {
    {"Database file (*.db)", "*.db"},
    {"All files", "*.*"},
};

}  // namespace

bool WinStart::ReplaceFileWithCopy(const std::string& source, const std::string& target,
                                   std::string* reason) {
    std::string why;
    const bool copied = DatabaseFileCopy::ReplaceFile(source, target, why);
    if (!copied && reason) *reason = why;
    return copied;
}

// Connects after the file has been replaced. Another program may hold it longer than the
// driver waits, or the driver may not read it: the user may try again, or close the program,
// which never goes on without its database.
bool WinStart::ConnectAgain() {
    while (!transaction_KVO->Connect()) {
        const std::string text =
            FormatText("Kestavo could not open its database again:\r\n%s\r\nChoose OK to try again, or "
                       "Cancel to close Kestavo.",
                       transaction_KVO->LastFailure().reason.c_str());
        if (MessageBox(this, "Database Error", text, WMessageIcon::Stop, WMessageButtons::OKCancel) !=
            WMessageAnswer::OK) {
            transaction_KVO->NotConnectedTold();
            Close();
            return false;
        }
    }
    return true;
}

// The candidate is read on a connection of its own before anything is replaced. Sound when it
// may be put in place; otherwise the refusal has been shown, and notADatabase says whether it
// was for a file that holds no database.
bool WinStart::CheckCandidate(const std::string& file, long& version, bool& notADatabase) {
    std::string reason;
    const DatabaseFileCopy::Verdict verdict = DatabaseFileCopy::Inspect(file, version, reason);
    notADatabase = verdict == DatabaseFileCopy::Verdict::NotADatabase;
    if (verdict == DatabaseFileCopy::Verdict::Sound || notADatabase) return verdict == DatabaseFileCopy::Verdict::Sound;
    const char* what = verdict == DatabaseFileCopy::Verdict::Damaged ? "is damaged" : "could not be read";
    MessageBox(this, "Database File Error",
               FormatText("The database '%s' %s:\r\n%s\r\nIt was not put in place.", file.c_str(), what,
                          reason.c_str()),
               WMessageIcon::Stop, WMessageButtons::OK);
    return false;
}

// The checked candidate is written into the database by SQLite, with the program's connection
// closed, and the database opens again. False when it could not be put in place (reported; the
// database is as it was), when what was written does not read back as the candidate (reported;
// then the fallback, when given, is put back) or when the database could not be opened again.
bool WinStart::PutDatabaseInPlace(const std::string& candidate, const std::optional<std::string>& fallback) {
    // The start-up restores a missing database before it first connects.
    const bool connected = transaction_KVO->IsConnected();
    transaction_KVO->Disconnect();
    std::string reason;
    const DatabaseFileCopy::Placement placement = DatabaseFileCopy::PutInPlace(candidate, DatabasePath(), reason);
    if (placement == DatabaseFileCopy::Placement::NotPlaced) {
        MessageBox(this, "Database File Error",
                   FormatText("The database '%s' could not be put in place:\r\n%s\r\nThe database is as it was.",
                              candidate.c_str(), reason.c_str()),
                   WMessageIcon::Stop, WMessageButtons::OK);
    } else if (placement == DatabaseFileCopy::Placement::PlacedNotAlike) {
        std::string text = FormatText("The database '%s' was written in place of '%s', which does not read back "
                                      "as it should:\r\n%s",
                                      candidate.c_str(), DatabasePath().c_str(), reason.c_str());
        if (fallback) text += FormatText("\r\nThe database is put back from '%s'.", fallback->c_str());
        MessageBox(this, "Database File Error", text, WMessageIcon::Stop, WMessageButtons::OK);
        if (fallback) PutDatabaseInPlace(*fallback, std::nullopt);
    }
    return (!connected || ConnectAgain()) && placement == DatabaseFileCopy::Placement::Placed;
}

std::string WinStart::DatabasePath() const { return programFolder + "Kestavo.db"; }
std::string WinStart::BackupFolder() const { return programFolder + "dbbackups/"; }
std::string WinStart::LockPath() const { return programFolder + "Kestavo.lock"; }

// The system's own reason when the folder cannot be made (a read-only program folder), not
// that of a copy into the missing folder afterwards.
bool WinStart::MakeBackupFolder(std::string& reason) {
    std::error_code error;
    fs::create_directories(BackupFolder(), error);
    if (!error) return true;
    reason = error.message();
    return false;
}

// The closed database is copied aside under a name of its own (see FreeReplacedName); kept is
// that path, or the folder when the folder cannot be made, and reason the system's reason.
bool WinStart::KeepReplacedDatabase(std::string& kept, std::string& reason) {
    kept = BackupFolder();
    if (!MakeBackupFolder(reason)) return false;
    PruneBackups();
    kept += FreeReplacedName(BackupFolder(), LocalNow());
    transaction_KVO->Disconnect();
    // Read through SQLite, which alone knows what a -wal beside it holds; of a file that SQLite
    // cannot read whole (no database, a damaged one) the bytes are what there is to keep.
    if (!DatabaseFileCopy::Copy(DatabasePath(), kept, reason)) {
        const DatabaseFileCopy::Verdict verdict = VerdictOn(DatabasePath());
        if (verdict != DatabaseFileCopy::Verdict::NotADatabase && verdict != DatabaseFileCopy::Verdict::Damaged)
            return false;
        if (!ReplaceFileWithCopy(DatabasePath(), kept, &reason)) return false;
    }
    lastSavedCopy = kept;
    return true;
}

DatabaseFileCopy::Verdict WinStart::VerdictOn(const std::string& path) {
    long version = -1;
    std::string reason;
    return DatabaseFileCopy::Inspect(path, version, reason);
}

// What a database that is gone left beside it (its journal, its -wal and -shm) SQLite would take
// for a new file's own and roll into it: they go aside into the backup folder, under one name
// of their own ("Left_" and this minute's dated name), before a file is made there.
bool WinStart::MoveAsideLeftovers() {
    const char* const companions[] = {"-journal", "-wal", "-shm"};
    std::vector<std::string> left;
    for (const char* companion : companions)
        if (!PathIsFree(DatabasePath() + companion)) left.push_back(companion);
    if (left.empty()) return true;
    std::string reason;
    if (!MakeBackupFolder(reason)) {
        ShowCopyError(BackupFolder(), reason);
        return false;
    }
    const std::string stem = "Left_" + DatedStem(LocalNow());
    std::string name = stem + ".db";
    for (int number = 1; number < 10000; ++number) {
        if (std::all_of(std::begin(companions), std::end(companions),
                        [&](const char* companion) { return PathIsFree(BackupFolder() + name + companion); }))
            break;
        name = FormatText("%s_%02d.db", stem.c_str(), number);
    }
    for (const std::string& companion : left) {
        std::error_code error;
        fs::rename(DatabasePath() + companion, BackupFolder() + name + companion, error);
        if (error) {
            ShowCopyError(BackupFolder() + name + companion, error.message());
            return false;
        }
    }
    return true;
}

void WinStart::ShowCopyError(const std::string& target, const std::string& reason) {
    char text[2048];
    std::snprintf(text, sizeof text, "The database could not be copied to '%s':\r\n%s",
                  target.c_str(), reason.c_str());
    MessageBox(this, "Database File Error", text, WMessageIcon::Stop, WMessageButtons::OK);
}

// A database whose DBVersion cannot be read because the file holds no database, or no such
// table, is of another version; one that cannot be read just now (locked, an I/O error) is not.
WinStart::VersionCheck WinStart::ReadDatabaseVersion(std::string* reason) {
    query_GenQueryNoError->SetSQL("select version from DBVersion");
    if (!query_GenQueryNoError->Open()) {
        const WDbFailure& failure = query_GenQueryNoError->LastFailure();
        if (reason) *reason = failure.reason;
        return failure.kind == WDbFailureKind::NotADatabase ||
                       failure.kind == WDbFailureKind::Refused
                   ? VersionCheck::Mismatch
                   : VersionCheck::Unreadable;
    }
    const bool hasRow = query_GenQueryNoError->GetNumRows() > 0;
    const long version = hasRow ? query_GenQueryNoError->GetValue(0, 0).AsLong() : -1;
    query_GenQueryNoError->Close();
    return version == ExpectedVersion ? VersionCheck::Matches : VersionCheck::Mismatch;
}

bool WinStart::CheckDatabaseVersion(bool showMessage) {
    const VersionCheck check = ReadDatabaseVersion();
    if (check != VersionCheck::Matches && showMessage) ShowBadVersionMessage(std::nullopt);
    return check == VersionCheck::Matches;
}

void WinStart::ShowBadVersionMessage(const std::optional<std::string>& keptAs) {
    char text[2048];
    std::snprintf(text, sizeof text,
                  "The database you have specified is not matched with this\r\nversion of '%s'. "
                  "The database could be from an older copy of\r\nthis program that is not "
                  "compatible. You may be able to import\r\nan exported database file from that "
                  "version, if you have one.",
                  "Kestavo");
    std::string message = text;
    if (keptAs) {
        std::snprintf(text, sizeof text, "\r\nYour database was kept as '%s'.", keptAs->c_str());
        message += text;
    }
    MessageBox(this, "Bad database version", message, WMessageIcon::Stop, WMessageButtons::OK);
}

void WinStart::PruneBackups() { PruneBackupsSparing(std::string()); }

// The dated copies sort oldest first by name; the oldest go until 19 remain. A copy that is
// being restored is never one of them.
void WinStart::PruneBackupsSparing(const std::string& spared) {
    std::error_code error;
    if (!fs::is_directory(BackupFolder(), error)) return;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(BackupFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= 10 && name.rfind("Kestavo", 0) == 0 &&
            name.compare(name.size() - 3, 3, ".db") == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::size_t remaining = names.size();
    for (std::size_t i = 0; i < names.size() && remaining > KeptBackups; ++i) {
        if (!spared.empty() && SameFile(BackupFolder() + names[i], spared)) continue;
        MakeWritableAndRemove(BackupFolder() + names[i]);
        --remaining;
    }
}

std::optional<std::string> WinStart::SaveDatabaseCopy(std::optional<std::string> folder,
                                                      std::optional<std::string> name) {
    const std::tm now = LocalNow();
    std::string target;
    if (name) {
        target = folder.value_or(programFolder) + *name;
    } else if (folder) {
        target = *folder + DatedName(now, true);
    } else {
        WFileRequest request;
        request.save = true;
        request.title = "Save Database To File";
        request.folder = lastDatabaseFolder.empty() ? programFolder : lastDatabaseFolder;
        request.file = DatedName(now, false);
        request.filters = DatabaseFilters;
        request.defaultExtension = "db";
        const std::optional<std::string> chosen = FileDialog(this, request);
        if (!chosen) return std::nullopt;
        target = *chosen;
        lastDatabaseFolder = FolderOf(target);
    }
    // The database is its own copy: replacing it with itself would only put it at risk.
    if (SameFile(target, DatabasePath())) return std::nullopt;

    // SQLite reads the committed data under its lock: the database stays open meanwhile.
    std::string reason;
    if (!DatabaseFileCopy::Copy(DatabasePath(), target, reason)) {
        ShowCopyError(target, reason);
        return std::nullopt;
    }
    lastSavedCopy = target;
    return target;
}

bool WinStart::RestoreDatabase(std::optional<std::string> file, bool safetyCopy) {
    return RestoreDatabaseFile(std::move(file), safetyCopy) == RestoreOutcome::Restored;
}

WinStart::RestoreOutcome WinStart::RestoreDatabaseFile(std::optional<std::string> file, bool safetyCopy) {
    if (!file) {
        WFileRequest request;
        request.title = "Restore Database From File";
        request.folder = lastDatabaseFolder.empty() ? programFolder : lastDatabaseFolder;
        request.filters = DatabaseFilters;
        file = FileDialog(this, request);
        if (!file) return RestoreOutcome::Cancelled;
        lastDatabaseFolder = FolderOf(*file);
    }
    // Restoring the database over itself would change nothing.
    if (SameFile(*file, DatabasePath())) return RestoreOutcome::Failed;

    std::optional<std::string> safety;
    if (safetyCopy) {
        PruneBackupsSparing(*file);
        std::string reason;
        if (!MakeBackupFolder(reason)) {
            ShowCopyError(BackupFolder(), reason);
            return RestoreOutcome::Failed;
        }
        // Without a safety copy the old database could not come back: leave it in place.
        safety = SaveDatabaseCopy(BackupFolder(), FreeSafetyCopyName(BackupFolder(), LocalNow()));
        if (!safety) return RestoreOutcome::Failed;
    }

    long version = -1;
    bool notADatabase = false;
    const bool sound = CheckCandidate(*file, version, notADatabase);
    RestoreOutcome outcome = RestoreOutcome::Failed;
    if (notADatabase) {
        ShowNotADatabase(*file);
    } else if (safetyCopy && sound && version != ExpectedVersion) {
        // Another version is refused before it replaces anything; the restore still counts as
        // done. The start-up's restore leaves this to the start-up's own version check.
        ShowBadVersionMessage(std::nullopt);
        outcome = RestoreOutcome::Restored;
    } else if (sound) {
        zeroCharacterSearch.Wait();   // it looked at the file that goes now
        numberTextSearch.Wait();
        if (PutDatabaseInPlace(*file, safety)) outcome = RestoreOutcome::Restored;
    }
    // The start-up connects, and applies the option, once the database is there.
    if (transaction_KVO->IsConnected()) {
        if (outcome == RestoreOutcome::Restored) {
            ApplyCookingMeasures();
            LookForStoredTextsToMend();
        }
        RefreshTrips(-1);
    }
    return outcome;
}

// The open dialog of Restore from startup backup..., in the folder of the dated copies.
std::optional<std::string> WinStart::ChooseStartupCopy() {
    WFileRequest request;
    request.title = "Restore database from backup";
    request.folder = BackupFolder();
    request.filters = DatabaseFilters;
    return FileDialog(this, request);
}

void WinStart::ShowNotADatabase(const std::string& file) {
    char text[2048];
    std::snprintf(text, sizeof text, "The file '%s' is not a Kestavo database.", file.c_str());
    MessageBox(this, "Startup Error", text, WMessageIcon::Stop, WMessageButtons::OK);
}
