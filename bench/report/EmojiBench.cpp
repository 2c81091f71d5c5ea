// How much longer an emoji-rich report takes than the same report in Latin, on a user's first
// opening in a process and on a second opening in that process: each run is a fresh process of
// this program (started by itself with --child), which opens the report twice from OK in the
// report chooser to its first page and then writes the whole report to a PDF. The reports: the
// very detailed trip plan whose first 120 menu items have notes of 330 characters, Latin or with six
// emoji each (a ZWJ family and a heart on fire among them), and the ingredients report of the
// 2,000-ingredient catalogue with Latin names or one of 256 different emoji in each name. The
// kinds' runs alternate. The trip: bench/report/LongTrip.h.
// Goals: emoji at most 2x Latin on the first and the second opening; the catalogue's whole PDF
// at most 3x Latin.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include "bench/report/LongTrip.h"
#include "bench/report/ReportBench.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/WReportControl.h"

namespace fs = std::filesystem;
using namespace report_bench;

namespace {

constexpr int Runs = 5;
constexpr int NotedMenuItems = 120;

// A note of 330 characters, each menu item's its own; with emoji, six of its words are emoji.
std::string Note(int id, bool emoji) {
    const char* const words[] = {"Pack", "the", "stove", "first,", "then", "the", "tent", "and", "water;", "cook",
                                 "slowly", "over", "a", "low", "flame", "and", "stir", "often", "until", "soft."};
    const char* const emojis[] = {"👨‍👩‍👧", "❤️‍🔥", "🍎", "🏕️", "🔥", "☕"};
    std::string note = "Item " + std::to_string(id) + ":";
    for (int w = 0; note.size() < 330; ++w) {
        note += ' ';
        note += emoji && w % 9 == 4 && w / 9 < 6 ? emojis[w / 9] : words[(w + id) % std::size(words)];
    }
    return note;
}

struct Kind {
    const char* name;
    const char* report;
    std::vector<std::string> parameters;
    fs::path database;
};

struct ChildRun {
    double first = 0, second = 0, pdf = 0;
    std::string firstPhases, secondPhases, pdfPhases;
};

std::string Phases(const ScreenRun& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.1f ms = read the file %.1f + datasets %.1f + bands %.1f + layout %.1f + preview window %.1f"
                  " + first page drawn %.1f (%.1f not in a phase), %d pages",
                  Ms(s.total), Ms(s.phases.read), Ms(s.phases.fetch), Ms(s.phases.build), Ms(s.phases.layout),
                  Ms(s.phases.window), Ms(s.firstPage), Ms(s.total - s.phases.Total() - s.firstPage), s.pages);
    return line;
}

// In the child: the report opened twice, then its whole PDF; one line for each.
int Child(int argc, char** argv) {
    const fs::path database = argv[2];
    const char* report = argv[3];
    std::vector<std::string> parameters(argv + 4, argv + argc);
    Session session;
    if (!session.OpenCopy("/tmp/kvo_bench_emoji_XXXXXX", database, report, argc, argv)) return 1;
    std::vector<std::unique_ptr<WReportControl>> controls;
    for (const char* opening : {"first", "second"}) {
        controls.push_back(std::make_unique<WReportControl>("WinStart::transaction_KVO"));
        ReportPreview* preview = nullptr;
        const std::optional<ScreenRun> shown = ShowFirstPage(*controls.back(), report, parameters, preview);
        if (!shown) return 1;
        std::printf("%s %.6f %s\n", opening, shown->total, Phases(*shown).c_str());
        if (opening[0] == 's') {
            ReportDocument::PdfTimes times;
            const auto start = std::chrono::steady_clock::now();
            if (!preview->Document().SaveAsPdf((session.Folder() / "whole.pdf").string(), &times)) return 1;
            const double seconds = Seconds(start);
            std::printf("pdf %.6f %.1f ms = open %.1f + layout %.1f + draw %.1f + finish %.1f (%.1f not in a phase)\n",
                        seconds, Ms(seconds), Ms(times.open), Ms(times.layout), Ms(times.draw), Ms(times.finish),
                        Ms(seconds - times.open - times.layout - times.draw - times.finish));
        }
    }
    std::fflush(stdout);
    return 0;
}

std::optional<ChildRun> RunChild(const char* self, const Kind& kind) {
    QStringList arguments{QStringLiteral("--child"), QString::fromStdString(kind.database.string()), kind.report};
    for (const std::string& p : kind.parameters) arguments << QString::fromStdString(p);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0) return std::nullopt;
    ChildRun run;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) continue;
        const double seconds = fields[1].toDouble();
        const std::string rest = line.mid(fields[0].size() + fields[1].size() + 2).toStdString();
        if (fields[0] == "first") run.first = seconds, run.firstPhases = rest;
        if (fields[0] == "second") run.second = seconds, run.secondPhases = rest;
        if (fields[0] == "pdf") run.pdf = seconds, run.pdfPhases = rest;
    }
    if (run.first <= 0 || run.second <= 0 || run.pdf <= 0) return std::nullopt;
    return run;
}

