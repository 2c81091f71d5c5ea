// The report control on a real database: a run opens a preview of real text, a failed run
// answers its code and a text that says why, the PDF holds text.

#include "platform/report/WReportControl.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QPrinter>
#include <fstream>

#include "platform/forms/WPrompter.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/WholePdfFile.h"
#include "tests/support/FileRefusals.h"
#include "tests/support/FileText.h"
#include "tests/support/TestDataSource.h"

namespace {

// Runs WReportControl end to end against a test database. The fixture adds trip rows and writes
// TripReport to a file; Hand sets the file name, window placement and "name; value; TRUE"
// parameter strings; PrintReport then runs the report. A run answers 0 and opens a ReportPreview,
// or answers an error code with a reason in GetLastErrorString and opens no window. Later tests
// save and print the preview to PDF, including onto a full disk, where the file already at the
// chosen name must stay as it was. A static hook can take the place of a run.
const char* const TripReport =
    "report \"Trip list\"\n"
    "parameter \"Trip id\" integer\n"
    "parameter version text\n"
    "parameter unit_type integer default 0\n"
    "dataset trip\n"
    "  select name, location from Trips where id = {Trip id}\n"
    "end\n"
    "dataset days\n"
    "  select d.day_num, 'Day ' || d.day_num as label, s.id as stop, fs.name as stop_name, s.id * 1.125 as amount\n"
    "    from TripDays d left join DayFoodStops s on s.trip_day = d.id left join FoodStops fs on fs.id = s.food_stop\n"
    "   where d.trip = {Trip id} order by d.day_num, fs.seq\n"
    "end\n"
    "pageheader left \"{trip.name}\"\n"
    "pageheader right \"Kestavo {version}\"\n"
    "pagefooter center \"Page {page} of {pages}\"\n"
    "title \"Plan of {trip.name}\"\n"
    "text \"Location: {trip.location}\"\n"
    "table days\n"
    "  group day_num \"{label}\"\n"
    "  column Stop stop_name width 60\n"
    "  column Amount amount right number 0.## up\n"
    "  when stop\n"
    "end\n";

class ReportControlTest : public KestavoDatabaseTest {
protected:
    // Gives the trip report a trip with two days, where day 1 has two food stops and day 2 has
    // none.
    void SetUp() override {
        KestavoDatabaseTest::SetUp();
        // If the base setup has failed fatally, the inserts below are skipped.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exec("insert into Trips( id, name, location ) values( 1, 'Ridge walk', 'North' )"));
        ASSERT_TRUE(Exec("insert into TripDays( id, trip, day_num ) values( 1, 1, 1 ), ( 2, 1, 2 )"));
        // Only day 1 gets stops, so the left joins in the days dataset still yield a row for day 2
        // with a null stop. The amounts are s.id * 1.125, i.e. 1.125 and 2.25.
        ASSERT_TRUE(Exec("insert into DayFoodStops( id, trip_day, food_stop ) values( 1, 1, 7 ), ( 2, 1, 1 )"));
        file = Folder().File("trip.rpt");
        WriteFile(file, TripReport);
    }

    // A parameter's position in the list becomes its field index, starting from 0.
    void Hand(WReportControl& control, const std::string& path, const std::vector<std::string>& parameters) {
        control.SetReportFileName(path);
        control.SetWindowLeft(20);
        control.SetWindowTop(25);
        control.SetWindowWidth(600);
        control.SetWindowHeight(500);
        for (std::size_t i = 0; i < parameters.size(); ++i) control.SetParameterField(static_cast<int>(i), parameters[i]);
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        // Binary mode writes the text's bytes unchanged, with no newline translation.
        std::ofstream(path, std::ios::binary) << text;
    }

    // The trip report run and printed to a PDF file through a printer, as the print dialog would.
    ReportPreview::PrintResult PrintToPdfFile(const std::filesystem::path& out) {
        // unit_type is left out because the report gives it a default of 0.
        Hand(control, file.string(), {"Trip id; 1; TRUE", "version; 3.02; TRUE"});
        // A failed run opens no preview, so Failed is returned before Previews() is touched.
        if (control.PrintReport() != 0) return ReportPreview::PrintResult::Failed;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(out.string()));
        return control.Previews().front()->PrintTo(printer);
    }

    std::filesystem::path file;
    // The control is built with the name of a connection; WithoutAConnectionARunFails shows that a
    // name with nothing registered makes the run answer ReportNoDatabase.
    WReportControl control{"WinStart::transaction_KVO"};
};

