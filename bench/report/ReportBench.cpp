/*
 * Shared helpers for the report benches, timed against one scratch copy of the database. A Session
 * makes a scratch folder and a QApplication, copies the database in, registers it as an ODBC data
 * source with a connected transaction, and loads the report definition; its destructor undoes
 * this. ShowFirstPage times a report control from PrintReport until the preview has drawn a page,
 * and BareQuery times the same dataset run directly through SQLite. RunFresh starts this program
 * again with --child or --child-pdf, where OpenInChild prints one line per figure, and RunFresh
 * parses those lines into a FreshRun; Median and MedianBy then pick the middle run.
 */
#include "bench/report/ReportBench.h"

#include <sqlite3.h>

#include <QFontDatabase>
#include <QProcess>
#include <QStringList>

#include <clocale>
#include <cstdio>

#include "bench/report/LongTrip.h"
#include "platform/db/CollationExtension.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPreview.h"

namespace fs = std::filesystem;

namespace report_bench {

namespace {
// Session::Connect registers the transaction under this name, and OpenInChild builds its controls
// with it, so the two must stay equal.
constexpr const char* TransactionName = "WinStart::transaction_KVO";
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sorts a copy and takes the element at size/2: the middle of 5 values is index 2, and of 4 values
// it is index 2, the upper of the two middle ones. At least one value is expected.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The ratio is a over b, so 0.3 s over 0.1 s prints 3.00x; on a tie, a is named as the slower one.
void PrintRatio(const char* a, double aSeconds, const char* b, double bSeconds, const char* goal) {
    std::printf("  %s / %s: %.2fx (%s is slower)  %s\n", a, b, aSeconds / bSeconds, aSeconds >= bSeconds ? a : b, goal);
}

// Built once, on the first call, from long_trip::Parameters with its fifth entry (index 4)
// switched to the very detailed flag; the reference stays valid for the whole run.
const std::vector<std::string>& VeryDetailedPlan() {
    static const std::vector<std::string> parameters = [] {
        std::vector<std::string> p = long_trip::Parameters();
        p[4] = "trip_very_detailed; 1; TRUE";
        return p;
    }();
    return parameters;
}

// Opens its own connection for each call. It succeeds only if exactly one row changed, so an
// unknown id returns false. The && chain stops at the first failing step, and the statement and
// connection are released either way.
bool SetNote(const fs::path& database, int menuItem, const std::string& note) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "update Courses set notes = ? where id = ?", -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(stmt, 1, note.c_str(), static_cast<int>(note.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_bind_int(stmt, 2, menuItem) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_DONE &&
              sqlite3_changes(db) == 1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

// Binds the parameters the way the report data does, then translates the dataset's SQL, and opens
// the database read-only with the collation extension when one is found. Only preparing, binding
// and stepping through every row are timed; opening and closing are not.
double BareQuery(const fs::path& database, const DialectTranslator& translator, const ReportDefinition& report,
                 const char* dataset, const std::vector<std::string>& parameters, long& rows) {
    ReportData data;
    ReportFailure failure;
    data.BindParameters(report, parameters, failure);
    const ReportDataset* query = report.FindDataset(dataset);
    // The statement as the program hands it to SQLite: translated (STRING and the like), with
    // the program's extension loaded for the functions and the name order it calls on.
    const DialectTranslator::Translation translated = translator.Translate(query->sql);
    if (!translated.ok) std::fprintf(stderr, "bare query: %s\n", translated.error.c_str());
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (const std::string extension = CollationExtensionPath(); !extension.empty()) {
        sqlite3_enable_load_extension(db, 1);
        sqlite3_load_extension(db, extension.c_str(), nullptr, nullptr);
        sqlite3_enable_load_extension(db, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, translated.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "bare query: %s\n", sqlite3_errmsg(db));
    // Each placeholder of the translated statement names, 1-based, one of the dataset's own
    // parameters, which in turn indexes the report's parameters. For example, parameterOrder {2,1}
    // binds the dataset's second parameter first. Every value is bound as a 64-bit integer.
    for (std::size_t i = 0; i < translated.parameterOrder.size(); ++i) {
        const auto own = static_cast<std::size_t>(translated.parameterOrder[i] - 1);
        const auto& parameter = report.parameters[static_cast<std::size_t>(query->parameterOrder[own])];
        sqlite3_bind_int64(stmt, static_cast<int>(i) + 1, data.Parameter(parameter.name).AsLong());
    }
    rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Asking for every column as text makes SQLite produce each value, not just step past the
        // row.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) sqlite3_column_text(stmt, c);
        ++rows;
    }
    sqlite3_finalize(stmt);
    const double seconds = Seconds(start);
    sqlite3_close(db);
    return seconds;
}

// The fixed window geometry gives every run the same preview size. The total starts before
// PrintReport, and firstPage starts after PrintReport returns. A nonzero PrintReport result prints
// the control's error and yields no run. The preview is handed back through the reference so the
// caller can reach its document.
std::optional<ScreenRun> ShowFirstPage(WReportControl& control, const char* reportFile,
                                       const std::vector<std::string>& parameters, ReportPreview*& preview) {
    control.SetReportFileName(reportFile);
    control.SetWindowLeft(537);
    control.SetWindowTop(25);
    control.SetWindowWidth(845);
    control.SetWindowHeight(1030);
    for (std::size_t i = 0; i < parameters.size(); ++i) control.SetParameterField(static_cast<int>(i), parameters[i]);
    ScreenRun shown;
    const auto start = std::chrono::steady_clock::now();
    if (control.PrintReport() != 0) {
        std::fprintf(stderr, "%s\n", control.GetLastErrorString().c_str());
        return std::nullopt;
    }
    const auto ran = std::chrono::steady_clock::now();
    preview = control.Previews().front();
    while (preview->PagesDrawn() == 0) QApplication::processEvents();
    shown.firstPage = Seconds(ran);
    shown.total = Seconds(start);
    shown.phases = control.LastRunTimes();
    shown.pages = preview->PageCount();
    return shown;
}

namespace {

// Formats one child output line. The unphased rest is the total minus phases and first page, so
// 120 ms total with 90 in phases and 20 for the first page leaves 10.
std::string Phases(const ScreenRun& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.1f ms = read the file %.1f + datasets %.1f + bands %.1f + layout %.1f + preview window %.1f"
                  " + first page drawn %.1f (%.1f not in a phase), %d pages",
                  Ms(s.total), Ms(s.phases.read), Ms(s.phases.fetch), Ms(s.phases.build), Ms(s.phases.layout),
                  Ms(s.phases.window), Ms(s.firstPage), Ms(s.total - s.phases.Total() - s.firstPage), s.pages);
    return line;
}

}  // namespace

// Besides the flag, the database and the report file must follow, hence at least four arguments.
bool IsChild(int argc, char** argv) {
    return argc >= 4 && (std::string(argv[1]) == "--child" || std::string(argv[1]) == "--child-pdf");
}

// The child's arguments: --child or --child-pdf, the database, the report file, its parameters.
// It prints one line for each opening and the PDF: what, seconds, phases.
int OpenInChild(int argc, char** argv) {
    const bool pdf = std::string(argv[1]) == "--child-pdf";
    const fs::path database = argv[2];
    const char* report = argv[3];
    std::vector<std::string> parameters(argv + 4, argv + argc);
    Session session;
    // The database passed in is already filled, so OpenCopy only copies and connects.
    if (!session.OpenCopy("/tmp/kvo_bench_fresh_XXXXXX", database, report, argc, argv)) return 1;
    // The program has shown its windows before a report is chosen: Qt knows the installed fonts.
    QFontDatabase::families();
    // Each opening gets a new control kept alive in this vector, so the second opening happens
    // while the first one's control still exists in the same process. The PDF is written only
    // after the second opening, from that preview's document.
    std::vector<std::unique_ptr<WReportControl>> controls;
    for (const char* opening : {"first", "second"}) {
        controls.push_back(std::make_unique<WReportControl>(TransactionName));
        ReportPreview* preview = nullptr;
        const std::optional<ScreenRun> shown = ShowFirstPage(*controls.back(), report, parameters, preview);
        if (!shown) return 1;
        std::printf("%s %.6f %s\n", opening, shown->total, Phases(*shown).c_str());
        if (pdf && opening[0] == 's') {
            ReportDocument::PdfTimes times;
            const auto start = std::chrono::steady_clock::now();
            if (!preview->Document().SaveAsPdf((session.Folder() / "whole.pdf").string(), &times)) return 1;
            const double seconds = Seconds(start);
            std::printf("pdf %.6f %.1f ms = open %.1f + layout %.1f + draw %.1f + finish %.1f (%.1f not in a phase)\n",
                        seconds, Ms(seconds), Ms(times.open), Ms(times.layout), Ms(times.draw), Ms(times.finish),
                        Ms(seconds - times.open - times.layout - times.draw - times.finish));
        }
    }
    // Writes the printed lines out before the session is torn down and the process exits.
    std::fflush(stdout);
    return 0;
}

// Waits up to 600,000 ms. A timeout, a crash or a nonzero exit code yields no run. In a line such
// as "first 0.123456 123.5 ms = ...", the first word picks the figure, the second gives its
// seconds, and everything after those two words and their two spaces is kept as the phase text.
// Lines under three fields, such as the empty one after the last newline, are skipped.
std::optional<FreshRun> RunFresh(const char* self, const fs::path& database, const char* report,
                                 const std::vector<std::string>& parameters, bool pdf) {
    QStringList arguments{pdf ? QStringLiteral("--child-pdf") : QStringLiteral("--child"),
                          QString::fromStdString(database.string()), report};
    for (const std::string& p : parameters) arguments << QString::fromStdString(p);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), arguments);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s on %s: the child run failed\n", report, database.c_str());
        return std::nullopt;
    }
    FreshRun run;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) continue;
        const double seconds = fields[1].toDouble();
        const std::string rest = line.mid(fields[0].size() + fields[1].size() + 2).toStdString();
        if (fields[0] == "first") run.first = seconds, run.firstPhases = rest;
        if (fields[0] == "second") run.second = seconds, run.secondPhases = rest;
        if (fields[0] == "pdf") run.pdf = seconds, run.pdfPhases = rest;
    }
    // A figure left at or below zero means its line was absent, so the run is rejected.
    if (run.first <= 0 || run.second <= 0 || (pdf && run.pdf <= 0)) return std::nullopt;
    return run;
}

