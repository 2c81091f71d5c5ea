// The pages of a report as they are saved and shown: a page that starts inside a group repeats
// its heading "(continued)", a heading never ends a page, a long cell wraps and grows its row
// and keeps its own line breaks, a row taller than the room left goes on over the next pages,
// page header texts too long for their room are cut with "...", the PDF's text has no
// ligatures, a printer prints its own paper and page range, and the preview fits the page,
// draws only the pages in view and goes to the last and first page with End and Home.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPageRanges>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QTextLayout>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/report/ReportPreview.h"
#include "platform/report/WReportControl.h"
#include "tests/platform/report/PdfText.h"
#include "tests/support/TestDataSource.h"

namespace {

// The report the tests run. The left join keeps a day that has no stops. The note comes from the
// subquery's empty string, which WithNote and the wrapping test swap for their own SQL by finding
// the exact ten characters "'' as note". Amount is the stop id times 0.5, shown with at most two
// decimals, so stop 2 reads "1" and stop 3 reads "1.5". The title holds the letter runs ff, fl,
// ffi and ffl that the ligature test looks for.
const char* const DaysReport =
    "report \"Days\"\n"
    "parameter \"Trip id\" integer\n"
    "dataset days\n"
    "  select 'Day ' || d.day_num as label, d.day_num, s.id as stop,\n"
    "         fs.name || ' ' || s.id as stop_name, s.id * 0.5 as amount, s.note as note\n"
    "    from TripDays d left join (select *, '' as note from DayFoodStops) s on s.trip_day = d.id\n"
    "    left join FoodStops fs on fs.id = s.food_stop\n"
    "   where d.trip = {Trip id} order by d.day_num, s.id\n"
    "end\n"
    "pageheader left \"Days of the trip\"\n"
    "pagefooter center \"Page {page} of {pages}\"\n"
    "title \"Coffee, fl oz, office and fluffy waffles\"\n"
    "table days\n"
    "  group day_num \"{label}\"\n"
    "  column Stop stop_name width 30\n"
    "  column Amount amount right width 15 number 0.##\n"
    "  column Note note\n"
    "  when stop\n"
    "end\n";

// Each page as its lines of text, top to bottom. Body and Footers take a page's first line as the
// header and its last as the footer.
std::vector<std::vector<std::string>> PdfPages(const std::filesystem::path& pdf) { return pdf_text::Pages(pdf); }

// rfind from position 0 can only match at the start, so this is a prefix test. An empty start
// always matches.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

class ReportPagesTest : public KestavoDatabaseTest {
protected:
    // Days of 3 to 60 stops, one with a note long enough to wrap in its column.
    void SetUp() override {
        // A failed ASSERT in the base SetUp returns only from that function, so the fatal-failure
        // check stops these inserts from running on a broken database.
        KestavoDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        // The header test later renames this trip with a long name.
        ASSERT_TRUE(Exec("insert into Trips( id, name ) values( 1, 'Long walk' )"));
        int stop = 0;
        // Twelve days of trip 1; day ids equal day numbers, so "Day N" headings run from 1 to 12.
        for (int day = 1; day <= 12; ++day) {
            ASSERT_TRUE(Exec("insert into TripDays( id, trip, day_num ) values( " + std::to_string(day) + ", 1, " +
                             std::to_string(day) + " )"));
            // Day 2 gets 60 stops, enough to fill more than a page. The others get 3 + (day * 7) %
            // 11, which is between 3 and 13: day 1 gives 3 + 7 = 10, day 3 gives 3 + 21 % 11 = 13.
            const int stops = day == 2 ? 60 : 3 + (day * 7) % 11;
            // Stop ids count up across all days, so day 1 holds ids 1 to 10. The food stop cycles
            // through 1 to 8 by position. The note tests rely on id 2 being day 1's second row.
            for (int s = 0; s < stops; ++s)
                ASSERT_TRUE(Exec("insert into DayFoodStops( id, trip_day, food_stop ) values( " + std::to_string(++stop) +
                                 ", " + std::to_string(day) + ", " + std::to_string(1 + s % 8) + " )"));
        }
        // Writes the default report now; Run rewrites the file before each print.
        file = Folder().File("days.rpt");
        std::ofstream(file) << DaysReport;
    }

