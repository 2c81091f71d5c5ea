// Every report kind on the long trip (bench/report/LongTrip.h) with a note on every menu item, in
// three scripts: Latin, emoji-rich (emoji in the names of ingredients, menu items, meals, guests,
// stops and the trip, and in every note: emoji within the basic plane such as ✅ ⭐ ❌ ⛺, lone ones
// beyond it, and sequences: a skin tone, a flag, a ZWJ family, a keycap, ❤️‍🔥) and Chinese. Each run
// is a fresh process of this program (started by itself with --child) that opens the report
// twice from OK in the report chooser to its first page; the kinds' and scripts' runs alternate.
// Goals: every report in every script within 2x the same report in Latin, on the first and on
// the second opening; every Latin report under 150 ms to its first page.
//
//     bench_report_kinds [RUNS]   (5 runs unless given)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/report/LongTrip.h"
#include "bench/report/ReportBench.h"

namespace fs = std::filesystem;
using namespace report_bench;

namespace {

constexpr double kRatioGoal = 2, kLatinGoalMs = 150;

const char* const kEmoji[] = {"✅", "⭐", "❌", "⛺", "⚽", "✨", "⏰", "🍎", "🥕", "🔥", "👍🏽", "🇩🇪", "👨‍👩‍👧", "❤️‍🔥", "1️⃣", "🏕️"};

enum Script { Latin, Emoji, Chinese, ScriptCount };
const char* const kScriptNames[] = {"Latin", "emoji-rich", "Chinese"};

// A note of about the same room on paper in each script, each menu item's its own.
std::string Note(int id, Script script) {
    if (script == Chinese) {
        const char* const sentences[] = {"先把炉子装好，", "然后搭帐篷和打水；", "用小火慢慢煮，", "常常搅拌直到变软。",
                                         "早上出发前检查燃料。"};
        std::string note = "菜品" + std::to_string(id) + "：";
        for (int s = 0; s < 8; ++s) note += sentences[(s + id) % std::size(sentences)];
        return note;
    }
    const char* const words[] = {"Pack", "the", "stove", "first,", "then", "the", "tent", "and", "water;", "cook",
                                 "slowly", "over", "a", "low", "flame", "and", "stir", "often", "until", "soft."};
    std::string note = "Item " + std::to_string(id) + ":";
    for (int w = 0; note.size() < 330; ++w) {
        note += ' ';
        note += script == Emoji && w % 6 == 3 ? kEmoji[(w / 6 + id) % std::size(kEmoji)] : words[(w + id) % std::size(words)];
    }
    return note;
}

// The names of the catalogue, the guests, the stops and the trip in the script.
std::string Names(Script script) {
    if (script == Chinese)
        return "update Ingredients set name = '配料' || id || '号';"
               "update Courses set name = '菜品' || id;"
               "update Meals set name = '套餐' || id;"
               "update People set name = '客人' || id;"
               "update FoodStops set name = '餐点' || id;"
               "update Trips set name = '长途旅行', location = '山区';";
    if (script == Latin) return "";
    std::string sql = "create temp table E( i integer primary key, e text );";
    for (std::size_t i = 0; i < std::size(kEmoji); ++i)
        sql += "insert into E values( " + std::to_string(i) + ", '" + kEmoji[i] + "' );";
    const std::string count = std::to_string(std::size(kEmoji));
    const auto emoji = [&](const char* offset) { return "(select e from E where i = (id + " + std::string(offset) + ") % " + count + ")"; };
    return sql + "update Ingredients set name = name || ' ' || " + emoji("0") + ";" +
           "update Courses set name = name || ' ' || " + emoji("3") + ";" +
           "update Meals set name = name || ' ' || " + emoji("5") + ";" +
           "update People set name = name || ' ' || " + emoji("7") + ";" +
           "update FoodStops set name = name || ' ' || " + emoji("9") + ";" +
           "update Trips set name = 'Long trip ⛺ 🏕️', location = 'Mountains ✨';";
}

struct Kind {
    const char* name;
    const char* report;
    std::vector<std::string> parameters;
};

std::vector<std::string> WithVeryDetailed(bool veryDetailed) {
    std::vector<std::string> p = long_trip::Parameters();
    p[4] = veryDetailed ? "trip_very_detailed; 1; TRUE" : "trip_very_detailed; 0; TRUE";
    return p;
}

std::vector<std::string> WholeCatalogue() {
    std::vector<std::string> p = long_trip::Parameters();
    p[0] = "Trip id; -1; TRUE";
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (IsChild(argc, argv)) return OpenInChild(argc, argv);
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
    Session session;
    if (!session.Open("/tmp/kvo_bench_kinds_XXXXXX", KVO_BENCH_TEMPLATE, KVO_BENCH_SHOPPING, argc, argv)) return 1;
    const Kind kinds[] = {{"shopping list", KVO_BENCH_SHOPPING, WithVeryDetailed(false)},
                          {"trip plan summary", KVO_BENCH_PLAN, WithVeryDetailed(false)},
                          {"ingredients", KVO_BENCH_INGREDIENTS, WholeCatalogue()},
                          {"menu items", KVO_BENCH_COURSES, WholeCatalogue()},
                          {"meals", KVO_BENCH_MEALS, WholeCatalogue()},
                          {"detailed plan", KVO_BENCH_DETAILED, WithVeryDetailed(false)},
                          {"very detailed plan", KVO_BENCH_DETAILED, WithVeryDetailed(true)}};
    constexpr std::size_t kKinds = std::size(kinds);
    fs::path databases[ScriptCount];
    for (int script = 0; script < ScriptCount; ++script) {
        databases[script] = session.Folder() / (std::string(kScriptNames[script]) + ".db");
        fs::copy_file(session.Database(), databases[script]);
        for (int id = 1; id <= long_trip::MenuItems; ++id)
            if (!SetNote(databases[script], id, Note(id, static_cast<Script>(script)))) return 1;
        if (!long_trip::ExecSql(databases[script], Names(static_cast<Script>(script)).c_str(), "names")) return 1;
    }
    std::vector<FreshRun> seen[kKinds][ScriptCount];
    for (int run = 0; run < runs; ++run)
        for (std::size_t k = 0; k < kKinds; ++k)
            for (int script = 0; script < ScriptCount; ++script) {
                const std::optional<FreshRun> child = RunFresh(argv[0], databases[script], kinds[k].report, kinds[k].parameters, false);
                if (!child) return 1;
                seen[k][script].push_back(*child);
            }
    std::printf("each run a fresh process: OK to the first page on the first and on a second opening\n");
    std::printf("(the run of median value among %d for each figure, the kinds' and scripts' runs alternating)\n", runs);
    double medians[kKinds][ScriptCount][2];
    for (std::size_t k = 0; k < kKinds; ++k)
        for (int script = 0; script < ScriptCount; ++script) {
            std::vector<FreshRun> sorted;
            std::printf("%s, %s:\n", kinds[k].name, kScriptNames[script]);
            const FreshRun& first = MedianBy(seen[k][script], &FreshRun::first, sorted);
            std::printf("  first opening: %s\n", first.firstPhases.c_str());
            medians[k][script][0] = first.first;
            const FreshRun& second = MedianBy(seen[k][script], &FreshRun::second, sorted);
            std::printf("  second opening: %s\n", second.secondPhases.c_str());
            medians[k][script][1] = second.second;
        }
    bool allMet = true;
    std::printf("ratios to Latin:\n");
    for (std::size_t k = 0; k < kKinds; ++k)
        for (int script = Emoji; script < ScriptCount; ++script)
            for (int opening = 0; opening < 2; ++opening) {
                const double ours = medians[k][script][opening], latin = medians[k][Latin][opening];
                const bool met = ours <= kRatioGoal * latin;
                allMet = allMet && met;
                const std::string what = std::string(kinds[k].name) + (opening == 0 ? ", first opening" : ", second opening");
                const std::string a = what + ", " + kScriptNames[script], b = what + ", Latin";
                char verdict[64];
                std::snprintf(verdict, sizeof verdict, "goal: at most %.0fx: %s", kRatioGoal, met ? "met" : "not met");
                PrintRatio(a.c_str(), ours, b.c_str(), latin, verdict);
            }
    std::printf("Latin to the first page:\n");
    for (std::size_t k = 0; k < kKinds; ++k) {
        const double ms = Ms(medians[k][Latin][0]);
        const bool met = ms < kLatinGoalMs;
        allMet = allMet && met;
        std::printf("  %s, first opening: %.1f ms  goal: under %.0f ms: %s\n", kinds[k].name, ms, kLatinGoalMs,
                    met ? "met" : "not met");
    }
    std::printf("%s\n", allMet ? "all goals met" : "not every goal met");
    return 0;
}
