#pragma once
// What the report benchmarks share: the clock, the median run, the ratio line, the bare query of
// one dataset through the SQLite C API, and one report shown through the report control until
// its first page is drawn.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <memory>

#include "platform/db/DialectTranslator.h"
#include "platform/db/WTransaction.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/WReportControl.h"

class ReportPreview;

namespace report_bench {

double Seconds(std::chrono::steady_clock::time_point since);
inline double Ms(double seconds) { return seconds * 1000; }

// The run whose total is the median of the runs, so that its phases add up to what is shown.
template <typename Run>
const Run& MedianRun(std::vector<Run>& runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.total < b.total; });
    return runs[runs.size() / 2];
}

double Median(std::vector<double> values);

// "A / B: N.NNx (A is slower)", whichever is slower, and the goal's verdict.
void PrintRatio(const char* a, double aSeconds, const char* b, double bSeconds, const char* goal);

// The parameters of the very detailed trip plan of the long trip.
const std::vector<std::string>& VeryDetailedPlan();

// The menu item's note set to the text; false when no menu item took it.
bool SetNote(const std::filesystem::path& database, int menuItem, const std::string& note);

// The dataset's SQL as the translator hands it to SQLite, with the report's parameters bound,
// stepped to the last row through SQLite's own API.
double BareQuery(const std::filesystem::path& database, const DialectTranslator& translator,
                 const ReportDefinition& report, const char* dataset, const std::vector<std::string>& parameters,
                 long& rows);

struct ScreenRun {
    WReportControl::RunTimes phases;
    double firstPage = 0;   // after the control's run, until the event loop has drawn page 1
    double total = 0;       // measured around both
    int pages = 0;
};

// OK in the report chooser to the first page on the screen. The control (and its preview)
// stays with the caller; nullopt, with the control's error printed, when the report fails.
std::optional<ScreenRun> ShowFirstPage(WReportControl& control, const char* reportFile,
                                       const std::vector<std::string>& parameters, ReportPreview*& preview);

// A report opened in a fresh process of the benchmark (started by itself with --child): twice
// from OK in the report chooser to its first page, then, where asked, written whole to a PDF.
struct FreshRun {
    double first = 0, second = 0, pdf = 0;   // seconds
    std::string firstPhases, secondPhases, pdfPhases;
};

// Whether the program was started as such a child; then OpenInChild does the child's work.
bool IsChild(int argc, char** argv);
int OpenInChild(int argc, char** argv);

// Runs a child on the database's report; nullopt, with a line on stderr, when it fails.
std::optional<FreshRun> RunFresh(const char* self, const std::filesystem::path& database, const char* report,
                                 const std::vector<std::string>& parameters, bool pdf);

// The run of median value by the chosen measure, for its phases.
const FreshRun& MedianBy(std::vector<FreshRun> runs, double FreshRun::*measure, std::vector<FreshRun>& sorted);

// The benchmark's database: the long trip in a scratch folder, connected and registered as the
// program's transaction, with the report file read; Open answers false when any step fails.
class Session {
public:
    bool Open(const char* scratchPattern, const char* templateFile, const char* reportFile, int& argc, char** argv);
    // The same on a copy of a database already filled.
    bool OpenCopy(const char* scratchPattern, const std::filesystem::path& filled, const char* reportFile, int& argc,
                  char** argv);
    ~Session();

    const std::filesystem::path& Folder() const { return folder_; }
    const std::filesystem::path& Database() const { return database_; }
    const ReportDefinition& Report() const { return *report_; }
    const DialectTranslator& Translator() { return transaction_.Translator(); }

private:
    bool Start(const char* scratchPattern, const std::filesystem::path& database, int& argc, char** argv);
    bool Connect(const char* reportFile);

    std::filesystem::path folder_, database_;
    std::unique_ptr<QApplication> app_;
    WTransaction transaction_;
    std::optional<ReportDefinition> report_;
};

}  // namespace report_bench
