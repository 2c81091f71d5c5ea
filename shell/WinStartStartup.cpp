// The start-up work that runs once the main window is on the screen, and the close of the main
// window.

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

#include "catalogue/WinConvert.h"
#include "platform/forms/GuiCall.h"
#include "platform/forms/WFileWriter.h"
#include "shell/DatabaseFileCopy.h"
#include "shell/FormatText.h"
#include "shell/NumberTexts.h"
#include "shell/ODBCAdmin.h"
#include "shell/WinFirstHelp.h"
#include "shell/WinStart.h"
#include "shell/ZeroCharacters.h"

namespace fs = std::filesystem;

std::string WinStart::ExecutableFolder() const {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path(error).string() : executable.parent_path().string();
}

bool WinStart::OnStartup(WEventData& event) {
    if (event.code == 0 && starting_) {
        RunStartup();
        starting_ = false;
    } else if (event.code == 1) {
        grid_Trips->PostUserEvent(0);
    }
    return false;
}

void WinStart::ShowSetupError() {
    MessageBox(this, "Startup Error",
               "The Kestavo database could not be setup.\r\nThe most likely cause is a corrupt "
               "installation.\r\nUninstall, and reinstall the program.",
               WMessageIcon::Stop, WMessageButtons::OK);
}

void WinStart::ShowAlreadyRunning() {
    char text[2048];
    std::snprintf(text, sizeof text,
                  "Kestavo is already running with the database\r\n'%s'.\r\nOnly one copy of the "
                  "program can use it at a time.",
                  DatabasePath().c_str());
    MessageBox(this, "Startup Error", text, WMessageIcon::Stop, WMessageButtons::OK);
}

bool WinStart::RegisterDataSource() {
    return ODBCAdmin::RegisterDataSource("Kestavo", DatabasePath()) ||
           ODBCAdmin::RegisterDataSourceDriver("Kestavo", DatabasePath(), ODBCAdmin::FallbackDriver);
}

namespace {

bool FileIsMissing(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// The system's own word on why a file cannot be opened for reading and writing, when it has one
// (a folder in its place, no permission); nothing when the system opens it.
std::optional<std::string> SystemCannotOpen(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return std::generic_category().message(errno);
    ::close(file);
    return std::nullopt;
}

}  // namespace

void WinStart::RunStartup() {
    GetUserWorkFolder(userWorkFolder);
    programFolder = ProgramFolderOf(ExecutableFolder());
    helpPath = fs::exists("Kestavo.chm") ? "Kestavo.chm" : "help/Kestavo.chm";

    // Two copies on one database would each overwrite the other's edits: the second one goes
    // before it has touched anything.
    if (!databaseLock_.Take(LockPath())) {
        shutOut_ = true;
        ShowAlreadyRunning();
        Close();
        return;
    }

    while (FileIsMissing(DatabasePath())) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "The required camping food database '%s' could not be found.\r\nYou must "
                      "restore a prior database to use this program.",
                      "Kestavo.db");
        if (MessageBox(this, "Startup Error", text, WMessageIcon::Stop,
                       WMessageButtons::OKCancel) != WMessageAnswer::OK) {
            Close();
            return;
        }
        // The restore connects: the data source must be there first, since the driver manager
        // remembers for a while that a data source was missing.
        RegisterDataSource();
        if (!MoveAsideLeftovers()) {
            Close();
            return;
        }
        // A file that is no database, or a copy that failed, has been reported: ask again.
        if (RestoreDatabaseFile(std::nullopt, false) == RestoreOutcome::Cancelled) {
            Close();
            return;
        }
    }

    if (!RegisterDataSource()) {
        ShowSetupError();
        Close();
        return;
    }

    bool datedCopyMade = false;
    for (bool settled = false; !settled;) {
        std::string damage;
        switch (ConnectDatabase(damage)) {
            case DatabaseState::Current:
                settled = true;
                break;
            case DatabaseState::Unavailable:
                Close();
                return;
            case DatabaseState::OtherVersion:
                if (!ReplaceWithEmptyTemplate()) {
                    Close();
                    return;
                }
                datedCopyMade = true;
                settled = true;
                break;
            case DatabaseState::Damaged:
                // A restored start-up copy is connected to and looked at again.
                if (!RestoreDamagedDatabase(damage)) {
                    Close();
                    return;
                }
                break;
        }
    }
    // From here on no file the program writes may take the database's place.
    WFileWriter::ProtectDatabase(DatabasePath());

    BuildTableSchemas();
    if (!datedCopyMade) {
        std::string reason;
        if (MakeBackupFolder(reason)) {
            PruneBackups();
            SaveDatabaseCopy(BackupFolder(), std::nullopt);
        } else {
            ShowCopyError(BackupFolder(), reason);
        }
    }

    optionsReached = true;
    if (fs::exists(GetOptionsFileName()) && !options.Load()) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "The default startup options file is not valid. The error was:\n%s\nThe "
                      "initial program defaults will be used.",
                      options.GetErrorText().c_str());
        MessageBox(this, "Startup Error", text, WMessageIcon::Stop, WMessageButtons::OK);
    }
    ApplyCookingMeasures();
    options.Save();
    RefreshTrips(-1);
    winFirstHelp->Show(this);
    LoadConversions();
    if (options.startupConvert) winConvert->Show(this);
    SetCommandsEnabled(true);
    LookForStoredTextsToMend();
}