    ReportPreview* Run(const std::string& reportText = DaysReport) {
        // The file is truncated so a shorter report text leaves nothing of a longer one behind.
        std::ofstream(file, std::ios::trunc) << reportText;
        control.SetReportFileName(file.string());
        // Gives the "Trip id" parameter the value 1, the only trip inserted.
        control.SetParameterField(0, "Trip id; 1; TRUE");
        EXPECT_EQ(control.PrintReport(), 0) << control.GetLastErrorString();
        // The newest preview the control opened, or null when the print opened none. Tests assert
        // non-null before using it.
        return control.Previews().empty() ? nullptr : control.Previews().back();
    }

    std::vector<std::vector<std::string>> SavedPages(ReportPreview* preview) {
        // Every call overwrites the same days.pdf, so a test reads the pages before saving again.
        const std::filesystem::path pdf = Folder().File("days.pdf");
        EXPECT_TRUE(preview->Document().SaveAsPdf(pdf.string()));
        return PdfPages(pdf);
    }

    std::filesystem::path file;
    // Constructed with the string as it stands; each test gets its own control through the
    // fixture.
    WReportControl control{"WinStart::transaction_KVO"};
};

// The body of a page: what lies between the header line and the footer line.
std::vector<std::string> Body(const std::vector<std::string>& page) {
    // With fewer than two lines there is no header and footer pair to strip, so the body is empty.
    // On the first page the body starts with the report's title.
    if (page.size() < 2) return {};
    return {page.begin() + 1, page.end() - 1};
}

TEST_F(ReportPagesTest, APageThatStartsInsideADayRepeatsItsHeadingContinued) {
    ReportPreview* preview = Run();
    ASSERT_NE(preview, nullptr);
    const auto pages = SavedPages(preview);
    ASSERT_GT(pages.size(), 2u);
    std::string openDay;
    int continued = 0;
    // openDay carries the last plain day heading across pages, so each page is checked against the
    // day left open on the page before.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::vector<std::string> body = Body(pages[p]);
        ASSERT_FALSE(body.empty()) << "page " << p + 1;
        std::size_t first = 0;
        // The first page starts with the title, so column titles and a continued heading are
        // expected only from the second page on.
        if (p > 0) {
            EXPECT_EQ(body[0], "Stop Amount Note") << "page " << p + 1;   // the column titles again
            first = 1;
            ASSERT_LT(first, body.size());
            // Never a stop under no heading: the day goes on, or a new one starts.
            EXPECT_TRUE(body[first] == openDay + " (continued)" || StartsWith(body[first], "Day "))
                << "page " << p + 1 << " starts with " << body[first] << " inside " << openDay;
            // Counts pages that go on with the open day rather than starting a new one.
            continued += body[first] == openDay + " (continued)";
        }
        // A heading that already carries "(continued)" must not replace openDay, or the next page
        // would expect "Day 2 (continued) (continued)".
        for (const std::string& line : body)
            if (StartsWith(line, "Day ") && line.find("(continued)") == std::string::npos) openDay = line;
    }
    EXPECT_GE(continued, 1);   // day 2 alone fills more than a page
    // The footer's total must match the saved page count, e.g. "Page 5 of 5" when there are five
    // pages.
    EXPECT_EQ(pages.back().back(), "Page " + std::to_string(pages.size()) + " of " + std::to_string(pages.size()));
}

TEST_F(ReportPagesTest, AHeadingNeverEndsAPage) {
    ReportPreview* preview = Run();
    ASSERT_NE(preview, nullptr);
    for (const auto& page : SavedPages(preview)) {
        const std::vector<std::string> body = Body(page);
        ASSERT_FALSE(body.empty());
        // A "Day " line last on a body would be a heading with none of its stops under it.
        EXPECT_FALSE(StartsWith(body.back(), "Day ")) << body.back();
    }
}

