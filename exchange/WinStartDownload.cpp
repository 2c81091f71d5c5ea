// The food update: the information file from the maker's web host, the archive through the
// download window, its table data file taken out of the unpacked archive and imported.

#include <filesystem>
#include <system_error>
#include <vector>

#include "exchange/OnlineService.h"
#include "exchange/UpdateInfo.h"
#include "exchange/WinDownloadFile.h"
#include "shell/FormatText.h"
#include "shell/WinStart.h"

namespace fs = std::filesystem;

namespace {

// The information file is read into memory on this thread. The download window fetches the archive
// into the program folder under ArchiveFileName, and that copy is deleted once the window closes,
// whether or not the download worked.
constexpr const char* InfoFilePath = "KVOUpdate/kvoupdate_info.txt";
constexpr const char* ArchivePath = "/KVOUpdate/kvoupdate.zip";
constexpr const char* ArchiveFileName = "jnk.zip";

// True only for an OK answer; any other answer ends the update before anything is fetched.
bool AskToDownload(WWindow* owner) {
    return MessageBox(owner, "Download food update",
                      "This feature will connect to the Velmora Technologies\r\nweb site, and try to download and "
                      "install the latest food\r\ndatabase update. This will import the latest approved\r\n"
                      "ingredients, meal courses, and meals (not trips).\r\n\r\nThe new food items will be "
                      "imported into your existing\r\ndatabase. Your existing food items will not be erased, "
                      "but\r\nyou will be prompted if there is a conflict. Food items from\r\nprior updates will "
                      "be replaced by corresponding newer items.\r\n\r\nDo you want to continue with the "
                      "download and import?",
                      WMessageIcon::Question, WMessageButtons::OKCancel) == WMessageAnswer::OK;
}

// Shown when the information text has no colon, or names an update that fails IsSafeUpdateName;
// nothing is downloaded after it.
void ShowInvalidInformation(WWindow* owner) {
    MessageBox(owner, "Invalid download information",
               "The downloaded information was not properly formatted. Please try again.", WMessageIcon::Stop);
}

// A downloaded archive that could not be unpacked whole, or held a file name that would reach
// outside its folder: nothing of it is imported.
void ShowUnpackFailed(WWindow* owner) {
    MessageBox(owner, "Update download failed",
               "The downloaded update could not be unpacked, so nothing was imported.\r\nPlease try again "
               "later.",
               WMessageIcon::Stop);
}

// Asked only when an import file of the update's name already exists. On OK that file is deleted
// before the download, so the file moved out of the new archive is the one imported.
bool AskToReplace(WWindow* owner, const std::string& baseName) {
    return MessageBox(owner, "Update already exists",
                      FormatText("You have already downloaded the update '%s.kvo'\r\nin the past (the import "
                                 "file exists in the product directory).\r\n\r\nAre you sure you want to "
                                 "download this update again?\r\nIt will replace the prior update you "
                                 "downloaded, and then\r\nbegin importing the data.\r\n",
                                 baseName.c_str()),
                      WMessageIcon::Question, WMessageButtons::OKCancel) == WMessageAnswer::OK;
}

}  // namespace

void WinStart::DownloadFoodUpdate() {
    if (!AskToDownload(this)) return;
    const std::string site = OnlineSettings().WebSite();
    std::vector<char> buffer;
    // A non-null answer is the fetch's error text, held by winDownloadFile until its next fetch,
    // so it is shown at once.
    if (const char* error = winDownloadFile->FetchToBuffer(site, InfoFilePath, buffer)) {
        MessageBox(this, "Update download failed", error, WMessageIcon::Stop);
        return;
    }
    // The checks run in order: the colon first, then the program version, then the name, so a
    // malformed text never reaches the version test.
    const UpdateInfo info = ParseUpdateInfo(std::string(buffer.begin(), buffer.end()));
    if (!info.hasColon) return ShowInvalidInformation(this);
    if (RequiresNewerProgram(info.versionDigits)) {
        MessageBox(this, "Product version too old",
                   FormatText("This update requires a newer version of this program.\r\nPlease visit our web "
                              "site at '%s' to download and\r\ninstall the latest product update.",
                              MakerWebSite),
                   WMessageIcon::Stop);
        return;
    }
    // The base name becomes part of a path in the program folder, so it is checked before any path
    // is built from it.
    if (!IsSafeUpdateName(info.baseName)) return ShowInvalidInformation(this);
    const std::string updateFile = programFolder + info.baseName + ".kvo";
    std::error_code error;
    // symlink_status makes a link of that name count as existing even when its target is gone; the
    // remove below then deletes the link itself.
    if (fs::exists(fs::symlink_status(updateFile, error))) {
        if (!AskToReplace(this, info.baseName)) return;
        fs::remove(updateFile, error);
    }
    // updateFile is passed as the file to keep. When the archive unpacks whole, its entry of that
    // file name is moved to updateFile. Open answers true only for a transfer that ended normally
    // and was not cancelled.
    const std::string archive = programFolder + ArchiveFileName;
    // What happened in the window is told there; the import below reports a missing file.
    const bool fetched = winDownloadFile->Open(this, site, ArchivePath, archive, updateFile);
    // Any error of this removal is ignored; the archive is not needed once the window has closed.
    fs::remove(archive, error);
    // A fetched archive that did not unpack whole stops the update here, before any import.
    if (fetched && !winDownloadFile->Unpacked()) return ShowUnpackFailed(this);
    // The success box appears only when ImportDatabase answers true.
    if (!ImportDatabase(updateFile)) return;
    MessageBox(this, "Food update successful",
               FormatText("Your local database has been updated with the downloaded\r\nfood items in the import "
                          "file:\r\n%s\r\n\r\nYou can see the new food data (if any) in the ingredients,\r\nmeal "
                          "courses, and meals.",
                          updateFile.c_str()),
               WMessageIcon::Information);
}