// Connects and tells what the file holds. A file that holds no database, or no DBVersion, is of
// another version and makes way for the template (kept as this start's dated copy); one that
// SQLite finds damaged is the user's data, told as damaged. One that cannot be read just now
// (locked, busy, no permission, an I/O error) is left as it is: the user's data may be behind a
// passing fault. Unavailable has been reported.
WinStart::DatabaseState WinStart::ConnectDatabase(std::string& damage) {
    transaction_KVO->Disconnect();
    if (!transaction_KVO->Connect()) {
        const WDbFailure& failure = transaction_KVO->LastFailure();
        if (failure.kind == WDbFailureKind::NotADatabase) return OtherVersionUnlessDamaged(damage);
        if (failure.kind == WDbFailureKind::NoDataSource)
            ShowSetupError();
        else
            ShowCannotOpen(SystemCannotOpen(DatabasePath()).value_or(failure.reason));
        return DatabaseState::Unavailable;
    }
    std::string reason;
    switch (ReadDatabaseVersion(&reason)) {
        case VersionCheck::Matches: return DatabaseState::Current;
        case VersionCheck::Mismatch: return OtherVersionUnlessDamaged(damage);
        case VersionCheck::Unreadable: break;
    }
    ShowCannotOpen(reason);
    return DatabaseState::Unavailable;
}

// The driver takes a damaged file for no database at all: SQLite's own check tells them apart.
WinStart::DatabaseState WinStart::OtherVersionUnlessDamaged(std::string& damage) {
    long version = -1;
    if (DatabaseFileCopy::Inspect(DatabasePath(), version, damage) != DatabaseFileCopy::Verdict::Damaged)
        return DatabaseState::OtherVersion;
    transaction_KVO->Disconnect();
    return DatabaseState::Damaged;
}