TEST_F(ReportPagesTest, ThePdfTextHasNoLigatures) {
    ASSERT_TRUE(Exec("update DayFoodStops set food_stop = 1 where id = 1"));
    ReportPreview* preview = Run();
    ASSERT_NE(preview, nullptr);
    const auto pages = SavedPages(preview);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0][1], "Coffee, fl oz, office and fluffy waffles");
    for (const auto& page : pages)
        for (const std::string& line : page)
            for (const char* ligature : {"\xef\xac\x80", "\xef\xac\x81", "\xef\xac\x82", "\xef\xac\x83", "\xef\xac\x84"})
                EXPECT_EQ(line.find(ligature), std::string::npos) << line;
}

TEST_F(ReportPagesTest, ALongCellWrapsAndGrowsItsRow) {
    const std::string note = "keep the stove and both fuel bottles dry under the fly sheet before the rain sets in";
    std::string report = DaysReport;
    // The case expression sits inside the subquery's select *, so id is the stop's id. Only stop 2
    // gets the note.
    report.replace(report.find("'' as note"), 10, "case when id = 2 then '" + note + "' else '' end as note");
    ReportPreview* preview = Run(report);
    ASSERT_NE(preview, nullptr);
    const auto pages = SavedPages(preview);
    ASSERT_FALSE(pages.empty());
    // The note runs over several lines of its column beside its stop ("Morning break 2", amount
    // 1), all its words shown, and the next stop's row comes after its last line.
    const std::vector<std::string>& lines = pages[0];
    // Stop 2's name and its amount, 2 * 0.5 = 1, then the first words of the note.
    const std::string row = "Morning break 2 1 ";
    std::size_t at = 0;
    while (at < lines.size() && !StartsWith(lines[at], row)) ++at;
    ASSERT_LT(at, lines.size()) << ::testing::PrintToString(lines);
    std::string shown = lines[at].substr(row.size());
    std::size_t next = at + 1;
    // Every line up to stop 3's row (amount 3 * 0.5 = 1.5) is taken as part of the wrapped note,
    // joined with single spaces as pdftotext would split them.
    for (; next < lines.size() && !StartsWith(lines[next], "Morning rest stop 3 1.5"); ++next) shown += " " + lines[next];
    EXPECT_EQ(shown, note) << ::testing::PrintToString(lines);
    EXPECT_GT(next, at + 1);   // more than one line
    EXPECT_LT(next, lines.size());
    // The document's plain text must hold the note unbroken, apart from how it is wrapped on the
    // page.
    EXPECT_NE(preview->Document().PlainText().find(note), std::string::npos);
}

TEST_F(ReportPagesTest, ThePreviewDrawsOnlyThePagesInViewAndEscClosesIt) {
    // A QPointer turns null once the preview is deleted, which is how the Escape check sees the
    // window close.
    QPointer<ReportPreview> preview = Run();
    ASSERT_NE(preview, nullptr);
    preview->resize(600, 500);
    const int pages = preview->PageCount();
    ASSERT_GT(pages, 3);
    while (preview->PagesDrawn() == 0) QApplication::processEvents();
    const int drawn = preview->PagesDrawn();
    EXPECT_LE(drawn, 2);   // the first page, and maybe the top of the second

    // Jumping to the last page must draw pages that were not drawn before, so the drawn count
    // grows.
    preview->ShowPage(pages - 1);
    QApplication::processEvents();
    EXPECT_EQ(preview->CurrentPage(), pages - 1);
    EXPECT_GT(preview->PagesDrawn(), drawn);

    // Escape goes to the widget that has focus, or to the preview itself when none does.
    QWidget* focus = preview->focusWidget() ? preview->focusWidget() : preview.data();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &escape);
    // A widget closed with deleteLater goes away only when deferred deletes are delivered; without
    // this the QPointer would still be set.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
    // Closing must also take the preview out of the control's list.
    EXPECT_TRUE(control.Previews().empty());
}