TEST_F(ReportControlTest, ARunShowsItsPagesInANewWindowAtThePlacementGiven) {
    Hand(control, file.string(), {"Trip id; 1; TRUE", "version; 3.02; TRUE", "unit_type; 0; TRUE"});
    ASSERT_EQ(control.PrintReport(), 0) << control.GetLastErrorString();
    ASSERT_EQ(control.Previews().size(), 1u);
    ReportPreview* preview = control.Previews().front();
    EXPECT_TRUE(preview->isVisible());
    // The window takes exactly the left, top, width and height handed over.
    EXPECT_EQ(preview->geometry(), QRect(20, 25, 600, 500));
    // The window title is the report's name from its "report" line.
    EXPECT_EQ(preview->windowTitle(), "Trip list");
    const std::string text = preview->Document().PlainText();
    EXPECT_NE(text.find("Plan of Ridge walk"), std::string::npos) << text;
    EXPECT_NE(text.find("Location: North"), std::string::npos) << text;
    EXPECT_NE(text.find("Day 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Day 2"), std::string::npos) << text;   // a day without stops keeps its heading
    EXPECT_NE(text.find("Breakfast"), std::string::npos) << text;
    EXPECT_NE(text.find("2.25"), std::string::npos) << text;    // 2 x 1.125 rounded up: 2.25
    EXPECT_NE(text.find("1.13"), std::string::npos) << text;    // 1.125 rounded up at the last digit
    // Stops come in the order the dataset's "order by ... fs.seq" gives them.
    EXPECT_LT(text.find("Breakfast"), text.find("Dinner")) << text;

    // Every run opens a window of its own.
    ASSERT_EQ(control.PrintReport(), 0);
    // The first window stays open beside the second.
    EXPECT_EQ(control.Previews().size(), 2u);
}

TEST_F(ReportControlTest, TheZoomAfterARunReachesItsWindow) {
    Hand(control, file.string(), {"Trip id; 1; TRUE", "version; 3.02; TRUE"});
    // Setting action 1 starts a run just as PrintReport does, which is why LastRequest records
    // byAction.
    control.SetAction(1);
    EXPECT_EQ(control.GetLastErrorNumber(), 0) << control.GetLastErrorString();
    // A zoom given after a run reaches the preview that run already opened.
    control.Zoom(150);
    ASSERT_EQ(control.Previews().size(), 1u);
    EXPECT_EQ(control.Previews().front()->Zoom(), 150);
    EXPECT_TRUE(control.LastRequest().byAction);
    EXPECT_EQ(control.LastRequest().zoom, 150);
}

struct FailureCase {
    std::string name;
    std::string fileText;      // empty: no file at all; "<dir>": a folder in its place
    std::vector<std::string> parameters;
    // One of the control's Report error codes, expected both from PrintReport and from
    // GetLastErrorNumber.
    int code;
    std::string textPart;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

const FailureCase Failures[] = {
    {"MissingFile", "", {"Trip id; 1; TRUE"}, ReportFileMissing, "cannot be found"},
    {"UnreadableFile", "<dir>", {"Trip id; 1; TRUE"}, ReportFileMissing, "cannot be read"},
    {"MalformedLine", "report R\nparameter \"Trip id\" integer\ntitel x\n", {"Trip id; 1; TRUE"}, ReportFileMalformed,
     "line 3: unknown statement \"titel\""},
    {"DatasetSqlFails", "report R\nparameter \"Trip id\" integer\ndataset d\nselect nope from Trips where id = {Trip id}\nend\ntitle T\n",
     {"Trip id; 1; TRUE"}, ReportDatasetFailed, "no such column: nope"},
    {"ParameterWithoutValue", TripReport, {"Trip id; ; TRUE", "version; 3.02; TRUE"}, ReportParameterMissing,
     "'Trip id' has no value"},
    {"ParameterNotHandedOver", TripReport, {"version; 3.02; TRUE"}, ReportParameterMissing, "'Trip id' has no value"},
    {"ParameterNotANumber", TripReport, {"Trip id; one; TRUE", "version; 3.02; TRUE"}, ReportParameterMissing,
     "needs a whole number"},
    {"ParameterTextWithoutSemicolon", TripReport, {"Trip id 1 TRUE", "version; 3.02; TRUE"}, ReportParameterMissing,
     "not of the form"},
    {"LayoutNamesAMissingColumn", "report R\ndataset d\nselect 1 a\nend\ntable d\ncolumn A b\nend\n", {},
     ReportLayoutFailed, "line 6: the dataset \"d\" has no column \"b\""},
};

// Uses the full fixture, so the database rows and trip.rpt exist, while each case writes its own
// failing.rpt.
class ReportControlFailureTest : public ReportControlTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportControlFailureTest, AnswersItsCodeAndSaysWhy) {
    const FailureCase& c = GetParam();
    const std::filesystem::path path = Folder().File("failing.rpt");
    // A folder at the path makes it exist but not readable as a file; an empty fileText leaves no
    // file at all.
    if (c.fileText == "<dir>") std::filesystem::create_directory(path);
    else if (!c.fileText.empty()) WriteFile(path, c.fileText);
    Hand(control, path.string(), c.parameters);
    EXPECT_EQ(control.PrintReport(), c.code);
    EXPECT_EQ(control.GetLastErrorNumber(), c.code);
    EXPECT_NE(control.GetLastErrorString().find(c.textPart), std::string::npos) << control.GetLastErrorString();
    // A failed run opens no window.
    EXPECT_TRUE(control.Previews().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, ReportControlFailureTest, ::testing::ValuesIn(Failures),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReportControlTest, WithoutAConnectionARunFails) {
    WReportControl unconnected("nothing registered");
    // Uses the fixture's good report file, so the missing connection is the only fault.
    Hand(unconnected, file.string(), {"Trip id; 1; TRUE", "version; 3.02; TRUE"});
    EXPECT_EQ(unconnected.PrintReport(), ReportNoDatabase);
}

// Qt compresses the page streams: what a PDF shows is found after inflating them.
std::string InflatedStreams(const std::string& pdf) {
    std::string out;
    std::size_t at = 0;
    // Every match of "stream" is tried; a match not followed by a line ending, such as one inside
    // other text, is skipped.
    while ((at = pdf.find("stream", at)) != std::string::npos) {
        std::size_t start = at + 6;
        if (pdf.compare(start, 2, "\r\n") == 0) start += 2;
        else if (pdf[start] == '\n') start += 1;
        else { at = start; continue; }
        const std::size_t end = pdf.find("endstream", start);
        if (end == std::string::npos) break;
        // Each stream gets 1 << 22 = 4,194,304 bytes of output room; a stream that does not
        // inflate into it is left out.
        std::string inflated(1 << 22, '\0');
        uLongf size = inflated.size();
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(pdf.data() + start), end - start) == Z_OK)
            out.append(inflated.data(), size);
        // 9 is the length of "endstream", so the search resumes after it.
        at = end + 9;
    }
    return out;
}

