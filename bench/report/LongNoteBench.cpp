// How the time from OK in the report chooser to the first page of the very detailed trip plan
// grows with the length of one note without a blank: Chinese characters and digits, 50,000 to
// 400,000 characters, each length twice the one before, through the report control.
// The trip: bench/report/LongTrip.h.
// Goals: doubling the note at most doubles the time (a growth factor within 2.3x), and a note
// of 100,000 Chinese characters reaches the first page within 0.5 s.

#include <cstdio>
#include <string>
#include <vector>

#include <QString>

#include "bench/report/LongTrip.h"
#include "bench/report/ReportBench.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/WReportControl.h"

using namespace report_bench;

namespace {

constexpr int Runs = 3;
constexpr int NotedMenuItem = 12;   // served alone at the trip's first stop
constexpr int Lengths[] = {50000, 100000, 200000, 400000};

// The note of that many characters: Chinese ones from a sentence, or digits.
std::string Note(bool chinese, int length) {
    const QString sentence = QStringLiteral("山田米茶水火饭菜汤面包鸡蛋牛奶豆腐青菜");
    QString note;
    note.reserve(length);
    for (int i = 0; i < length; ++i) note += chinese ? sentence[i % sentence.size()] : QChar(u'0' + i % 10);
    return note.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    Session session;
    if (!session.Open("/tmp/kvo_bench_note_XXXXXX", KVO_BENCH_TEMPLATE, KVO_BENCH_REPORT, argc, argv)) return 1;
    std::printf("very detailed trip plan with one note without a blank (each length: the run of median total among %d)\n",
                Runs);
    bool allMet = true;
    for (const bool chinese : {true, false}) {
        const char* kind = chinese ? "Chinese characters" : "digits";
        double before = 0;
        for (const int length : Lengths) {
            if (!SetNote(session.Database(), NotedMenuItem, Note(chinese, length))) {
                std::fprintf(stderr, "the note could not be set\n");
                return 1;
            }
            std::vector<ScreenRun> runs;
            for (int run = 0; run < Runs; ++run) {
                WReportControl control("WinStart::transaction_KVO");
                ReportPreview* preview = nullptr;
                const std::optional<ScreenRun> shown = ShowFirstPage(control, KVO_BENCH_REPORT, VeryDetailedPlan(), preview);
                if (!shown) return 1;
                runs.push_back(*shown);
            }
            const ScreenRun& s = MedianRun(runs);
            std::printf("%d %s: OK to the first page %.1f ms = read the file %.1f + datasets through ODBC %.1f + bands %.1f"
                        " + layout %.1f + preview window %.1f + first page drawn %.1f (%.1f not in a phase), %d pages\n",
                        length, kind, Ms(s.total), Ms(s.phases.read), Ms(s.phases.fetch), Ms(s.phases.build),
                        Ms(s.phases.layout), Ms(s.phases.window), Ms(s.firstPage), Ms(s.total - s.phases.Total() - s.firstPage),
                        s.pages);
            if (before > 0) {
                const bool met = s.total <= 2.3 * before;
                allMet = allMet && met;
                const std::string longer = std::to_string(length) + " " + kind;
                const std::string shorter = std::to_string(length / 2) + " " + kind;
                PrintRatio(longer.c_str(), s.total, shorter.c_str(), before,
                           met ? "goal: growth at most 2.3x: met" : "goal: growth at most 2.3x: not met");
            }
            if (chinese && length == 100000) {
                const bool met = s.total <= 0.5;
                allMet = allMet && met;
                std::printf("  goal: 100000 Chinese characters within 500 ms: %s\n", met ? "met" : "not met");
            }
            before = s.total;
        }
    }
    std::printf("%s\n", allMet ? "all goals met" : "not every goal met");
    return 0;
}
