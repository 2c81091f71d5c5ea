// How long the very detailed trip plan of the long trip takes from OK in the report chooser to
// its first page on the screen, through the report control, phase by phase, in three cases:
// the trip as it is, and with one served menu item's note of 20,000 characters with blanks and
// without any; against the bare plan query through the SQLite C API on the same database.
// The trip (bench/report/LongTrip.h): 30 days of 4 stops, 12 guests, 2,000 ingredients.
// Goal: each case at most 3x its bare query and never above 150 ms.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/report/LongTrip.h"
#include "bench/report/ReportBench.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/WReportControl.h"

namespace fs = std::filesystem;
using namespace report_bench;

namespace {

constexpr int Runs = 5;
constexpr int NotedMenuItem = 12;   // served alone at the trip's first stop

std::string Note(bool blanks) {
    std::string note;
    char word[16];
    for (int n = 1; note.size() < 20000; ++n) {
        std::snprintf(word, sizeof word, blanks ? "word%d " : "%05d", n);
        note += word;
    }
    note.resize(20000);
    return note;
}

}  // namespace

int main(int argc, char** argv) {
    Session session;
    if (!session.Open("/tmp/kvo_bench_plan_XXXXXX", KVO_BENCH_TEMPLATE, KVO_BENCH_REPORT, argc, argv)) return 1;
    const fs::path& database = session.Database();

    std::printf("very detailed trip plan of %d days x %zu stops, %d guests, %d menu items, %d ingredients\n",
                long_trip::Days, std::size(long_trip::StopsOfADay), long_trip::Guests, long_trip::MenuItems,
                long_trip::Ingredients);
    std::printf("(each case: the run of median total among %d; the bare query is their median)\n", Runs);
    const struct {
        const char* name;
        std::string note;
    } cases[] = {{"as planned", ""}, {"a 20,000-character note with blanks", Note(true)},
                 {"a 20,000-character note without a blank", Note(false)}};
    bool allMet = true;
    for (const auto& c : cases) {
        if (!SetNote(database, NotedMenuItem, c.note)) {
            std::fprintf(stderr, "the note could not be set\n");
            return 1;
        }
        std::vector<ScreenRun> screen;
        std::vector<double> bare;
        long rows = 0;
        for (int run = 0; run < Runs; ++run) {
            WReportControl control("WinStart::transaction_KVO");
            ReportPreview* preview = nullptr;
            const std::optional<ScreenRun> shown = ShowFirstPage(control, KVO_BENCH_REPORT, VeryDetailedPlan(), preview);
            if (!shown) return 1;
            screen.push_back(*shown);
            bare.push_back(BareQuery(database, session.Translator(), session.Report(), "plan", VeryDetailedPlan(), rows));
        }
        const double bareSeconds = Median(bare);
        const ScreenRun& s = MedianRun(screen);
        const bool met = s.total <= 3 * bareSeconds && s.total <= 0.150;
        allMet = allMet && met;
        std::printf("%s: %ld rows, %d pages\n", c.name, rows, s.pages);
        std::printf("  OK to the first page: %.1f ms = read the file %.1f + datasets through ODBC %.1f + bands %.1f"
                    " + layout %.1f + preview window %.1f + first page drawn %.1f (%.1f not in a phase)\n",
                    Ms(s.total), Ms(s.phases.read), Ms(s.phases.fetch), Ms(s.phases.build), Ms(s.phases.layout),
                    Ms(s.phases.window), Ms(s.firstPage), Ms(s.total - s.phases.Total() - s.firstPage));
        std::printf("  bare plan query (SQLite C API): %.1f ms\n", Ms(bareSeconds));
        PrintRatio("OK to first page", s.total, "bare query", bareSeconds,
                   met ? "goal: at most 3x and at most 150 ms: met" : "goal: at most 3x and at most 150 ms: not met");
    }
    std::printf("%s\n", allMet ? "all goals met" : "not every goal met");
    return 0;
}