// The note of the second stop (day 1, "Morning break 2") in place of the empty one.
std::string WithNote(const std::string& noteSql, std::string report = DaysReport) {
    // The expression is pasted in as SQL, so a caller passing text must quote it. The replacement
    // works on the same ten characters as the wrapping test.
    report.replace(report.find("'' as note"), 10, "case when id = 2 then " + noteSql + " else '' end as note");
    return report;
}

// The layout's units are tenths of a point; the PDF's words are placed in points.
double Points(double units) { return units * 72.0 / ReportLayout::kUnitsPerInch; }

TEST_F(ReportPagesTest, ARowTallerThanTheRoomLeftGoesOnOverTheNextPagesWithEveryWordOnceAndNoneBelowTheBody) {
    std::string words;
    // Words "w1" to "w3000" separated by single spaces, each distinct, so lost or repeated words
    // show up by number.
    for (int n = 1; n <= 3000; ++n) words += (n > 1 ? " w" : "w") + std::to_string(n);
    ReportPreview* preview = Run(WithNote("'" + words + "'"));
    ASSERT_NE(preview, nullptr);
    const std::filesystem::path pdf = Folder().File("days.pdf");
    ASSERT_TRUE(preview->Document().SaveAsPdf(pdf.string()));
    const ReportLayout& layout = preview->Document().Layout();
    // BodyRect is measured from the printable area's top, as PreviewPage draws the page translated
    // to it. Adding the printable top gives page coordinates that can be compared with poppler's
    // word boxes.
    const double bodyTop = Points(layout.PrintableRect().top() + layout.BodyRect().top());
    const double bodyBottom = Points(layout.PrintableRect().top() + layout.BodyRect().bottom());

    std::map<int, int> seen;
    std::set<int> notePages;
    const std::regex numbered("w([0-9]+)");
    std::smatch m;
    for (const pdf_text::Word& word : pdf_text::Words(pdf)) {
        // regex_match needs the whole word to match, so a word glued to a neighbour ("w12w13") is
        // not counted.
        if (std::regex_match(word.text, m, numbered)) {
            ++seen[std::stoi(m[1])];
            notePages.insert(word.page);
            // Half a point of slack allows for rounding between the layout's units and the PDF's
            // points.
            EXPECT_GE(word.yMin, bodyTop - 0.5) << word.text << " on page " << word.page + 1;
        }
        // Below the body only the footer: "Page N of M".
        if (word.yMax > bodyBottom + 0.5)
            EXPECT_TRUE(word.text == "Page" || word.text == "of" || std::regex_match(word.text, std::regex("[0-9]+")))
                << word.text << " on page " << word.page + 1;
    }
    ASSERT_EQ(seen.size(), 3000u);
    // Every word appears exactly once; a word repeated on both sides of a page break would count
    // 2.
    for (const auto& [n, count] : seen) EXPECT_EQ(count, 1) << "w" << n;
    EXPECT_GE(notePages.size(), 3u);   // it runs over at least two page breaks

    // Each page it goes on to repeats the column titles and its day, continued.
    const auto pages = PdfPages(pdf);
    ASSERT_GT(pages.size(), 2u);
    // The note starts on the first page, so the second and third pages are the ones it goes on to.
    for (std::size_t p = 1; p < 3; ++p) {
        const std::vector<std::string> body = Body(pages[p]);
        ASSERT_GE(body.size(), 2u);
        EXPECT_EQ(body[0], "Stop Amount Note");
        EXPECT_EQ(body[1], "Day 1 (continued)");
    }
}