// Moves the runs into the caller's vector and sorts them by the given member. The returned
// reference points into sorted, so it holds only until sorted is filled again.
const FreshRun& MedianBy(std::vector<FreshRun> runs, double FreshRun::*measure, std::vector<FreshRun>& sorted) {
    sorted = std::move(runs);
    std::sort(sorted.begin(), sorted.end(), [&](const FreshRun& a, const FreshRun& b) { return a.*measure < b.*measure; });
    return sorted[sorted.size() / 2];
}

// Each step runs only if the one before it succeeded.
bool Session::Open(const char* scratchPattern, const char* templateFile, const char* reportFile, int& argc,
                   char** argv) {
    return Start(scratchPattern, templateFile, argc, argv) && long_trip::Fill(database_) && Connect(reportFile);
}

bool Session::OpenCopy(const char* scratchPattern, const fs::path& filled, const char* reportFile, int& argc, char** argv) {
    return Start(scratchPattern, filled, argc, argv) && Connect(reportFile);
}

// The QApplication is created only after the scratch folder exists.
bool Session::Start(const char* scratchPattern, const fs::path& database, int& argc, char** argv) {
    folder_ = long_trip::MakeScratchFolder(scratchPattern);
    if (folder_.empty()) return false;
    app_ = std::make_unique<QApplication>(argc, argv);
    // Set after QApplication exists, so that printf writes a decimal point, which the child's
    // seconds need when RunFresh parses them.
    std::setlocale(LC_NUMERIC, "C");
    database_ = folder_ / "Kestavo.db";
    return fs::copy_file(database, database_);
}

// The data source points at the scratch copy. The transaction is registered only after it
// connects, so controls built with TransactionName find a live connection.
bool Session::Connect(const char* reportFile) {
    if (!long_trip::WriteDataSource("KestavoBench", database_)) return false;
    transaction_.SetDataSource("KestavoBench", "", "");
    if (!transaction_.Connect()) {
        std::fprintf(stderr, "connect: %s\n", transaction_.LastError().c_str());
        return false;
    }
    WTransaction::Register(TransactionName, &transaction_);
    ReportFailure failure;
    report_ = ReportData::Load(reportFile, failure);
    if (!report_) std::fprintf(stderr, "%s\n", failure.text.c_str());
    return report_.has_value();
}

// Unregisters only when connected, matching Connect, which registers only after a successful
// connect. Then it deletes the scratch folder, with the database copies and any PDF in it.
Session::~Session() {
    if (transaction_.IsConnected()) {
        WTransaction::Unregister(TransactionName);
        transaction_.Disconnect();
    }
    if (!folder_.empty()) fs::remove_all(folder_);
}

}  // namespace report_bench
