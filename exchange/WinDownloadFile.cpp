#include "exchange/WinDownloadFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "companion/Quorvel1.h"
#include "exchange/OnlineService.h"
#include "platform/forms/WFileWriter.h"
#include "platform/net/WHttp.h"
#include "shell/FormatText.h"
#include "shell/WinStart.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BlockSize = 100000;
// What is fetched into memory is a short text: a server that sends more is not believed.
constexpr std::size_t BufferLimit = 1 << 20;
constexpr int DownloadHelpTopic = 108;

bool EndsWithZip(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".zip";
}

bool HoldsNotFoundPage(const std::string& bytes) {
    std::string text = bytes;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("404 not found") != std::string::npos;
}

}  // namespace

WinDownloadFile::WinDownloadFile() = default;

WinDownloadFile::~WinDownloadFile() {
    cancelled = true;
    thread.Wait();
}

const char* WinDownloadFile::FetchToBuffer(const std::string& fetchSite, const std::string& path,
                                           std::vector<char>& buffer) {
    buffer.clear();
    errorText.clear();
    WHttp client;
    ConfigureHttp(client, OnlineSettings());
    client.SetSite(fetchSite);
    if (!client.Open()) {
        errorText = FormatText("Could not open the web site: %s", fetchSite.c_str());
        return errorText.c_str();
    }
    const WNetStep step = client.Get(path, [&buffer](const char* bytes, std::size_t size) {
        if (buffer.size() + size > BufferLimit) return false;
        buffer.insert(buffer.end(), bytes, bytes + size);
        return true;
    });
    switch (step) {
        case WNetStep::None:
            if (client.Status() == 200) return nullptr;
            buffer.clear();
            errorText = FormatText("The server answered %d %s.", static_cast<int>(client.Status()),
                                   client.Reason().c_str());
            break;
        case WNetStep::Connect:
            errorText = FormatText("Could not connect to the web site: %s", fetchSite.c_str());
            break;
        case WNetStep::Receive:
        case WNetStep::Write:
            errorText = FormatText("Could not read the file: %s", path.c_str());
            break;
        default:
            errorText = FormatText("Could not send the request to the file: %s", path.c_str());
            break;
    }
    buffer.clear();
    return errorText.c_str();
}

bool WinDownloadFile::Open(WWindow* parent, const std::string& openSite, const std::string& openRemotePath,
                           const std::string& openLocalFile, const std::string& openKeptFile) {
    site = &openSite;
    remotePath = &openRemotePath;
    localFile = &openLocalFile;
    keptFile = &openKeptFile;
    fetched = false;
    // The worker of an unpack abandoned at a Cancel may still be throwing it away.
    thread.Wait();
    OpenModal(parent);
    site = remotePath = localFile = keptFile = nullptr;
    return fetched;
}

// The window's set-up: the texts, then the worker, which reports by posted events only.
void WinDownloadFile::StartDownload() {
    label_InFile->SetText(*remotePath);
    label_OutFile->SetText(*localFile);
    label_WebSite->SetText(*site);
    cancelled = false;
    bytesDownloaded = 0;
    unpackPattern = MainWindow->programFolder + ".kvo_update_XXXXXX";
    http = std::make_unique<WHttp>();
    ConfigureHttp(*http, OnlineSettings());
    http->SetSite(*site);
    http->SetCancelFlag(&cancelled);
    awaitingReport = true;
    unpacked = false;
    kept = false;
    stage = Stage::Transferring;
    Job job{*localFile, *keptFile, EndsWithZip(*remotePath)};
    // Without a thread nothing would ever report: the window says so and closes.
    if (!thread.Start([this, job = std::move(job)] { DownloadWorker(job); })) PostUserEvent(ConnectionError);
}

void WinDownloadFile::DownloadWorker(const Job& job) {
    const Report report = Transfer();
    if (report == TransferComplete && job.isArchive)
        UnpackAndReport(job);
    else
        PostUserEvent(report);
}

// The archive is unpacked here rather than when the report arrives, so that the window answers
// however long that takes. A Cancel after the last byte arrived is seen here, or else by the
// window, which then closes at once and awaits no report: either way nothing is kept.
void WinDownloadFile::UnpackAndReport(const Job& job) {
    stage = Stage::Unpacking;
    const std::string folder = cancelled ? std::string() : UnpackArchive(job.archive);
    Stage unpacking = Stage::Unpacking;
    const bool awaited = stage.compare_exchange_strong(unpacking, Stage::Reporting);
    const bool keep = awaited && !cancelled;
    if (keep && unpacked) KeepUnpackedFile(folder, job.keptFile);
    std::error_code error;
    if (!folder.empty()) fs::remove_all(folder, error);
    if (awaited) PostUserEvent(keep ? TransferComplete : Cancelled);
}