TEST_F(ReportPagesTest, ACellKeepsItsLineBreaksLfCrLfCrAndBlankLines) {
    // The note has a LF, then a CRLF that counts as one break, then a lone CR, then two LFs that
    // leave an empty fifth line before "Sixth line".
    const std::string note = "'First line' || char(10) || 'Second line' || char(13) || char(10) || 'Third line' ||"
                             " char(13) || 'Fourth line' || char(10) || char(10) || 'Sixth line'";
    ReportPreview* preview = Run(WithNote(note));
    ASSERT_NE(preview, nullptr);
    const std::filesystem::path pdf = Folder().File("days.pdf");
    ASSERT_TRUE(preview->Document().SaveAsPdf(pdf.string()));
    const std::vector<std::string> lines = PdfPages(pdf).at(0);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "Morning break 2 1 First line") ++at;
    // The row's line and the four lines after it must exist. The blank line gives pdftotext no
    // text line, so only four follow.
    ASSERT_LT(at + 5, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at + 1, lines.begin() + at + 5),
              (std::vector<std::string>{"Second line", "Third line", "Fourth line", "Sixth line"}));
    EXPECT_TRUE(StartsWith(lines[at + 5], "Morning rest stop 3 1.5")) << lines[at + 5];

    // The empty fifth line keeps its room.
    std::map<std::string, double> top;
    for (const pdf_text::Word& word : pdf_text::Words(pdf))
        if (word.page == 0 && (word.text == "Third" || word.text == "Fourth" || word.text == "Sixth")) top[word.text] = word.yMin;
    ASSERT_EQ(top.size(), 3u);
    const double line = top["Fourth"] - top["Third"];
    EXPECT_GT(line, 0);
    // The empty line keeps its height, so Sixth sits two line steps below Fourth. If Fourth is 12
    // pt below Third, Sixth must be 24 pt below Fourth, within 1.2 pt.
    EXPECT_NEAR(top["Sixth"] - top["Fourth"], 2 * line, 0.1 * line);
}

TEST_F(ReportPagesTest, AWordWiderThanItsColumnIsCutBetweenGraphemesNeverInsideOne) {
    // An e and a combining acute accent: one grapheme of two characters.
    std::string word;
    // 1200 pairs with no space make one word far wider than the note column, so it must be cut
    // several times.
    for (int n = 0; n < 1200; ++n) word += "e\xcc\x81";
    ReportPreview* preview = Run(WithNote("'" + word + "'"));
    ASSERT_NE(preview, nullptr);
    const std::filesystem::path pdf = Folder().File("days.pdf");
    ASSERT_TRUE(preview->Document().SaveAsPdf(pdf.string()));
    const std::vector<std::string> lines = PdfPages(pdf).at(0);
    const std::string row = "Morning break 2 1 ";
    std::size_t at = 0;
    while (at < lines.size() && !StartsWith(lines[at], row)) ++at;
    ASSERT_LT(at, lines.size()) << ::testing::PrintToString(lines);
    std::vector<std::string> pieces{lines[at].substr(row.size())};
    for (std::size_t next = at + 1; next < lines.size() && !StartsWith(lines[next], "Morning rest stop 3"); ++next)
        pieces.push_back(lines[next]);
    EXPECT_GT(pieces.size(), 2u);
    std::string shown;
    for (const std::string& piece : pieces) {
        // A line that begins with the combining accent's bytes would mean a cut between the e and
        // its accent.
        EXPECT_FALSE(StartsWith(piece, "\xcc\x81")) << "a line starts with a lone accent";
        shown += piece;
    }
    // The shaped grapheme reads back as the composed letter.
    const auto composed = [](const std::string& text) {
        // NFC composes e plus a combining acute into one character, so both sides compare the same
        // whichever form poppler reads back.
        return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
    };
    EXPECT_EQ(composed(shown), composed(word));
}