TEST_F(ReportControlTest, SaveAsPdfWritesTextNotPicturesOfText) {
    Hand(control, file.string(), {"Trip id; 1; TRUE", "version; 3.02; TRUE"});
    ASSERT_EQ(control.PrintReport(), 0);
    // Answers the file dialog with a set path and records each file request and message shown.
    ScriptedPrompter prompter;
    const std::filesystem::path pdf = Folder().File("plan.pdf");
    prompter.AnswerFile(pdf.string());
    control.Previews().front()->SaveAsPdf();
    ASSERT_EQ(prompter.FileRequests().size(), 1u);
    EXPECT_TRUE(prompter.FileRequests()[0].save);
    EXPECT_EQ(prompter.FileRequests()[0].defaultExtension, "pdf");
    const std::string bytes = ReadFileText(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_NE(bytes.find("/FontFile"), std::string::npos);     // fonts are embedded
    EXPECT_NE(bytes.find("/ToUnicode"), std::string::npos);    // and their glyphs map back to text
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos);
    const std::string content = InflatedStreams(bytes);
    EXPECT_NE(content.find("BT"), std::string::npos);          // text objects
    // Tj operators draw text strings, so the pages carry text rather than drawn shapes.
    EXPECT_NE(content.find("Tj"), std::string::npos);
    // A successful save shows no message.
    EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(ReportControlTest, AFileThatCannotBeWrittenIsReported) {
    Hand(control, file.string(), {"Trip id; 1; TRUE", "version; 3.02; TRUE"});
    ASSERT_EQ(control.PrintReport(), 0);
    ScriptedPrompter prompter;
    // The parent folder does not exist, so the PDF cannot be written.
    prompter.AnswerFile((Folder().Path() / "no such folder" / "plan.pdf").string());
    control.Previews().front()->SaveAsPdf();
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Report printing error");
}

TEST_F(ReportControlTest, PrintingGoesToThePrinterGiven) {
    const std::filesystem::path out = Folder().File("printed.pdf");
    EXPECT_EQ(PrintToPdfFile(out), ReportPreview::PrintResult::Printed);
    EXPECT_EQ(ReadFileText(out).rfind("%PDF", 0), 0u);
}

// Qt's PDF writer answers true whatever its file's writes did: onto a full disk both the saved and
// the printed PDF were cut at 4,096 bytes, no reader opened them, and nothing was said.
struct FullDiskCase {
    const char* name;
    bool printed;     // through the printer, as the print dialog's file printer does; else Save as PDF...
    bool fileSystem;  // a small file system of its own; else a limit on the size of the files written
    // Lets gtest print a case by its name.
    friend void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }
};