// The run of median value by the chosen measure, for its phases.
const ChildRun& MedianBy(std::vector<ChildRun> runs, double ChildRun::*measure, std::vector<ChildRun>& sorted) {
    sorted = std::move(runs);
    std::sort(sorted.begin(), sorted.end(), [&](const ChildRun& a, const ChildRun& b) { return a.*measure < b.*measure; });
    return sorted[sorted.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") return Child(argc, argv);
    Session session;
    if (!session.Open("/tmp/kvo_bench_emoji_XXXXXX", KVO_BENCH_TEMPLATE, KVO_BENCH_PLAN, argc, argv)) return 1;
    const std::vector<std::string> wholeCatalogue = {"Trip id; -1; TRUE", "version; 3.02; TRUE"};
    Kind kinds[] = {{"Latin plan", KVO_BENCH_PLAN, VeryDetailedPlan(), session.Folder() / "latin-plan.db"},
                    {"emoji plan", KVO_BENCH_PLAN, VeryDetailedPlan(), session.Folder() / "emoji-plan.db"},
                    {"Latin catalogue", KVO_BENCH_CATALOGUE, wholeCatalogue, session.Folder() / "latin-catalogue.db"},
                    {"256-emoji catalogue", KVO_BENCH_CATALOGUE, wholeCatalogue, session.Folder() / "emoji-catalogue.db"}};
    for (Kind& kind : kinds) {
        const bool emoji = std::string(kind.name).find("emoji") != std::string::npos;
        fs::copy_file(session.Database(), kind.database);
        for (int id = 1; id <= NotedMenuItems; ++id)
            if (!SetNote(kind.database, id, Note(id, emoji))) return 1;
        const std::string names = "update Ingredients set name = 'Ingredient ' || id || ' ' || " +
                                  std::string(emoji ? "char(128000 + id % 256)" : "'apple'") + " || ' (fine) [dry]'";
        if (!long_trip::ExecSql(kind.database, names.c_str(), "rename")) return 1;
    }
    std::vector<ChildRun> runs[std::size(kinds)];
    for (int run = 0; run < Runs; ++run)
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            const std::optional<ChildRun> child = RunChild(argv[0], kinds[k]);
            if (!child) {
                std::fprintf(stderr, "%s: the child run failed\n", kinds[k].name);
                return 1;
            }
            runs[k].push_back(*child);
        }
    std::printf("each run a fresh process: OK to the first page on the first and on a second opening, then the whole PDF\n");
    std::printf("(the run of median value among %d for each figure, the kinds' runs alternating)\n", Runs);
    bool allMet = true;
    double medians[std::size(kinds)][3];
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        std::vector<ChildRun> sorted;
        std::printf("%s:\n", kinds[k].name);
        const ChildRun& first = MedianBy(runs[k], &ChildRun::first, sorted);
        std::printf("  first opening: %s\n", first.firstPhases.c_str());
        medians[k][0] = first.first;
        const ChildRun& second = MedianBy(runs[k], &ChildRun::second, sorted);
        std::printf("  second opening: %s\n", second.secondPhases.c_str());
        medians[k][1] = second.second;
        const ChildRun& pdf = MedianBy(runs[k], &ChildRun::pdf, sorted);
        std::printf("  whole PDF: %s\n", pdf.pdfPhases.c_str());
        medians[k][2] = pdf.pdf;
    }
    std::printf("ratios:\n");
    const auto compare = [&](std::size_t emoji, std::size_t latin, int figure, const char* what, double goal) {
        const bool met = medians[emoji][figure] <= goal * medians[latin][figure];
        allMet = allMet && met;
        const std::string a = std::string(kinds[emoji].name) + ", " + what, b = std::string(kinds[latin].name) + ", " + what;
        char verdict[64];
        std::snprintf(verdict, sizeof verdict, "goal: at most %.0fx: %s", goal, met ? "met" : "not met");
        PrintRatio(a.c_str(), medians[emoji][figure], b.c_str(), medians[latin][figure], verdict);
    };
    for (std::size_t emoji : {1, 3}) {
        compare(emoji, emoji - 1, 0, "first opening", 2);
        compare(emoji, emoji - 1, 1, "second opening", 2);
    }
    compare(3, 2, 2, "whole PDF", 3);
    std::printf("%s\n", allMet ? "all goals met" : "not every goal met");
    return 0;
}