TEST_F(ReportPagesTest, APageHeaderTooLongForItsRoomIsCutWithDotsAndOverlapsNoOtherText) {
    std::string name = "Long walk";
    while (name.size() < 130) name += " along the ridge";
    name.resize(130);
    ASSERT_TRUE(Exec("update Trips set name = '" + name + "' where id = 1"));
    std::string report = DaysReport;
    const std::string oldHeader = "pageheader left \"Days of the trip\"";
    // The header becomes three texts: the long trip name on the left, from a second dataset, and
    // two short texts in the centre and on the right.
    report.replace(report.find(oldHeader), oldHeader.size(),
                   "dataset trip\n  select name from Trips where id = {Trip id}\nend\n"
                   "pageheader left \"{trip.name}\"\npageheader center \"Days of the trip\"\n"
                   "pageheader right \"Printed by Kestavo 3.02\"");
    ReportPreview* preview = Run(report);
    ASSERT_NE(preview, nullptr);
    const ReportLayout& layout = preview->Document().Layout();
    const ReportLayout::PageBandTexts header = layout.HeaderTexts(0);
    ASSERT_TRUE(header.texts[0].endsWith(QStringLiteral("..."))) << header.texts[0].toStdString();
    // Without its three dots, the cut text must be a start of the full name.
    EXPECT_TRUE(QString::fromStdString(name).startsWith(header.texts[0].chopped(3)));
    EXPECT_EQ(header.texts[1], QStringLiteral("Days of the trip"));
    EXPECT_EQ(header.texts[2], QStringLiteral("Printed by Kestavo 3.02"));
    // Each box lies within the printable width, and no two of the three boxes overlap.
    for (std::size_t a = 0; a < 3; ++a) {
        EXPECT_GE(header.boxes[a].left(), 0);
        EXPECT_LE(header.boxes[a].right(), layout.PrintableRect().width());
        for (std::size_t b = a + 1; b < 3; ++b) EXPECT_FALSE(header.boxes[a].intersects(header.boxes[b])) << a << " " << b;
    }

    // On paper: no two words of the header line touch, and none goes past the right margin.
    const std::filesystem::path pdf = Folder().File("days.pdf");
    ASSERT_TRUE(preview->Document().SaveAsPdf(pdf.string()));
    // Page-1 words that end above the body's top are the header line.
    const double bodyTop = Points(layout.PrintableRect().top() + layout.BodyRect().top());
    const double right = Points(layout.PrintableRect().right());
    std::vector<pdf_text::Word> line;
    for (const pdf_text::Word& word : pdf_text::Words(pdf))
        if (word.page == 0 && word.yMax < bodyTop) line.push_back(word);
    // More than eight words, so the long name really reached the page and was not dropped whole.
    ASSERT_GT(line.size(), 8u);
    for (std::size_t a = 0; a < line.size(); ++a) {
        EXPECT_LE(line[a].xMax, right + 0.5) << line[a].text;
        for (std::size_t b = a + 1; b < line.size(); ++b)
            EXPECT_TRUE(line[a].xMax <= line[b].xMin || line[b].xMax <= line[a].xMin)
                << line[a].text << " and " << line[b].text << " overlap";
    }
}

TEST(ContinuedHeading, FollowsTheHeadingsDirection) {
    // A left-to-right heading simply gets " (continued)" appended.
    EXPECT_EQ(ReportLayout::ContinuedHeading(QStringLiteral("Day 2")), QStringLiteral("Day 2 (continued)"));
    // Right to left, "(continued)" stands wholly left of the heading's number, at its end.
    const QString heading = QStringLiteral("\u05d9\u05d5\u05dd 2");
    const QString text = ReportLayout::ContinuedHeading(heading);
    QTextLayout layout(text, QGuiApplication::font());
    QTextOption option;
    // The line is laid out right to left, as the paragraph of a right-to-left heading would be.
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width this large keeps the whole text on one line, so all the cursor positions share one
    // line.
    line.setLineWidth(10000);
    layout.endLayout();
    const qsizetype open = text.indexOf(QLatin1Char('(')), close = text.indexOf(QLatin1Char(')'));
    const qsizetype digit = text.indexOf(QLatin1Char('2'));
    // The smaller x of the digit's two cursor edges is its left edge, whichever way the run goes.
    const qreal digitLeft = std::min(line.cursorToX(digit), line.cursorToX(digit + 1));
    EXPECT_LT(std::max(line.cursorToX(open), line.cursorToX(close)), digitLeft) << text.toStdString();
    // In a right-to-left line, cursor 0 is the right end, so the digit lies left of where the
    // heading starts.
    EXPECT_LT(digitLeft, line.cursorToX(0));
}

// A sheet smaller than the preview's paper, so the same report needs more pages on it.
const QPageLayout A5Landscape(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                              QPageLayout::Millimeter);