// A damaged database is never swapped for the empty template: the user is told what SQLite
// found and where the start-up copies are, and may pick one to restore; the damaged file is kept
// aside first. False when the user closes Kestavo instead, the database left as it is.
bool WinStart::RestoreDamagedDatabase(const std::string& reason) {
    bool kept = false;
    for (;;) {
        const std::string text = FormatText(
            "The Kestavo database '%s' is damaged:\r\n%s\r\nThe start-up copies in '%s' hold it as it was "
            "at earlier starts. Choose OK to restore one of them, as Restore from startup backup... does, "
            "or Cancel to close Kestavo and leave the database as it is.",
            DatabasePath().c_str(), reason.c_str(), BackupFolder().c_str());
        if (MessageBox(this, "Database Damaged", text, WMessageIcon::Stop, WMessageButtons::OKCancel) !=
            WMessageAnswer::OK)
            return false;
        std::string keptAs, why;
        if (!kept && !KeepReplacedDatabase(keptAs, why)) {
            ShowCopyError(keptAs, why);
            return false;
        }
        kept = true;
        const std::optional<std::string> file = ChooseStartupCopy();
        if (file && RestoreDatabaseFile(*file, false) == RestoreOutcome::Restored) return true;
    }
}

void WinStart::ShowCannotOpen(const std::string& reason) {
    char text[2048];
    std::snprintf(text, sizeof text,
                  "The Kestavo database '%s' could not be opened:\r\n%s\r\nIt has been left as "
                  "it is.",
                  DatabasePath().c_str(), reason.c_str());
    MessageBox(this, "Startup Error", text, WMessageIcon::Stop, WMessageButtons::OK);
}

// The old database is kept aside, byte for byte, then the empty template takes its place; the
// message says where the old one went. Nothing is deleted unless both the kept file and the
// template are there. A failure has been reported when this answers false.
bool WinStart::ReplaceWithEmptyTemplate() {
    std::error_code error;
    const std::string emptyTemplate = programFolder + "KestavoEmpty.db";
    if (!fs::is_regular_file(emptyTemplate, error)) {
        ShowBadVersionMessage(std::nullopt);
        ShowSetupError();
        return false;
    }
    std::string kept, reason;
    if (!KeepReplacedDatabase(kept, reason)) {
        ShowBadVersionMessage(std::nullopt);
        ShowCopyError(kept, reason);
        return false;
    }
    ShowBadVersionMessage(kept);
    // SQLite writes the template into the file, as any program that has it open expects; a file
    // that holds no database no such program can have open, and the template's bytes replace it.
    const bool placed =
        VerdictOn(DatabasePath()) == DatabaseFileCopy::Verdict::NotADatabase
            ? ReplaceFileWithCopy(emptyTemplate, DatabasePath(), &reason)
            : DatabaseFileCopy::PutInPlace(emptyTemplate, DatabasePath(), reason) == DatabaseFileCopy::Placement::Placed;
    if (!placed) {
        ShowCopyError(DatabasePath(), reason);
        return false;
    }
    if (!transaction_KVO->Connect()) {
        ShowSetupError();
        return false;
    }
    return true;
}

bool WinStart::OnClose(WEventData&) {
    if (optionsReached) options.Save();
    winConvert->Close();
    winFirstHelp->Close();
    return false;
}

// Only another program or an older file leaves a zero character in a text, and looking reads every
// text of the database: a worker looks on a connection of its own while the window starts, and
// the rare find is mended here, through the program's own connection.
// What another program may have stored that the program would read otherwise than it means:
// a zero character in a text, a number stored as text. Looked for at start-up and after a
// restore alike.
void WinStart::LookForStoredTextsToMend() {
    LookForNumberTexts(numberTextSearch, DatabasePath(), GetWidget(),
                       [this] { StoreNumberTextsAsNumbers(transaction_KVO.get()); });
    LookForZeroCharacters();
}

void WinStart::LookForZeroCharacters() {
    const std::string path = DatabasePath();
    QObject* window = GetWidget();
    const bool started = zeroCharacterSearch.Start([this, path, window] {
        if (!HoldsZeroCharacters(path)) return;
        GuiPost(window, [this] {
            if (!transaction_KVO || !transaction_KVO->IsConnected()) return;
            DropZeroCharacters(transaction_KVO.get());
            RefreshTrips(-1);
        });
    });
    if (!started) DropZeroCharacters(transaction_KVO.get());
}
