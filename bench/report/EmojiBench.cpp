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

#include "bench/report/LongTrip.h"
#include "bench/report/ReportBench.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (IsChild(argc, argv)) return OpenInChild(argc, argv);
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
    std::vector<FreshRun> runs[std::size(kinds)];
    for (int run = 0; run < Runs; ++run)
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            const std::optional<FreshRun> child = RunFresh(argv[0], kinds[k].database, kinds[k].report, kinds[k].parameters, true);
            if (!child) return 1;
            runs[k].push_back(*child);
        }
    std::printf("each run a fresh process: OK to the first page on the first and on a second opening, then the whole PDF\n");
    std::printf("(the run of median value among %d for each figure, the kinds' runs alternating)\n", Runs);
    bool allMet = true;
    double medians[std::size(kinds)][3];
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        std::vector<FreshRun> sorted;
        std::printf("%s:\n", kinds[k].name);
        const FreshRun& first = MedianBy(runs[k], &FreshRun::first, sorted);
        std::printf("  first opening: %s\n", first.firstPhases.c_str());
        medians[k][0] = first.first;
        const FreshRun& second = MedianBy(runs[k], &FreshRun::second, sorted);
        std::printf("  second opening: %s\n", second.secondPhases.c_str());
        medians[k][1] = second.second;
        const FreshRun& pdf = MedianBy(runs[k], &FreshRun::pdf, sorted);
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