// A printer that writes a PDF on A5 landscape, printing the pages from .. to.
std::unique_ptr<QPrinter> A5Printer(const std::filesystem::path& pdf, int from, int to) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    EXPECT_TRUE(printer->setPageLayout(A5Landscape));
    // From and to count from 1, as the footers do; the tests pass printed page numbers.
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(from, to);
    return printer;
}

// The "Page N of M" of each printed page.
std::vector<std::string> Footers(const std::filesystem::path& pdf) {
    std::vector<std::string> footers;
    // A page with no text gives an empty footer, so the list keeps one entry per page.
    for (const auto& page : PdfPages(pdf)) footers.push_back(page.empty() ? "" : page.back());
    return footers;
}

std::vector<std::string> FootersOf(const std::vector<int>& pages, int of) {
    std::vector<std::string> footers;
    // The total is the printer's page count, since the footer is laid out for the printer's paper.
    for (int page : pages) footers.push_back("Page " + std::to_string(page) + " of " + std::to_string(of));
    return footers;
}

TEST_F(ReportPagesTest, AFilePrinterPrintsItsOwnPaperPageRangeAndCopies) {
    ReportPreview* preview = Run();
    ASSERT_NE(preview, nullptr);
    // A page count from a layout made for A5 landscape, not the preview's paper.
    const int pages = preview->Document().Layout(A5Landscape).PageCount();
    EXPECT_GT(pages, preview->PageCount());   // a smaller sheet takes more of them
    ASSERT_GE(pages, 3);
    struct Print {
        int copies;
        std::vector<int> footers;
    };
    // Pages 2 and 3, once and then as two collated copies, which should give 2, 3, 2, 3.
    for (const Print& print : {Print{1, {2, 3}}, Print{2, {2, 3, 2, 3}}}) {
        const std::filesystem::path pdf = Folder().File("printed" + std::to_string(print.copies) + ".pdf");
        std::unique_ptr<QPrinter> printer = A5Printer(pdf, 2, 3);
        printer->setCopyCount(print.copies);
        printer->setCollateCopies(true);
        ASSERT_EQ(preview->PrintTo(*printer), ReportPreview::PrintResult::Printed);
        pdf_text::Sheet sheet;
        EXPECT_EQ(pdf_text::PageCount(pdf, &sheet), static_cast<int>(print.footers.size()));
        // A5 is 210 by 148 mm; turned landscape that is about 595.28 by 419.53 points.
        EXPECT_NEAR(sheet.width, 595.28, 0.5);    // A5, landscape
        EXPECT_NEAR(sheet.height, 419.53, 0.5);
        EXPECT_EQ(Footers(pdf), FootersOf(print.footers, pages));
    }
}