WinDownloadFile::Report WinDownloadFile::Transfer() {
    fetched = false;
    // The archive takes the local file's name only once it arrived whole.
    WFileWriter::WholeFile file(*localFile);
    std::string reason;
    if (!file.Open(reason)) return FileError;
    if (!http->Open()) return ConnectionError;
    if (cancelled) return Cancelled;
    std::string block;
    block.reserve(BlockSize);
    bool writeFailed = false;
    const WNetStep step = http->Get(*remotePath, [&](const char* bytes, std::size_t size) {
        while (size > 0) {
            const std::size_t part = std::min(size, BlockSize - block.size());
            block.append(bytes, part);
            bytes += part;
            size -= part;
            if (block.size() < BlockSize) break;
            if (!file.Write(block)) {
                writeFailed = true;
                return false;
            }
            bytesDownloaded += static_cast<std::int32_t>(BlockSize);
            block.clear();
            PostUserEvent(Progress);
        }
        return !cancelled.load();
    });
    const bool wholeFile = step == WNetStep::None && http->Status() == 200;
    if (wholeFile && !file.Write(block)) writeFailed = true;
    bytesDownloaded += static_cast<std::int32_t>(block.size());
    http->Close();
    if (cancelled || step == WNetStep::Cancelled) {
        // Nor is an archive of an earlier download left for the import to find.
        std::remove(localFile->c_str());
        return Cancelled;
    }
    if (writeFailed) return FileError;
    if (step != WNetStep::None) return ConnectionError;
    if (http->Status() == 404) return NotFound;
    if (!wholeFile) return ConnectionError;
    // Some servers send a not-found page with a 200: a short first read is looked at.
    if (bytesDownloaded < static_cast<std::int32_t>(BlockSize) && HoldsNotFoundPage(block)) return NotFound;
    if (!file.Commit(reason)) return FileError;
    fetched = true;
    return TransferComplete;
}

// The worker posts its final report as its last step, so the wait here is immediate.
void WinDownloadFile::FinishWorker() {
    awaitingReport = false;
    thread.Wait();
    http.reset();
}

bool WinDownloadFile::OnDownloadEvent(WEventData& event) {
    const auto code = static_cast<Report>(event.code);
    if (code == Progress) {
        label_Progress->SetText(FormatText("%d K", bytesDownloaded.load() / 1024));
        return true;
    }
    if (code > NotFound || !awaitingReport) return true;
    FinishWorker();
    switch (code) {
        case TransferComplete:
            // A Cancel pressed while the report was on its way still cancels.
            fetched = !cancelled;
            if (cancelled) DiscardKeptFile();
            break;
        case Cancelled:
            fetched = false;   // the worker may have taken the whole file before the Cancel
            break;
        case ConnectionError:
            MessageBox(this, "Connection error",
                       "Could not connect to the web site to retrieve the database.\r\nPlease close this "
                       "Window, recheck your Internet connection and try again.",
                       WMessageIcon::Stop);
            break;
        case FileError:
            MessageBox(this, "File error", FormatText("Could not create the output file:\r\n%s", localFile->c_str()),
                       WMessageIcon::Stop);
            break;
        case NotFound:
            MessageBox(this, "Connection error",
                       FormatText("The file '%s' does not exist on the remote server '%s'.\r\nTry downloading a "
                                  "few more times in case it is a sporadic\r\nInternet error.\r\nContact Velmora "
                                  "Technologies if the error persists:\r\n%s",
                                  remotePath->c_str(), site->c_str(), SupportAddress),
                       WMessageIcon::Stop);
            break;
        default:
            break;
    }
    PostClose();
    return true;
}

// Into a private folder beside the program, answered (empty when it cannot be made): what the
// archive holds can never land on the database, the template, a library or the program itself.
// Only the kept file leaves the folder, and only from an archive that unpacked whole; the folder
// goes with everything else.
std::string WinDownloadFile::UnpackArchive(const std::string& archive) {
    std::string folder = unpackPattern;
    if (!mkdtemp(folder.data())) return {};
    if (QVHandle handle = QVInit()) {
        unpacked = QVUnzip(handle, archive.c_str(), folder.c_str()) == 1;
        QVDone(handle);
    }
    return folder;
}

// A symbolic link or a folder of the kept file's name is not taken.
void WinDownloadFile::KeepUnpackedFile(const std::string& folder, const std::string& keptPath) {
    if (keptPath.empty()) return;
    const fs::path unpackedFile = fs::path(folder) / fs::path(keptPath).filename();
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(unpackedFile, error))) return;
    fs::rename(unpackedFile, keptPath, error);
    kept = !error;
}

void WinDownloadFile::DiscardKeptFile() {
    std::error_code error;
    if (kept.exchange(false)) fs::remove(*keptFile, error);
}

// Cancel, Esc and the close box: a transfer stops at its next block and reports. An unpack goes
// on without the window, which closes at once: the worker throws away what it unpacks.
void WinDownloadFile::StopWorker() {
    cancelled = true;
    Stage unpacking = Stage::Unpacking;
    if (!stage.compare_exchange_strong(unpacking, Stage::Abandoned)) return;
    awaitingReport = false;
    fetched = false;
    http.reset();   // the worker is done with it once it unpacks
    PostClose();
}

bool WinDownloadFile::OnCancel(WEventData&) {
    StopWorker();
    return true;
}

// While the worker runs the window stays: the close box asks it to stop, as Cancel does, and
// the window closes on its report, or at once during an unpack.
bool WinDownloadFile::OnClose(WEventData&) {
    if (!awaitingReport) return false;
    StopWorker();
    return true;
}

bool WinDownloadFile::OnHelp(WEventData&) {
    MainWindow->ShowHelp(DownloadHelpTopic);
    return true;
}
