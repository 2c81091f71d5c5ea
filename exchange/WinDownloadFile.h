#pragma once
// The progress window of a download: a worker thread fetches a remote file of the web site into
// a local file and reports by posted UserEvents; Cancel (the button, Esc or the close box) stops
// it. A finished ".zip" is unpacked by the worker, while the window answers, into a private
// folder of its own beside the program; the one file the caller wants is moved out of it and the
// folder removed with the rest. Also fetches small files into memory on the calling thread,
// without the window.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "__WinDownloadFile_Base.h"
#include "platform/forms/WThread.h"

class WHttp;

class WinDownloadFile : public __WinDownloadFile_Base {
public:
    // The worker's reports, the value of its UserEvents.
    enum Report : std::uint32_t {
        TransferComplete = 0,
        ConnectionError = 1,
        FileError = 2,
        Progress = 3,
        Cancelled = 4,
        NotFound = 5,
    };

    WinDownloadFile();
    ~WinDownloadFile() override;

    // GET of the path into the buffer (its old contents dropped). NULL on success, else the
    // error text, held until the next call.
    const char* FetchToBuffer(const std::string& site, const std::string& path, std::vector<char>& buffer);

    // Opens the window, which downloads the remote path of the site into the local file, and
    // answers whether the transfer ended normally, and was not cancelled, once it has closed.
    // When the file is an archive that unpacks whole, its file of keptFile's name (when given) is
    // moved to keptFile, unless Cancel was pressed before the window closed.
    bool Open(WWindow* parent, const std::string& site, const std::string& remotePath,
              const std::string& localFile, const std::string& keptFile = {});

    // Whether the last transfer's archive was unpacked whole.
    bool Unpacked() const { return unpacked; }

protected:
    void StartDownload() override;
    bool OnDownloadEvent(WEventData& event) override;
    bool OnCancel(WEventData& event) override;
    bool OnClose(WEventData& event) override;
    bool OnHelp(WEventData& event) override;

private:
    // Where the worker is, as the window and the worker settle between them who ends an unpack.
    enum class Stage { Transferring, Unpacking, Reporting, Abandoned };
    // What the worker keeps of the caller's texts, since an abandoned unpack outlives them.
    struct Job {
        std::string archive;
        std::string keptFile;
        bool isArchive;
    };

    void DownloadWorker(const Job& job);
    Report Transfer();
    void UnpackAndReport(const Job& job);
    void FinishWorker();
    void StopWorker();
    std::string UnpackArchive(const std::string& archive);
    void KeepUnpackedFile(const std::string& folder, const std::string& keptPath);
    void DiscardKeptFile();

    WThread thread;
    bool awaitingReport = false;   // GUI thread: from the start until the final report
    const std::string* remotePath = nullptr;
    const std::string* localFile = nullptr;
    const std::string* site = nullptr;
    const std::string* keptFile = nullptr;
    std::string unpackPattern;   // the private folder's mkdtemp pattern, beside the program
    std::atomic<bool> fetched{false};
    std::atomic<std::int32_t> bytesDownloaded{0};
    std::atomic<bool> cancelled{false};
    std::string errorText;
    std::unique_ptr<WHttp> http;   // the window's client, while the window is open
    std::atomic<bool> unpacked{false};   // every entry of the last archive was written whole
    std::atomic<bool> kept{false};       // the worker moved the kept file out of its folder
    std::atomic<Stage> stage{Stage::Transferring};
};