TEST_F(ReportPagesTest, APrintRangeNamesThePagesOfThePrintersPaperPastThePreviewsAndReversePrintsThemLastFirst) {
    ReportPreview* preview = Run();
    ASSERT_NE(preview, nullptr);
    const int onScreen = preview->PageCount();
    const int pages = preview->Document().Layout(A5Landscape).PageCount();
    ASSERT_GT(pages, onScreen + 1);
    struct Print {
        const char* name;
        int from, to;
        bool reverse;
        std::vector<int> footers;
    };
    std::vector<int> pastThePreview;
    for (int page = onScreen + 1; page <= pages; ++page) pastThePreview.push_back(page);
    // A range only the A5 layout has, a range running past the last page that prints up to the
    // last, and pages 2 to 4 printed last first.
    for (const Print& print : {Print{"past the preview pages", onScreen + 1, pages, false, pastThePreview},
                               Print{"to beyond the last page", pages - 1, pages + 50, false, {pages - 1, pages}},
                               Print{"reversed", 2, 4, true, {4, 3, 2}}}) {
        const std::filesystem::path pdf = Folder().File(std::string(print.name) + ".pdf");
        std::unique_ptr<QPrinter> printer = A5Printer(pdf, print.from, print.to);
        if (print.reverse) printer->setPageOrder(QPrinter::LastPageFirst);
        ASSERT_EQ(preview->PrintTo(*printer), ReportPreview::PrintResult::Printed) << print.name;
        EXPECT_EQ(Footers(pdf), FootersOf(print.footers, pages)) << print.name;
    }

    // Pages typed as a list print those pages only.
    const std::filesystem::path listed = Folder().File("listed.pdf");
    // From and to are 1, but the page ranges set next must be what prints: pages 2 and the last.
    std::unique_ptr<QPrinter> typed = A5Printer(listed, 1, 1);
    typed->setPageRanges(QPageRanges::fromString(QStringLiteral("2,%1").arg(pages)));
    ASSERT_EQ(preview->PrintTo(*typed), ReportPreview::PrintResult::Printed);
    EXPECT_EQ(Footers(listed), FootersOf({2, pages}, pages));

    // A range wholly past the end prints nothing and says so.
    const std::filesystem::path none = Folder().File("none.pdf");
    // Every page in this range is past the end, so nothing prints and no file is written.
    std::unique_ptr<QPrinter> printer = A5Printer(none, pages + 1, pages + 3);
    EXPECT_EQ(preview->PrintTo(*printer), ReportPreview::PrintResult::NothingInRange);
    EXPECT_FALSE(std::filesystem::exists(none));
}

// The page on the screen at "whole page": as tall as the view leaves room for, or as wide.
void ExpectWholePageFits(ReportPreview& preview, const char* when) {
    // The room is measured on the scroll area's viewport, not on the window.
    const QSize view = preview.findChild<QScrollArea*>()->viewport()->size();
    const QSizeF page = preview.DrawnPageSize();
    const double room = 2 * 12;   // the margins around a page
    EXPECT_LE(page.height(), view.height() - room + 1) << when;
    EXPECT_LE(page.width(), view.width() - room + 1) << when;
    // At whole page, the page fills the view to within a pixel in one dimension and fits within it
    // in the other.
    EXPECT_TRUE(std::abs(page.height() - (view.height() - room)) <= 1 || std::abs(page.width() - (view.width() - room)) <= 1)
        << when << ": page " << page.width() << " x " << page.height() << " in " << view.width() << " x " << view.height();
}

TEST_F(ReportPagesTest, TheWholePageFillsThePreviewAtFirstShowAndAfterAResize) {
    // The window's place and size are set on the control before the print opens the preview.
    control.SetWindowLeft(25);
    control.SetWindowTop(25);
    control.SetWindowWidth(845);
    control.SetWindowHeight(1030);
    QPointer<ReportPreview> preview = Run();
    ASSERT_NE(preview, nullptr);
    while (preview->PagesDrawn() == 0) QApplication::processEvents();
    // Zoom 0 is the whole-page setting the preview starts with.
    EXPECT_EQ(preview->Zoom(), 0);
    EXPECT_GT(preview->DrawnPageSize().height(), 800);
    ExpectWholePageFits(*preview, "at first show");
    preview->resize(1200, 600);
    QApplication::processEvents();
    ExpectWholePageFits(*preview, "after a resize");
    // After the window gets wider but shorter, the page shrinks to fit the new height.
    EXPECT_LT(preview->DrawnPageSize().height(), 600);
}

TEST_F(ReportPagesTest, EndAndHomeGoToTheLastAndTheFirstPage) {
    QPointer<ReportPreview> preview = Run();
    ASSERT_NE(preview, nullptr);
    preview->resize(600, 500);
    const int pages = preview->PageCount();
    ASSERT_GT(pages, 3);
    while (preview->PagesDrawn() == 0) QApplication::processEvents();
    QWidget* focus = preview->focusWidget() ? preview->focusWidget() : preview.data();
    // End must reach the last page, and then Home must come back to the first.
    for (auto [key, page] : {std::pair{Qt::Key_End, pages - 1}, std::pair{Qt::Key_Home, 0}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        QApplication::processEvents();
        EXPECT_EQ(preview->CurrentPage(), page);
    }
}

}  // namespace