class FullDiskPdfTest : public ReportControlTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskPdfTest, IsReportedAndLeavesTheChosenFileAsItWas) {
    Hand(control, file.string(), {"Trip id; 1; TRUE", "version; 3.02; TRUE"});
    ASSERT_EQ(control.PrintReport(), 0);
    const std::filesystem::path folder = Folder().Path() / "disk";
    std::filesystem::create_directories(folder);
    // Holds either the mounted file system or the size limit; a shared_ptr<void> still releases
    // the held object through its own type's deleter when the test ends.
    std::shared_ptr<void> full;
    if (GetParam().fileSystem) {
        auto small = std::make_shared<SmallFileSystem>(folder, 16 * 1024);
        // Mounting needs rights the test may lack; without them the case is skipped rather than
        // failed.
        if (!small->Mounted()) GTEST_SKIP() << "no power to mount a file system here";
        full = small;
    }
    const std::filesystem::path pdf = folder / "plan.pdf";
    // Written before any limit is in force, so the old content exists in full as the baseline.
    WriteFileText(pdf, "the plan saved before");
    // The 4,096-byte limit starts only after the old file is written, so it hits only the PDF.
    if (!GetParam().fileSystem) full = Hold<FileSizeLimit>(4096);
    ScriptedPrompter prompter;
    if (GetParam().printed) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        EXPECT_EQ(control.Previews().front()->PrintTo(printer), ReportPreview::PrintResult::Failed);
    } else {
        prompter.AnswerFile(pdf.string());
        control.Previews().front()->SaveAsPdf();
        ASSERT_EQ(prompter.Messages().size(), 1u);
        EXPECT_EQ(prompter.Messages()[0].caption, "Report printing error");
    }
    // A failed write must not leave a cut PDF under the chosen name; the old text must remain.
    EXPECT_EQ(ReadFileText(pdf), "the plan saved before");
    // No file with the ".partial" suffix may remain after the failure.
    EXPECT_FALSE(std::filesystem::exists(pdf.string() + ".partial"));
}

// Covers each pairing of save or print with file system or file size limit.
INSTANTIATE_TEST_SUITE_P(Disks, FullDiskPdfTest,
                         ::testing::Values(FullDiskCase{"SavedOntoAFullFileSystem", false, true},
                                           FullDiskCase{"SavedPastTheFileSizeLimit", false, false},
                                           FullDiskCase{"PrintedOntoAFullFileSystem", true, true},
                                           FullDiskCase{"PrintedPastTheFileSizeLimit", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The PDF that takes the chosen name is whole: it ends with the trailer that points at its table.
TEST_F(ReportControlTest, APrintedPdfFileIsWhole) {
    const std::filesystem::path out = Folder().File("printed.pdf");
    ASSERT_EQ(PrintToPdfFile(out), ReportPreview::PrintResult::Printed);
    EXPECT_TRUE(WholePdfFile::IsWhole(QString::fromStdString(out.string())));
    EXPECT_FALSE(std::filesystem::exists(out.string() + ".partial"));
    // Cut anywhere, the same file is not whole.
    const std::string bytes = ReadFileText(out);
    const std::filesystem::path cut = Folder().File("cut.pdf");
    // A step of 1 + size / 300 tests about 300 prefixes, from 0 bytes up to just short of the
    // whole; a 30,000-byte file, for example, is cut every 101 bytes.
    for (std::size_t length = 0; length < bytes.size(); length += 1 + bytes.size() / 300) {
        WriteFileText(cut, bytes.substr(0, length));
        EXPECT_FALSE(WholePdfFile::IsWhole(QString::fromStdString(cut.string()))) << length << " bytes";
    }
    // Also tests a file cut only in its last two bytes, which the stepped loop may not land on.
    WriteFileText(cut, bytes.substr(0, bytes.size() - 2));
    EXPECT_FALSE(WholePdfFile::IsWhole(QString::fromStdString(cut.string())));
}

TEST_F(ReportControlTest, ATestHookSeesTheRunInsteadOfAWindow) {
    std::vector<WReportControl::Request> seen;
    // The hook is static, so it affects every control until it is reset; its pair is the code
    // PrintReport answers and the text GetLastErrorString then gives.
    WReportControl::SetTestHook([&](const WReportControl::Request& r) {
        seen.push_back(r);
        return std::make_pair(7, std::string("hooked"));
    });
    // The path need not exist, because the hook receives the request before any file is read.
    Hand(control, "/x/y.rpt", {"a; 1; TRUE", "b; 2; TRUE"});
    EXPECT_EQ(control.PrintReport(), 7);
    // Reached even when the check above fails, since EXPECT does not end the test, so later tests
    // never meet the hook.
    WReportControl::SetTestHook(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].file, "/x/y.rpt");
    EXPECT_EQ(seen[0].parameters, (std::vector<std::string>{"a; 1; TRUE", "b; 2; TRUE"}));
    EXPECT_EQ(control.GetLastErrorString(), "hooked");
    // A hooked run opens no window.
    EXPECT_TRUE(control.Previews().empty());
}

}  // namespace
