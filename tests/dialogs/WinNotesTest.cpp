// The notes editor opened through its entry function on rows of a private database copy: what
// OK writes (notes, credit, modified stamp), what Cancel leaves, the contributor part shown or
// cut off (then a fixed height that cuts no text, also at 144 dpi), the typing limit, and the
// licence page handed to the registered program.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QDialog>
#include <QLayout>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/forms/Forms.h"
#include "platform/forms/ModalTakeOver.h"
#include "shell/WinNotes.h"
#include "tests/support/FormLayoutFaults.h"
#include "tests/support/MainWindowDatabaseTest.h"

namespace fs = std::filesystem;

namespace {

// The text boxes write line breaks in their own way; compare texts without carriage returns.
std::string WithoutCR(std::string text) {
    // std::erase removes every '\r', so "a\r\nb" compares as "a\nb". The text is taken by value,
    // so the caller's string keeps its carriage returns.
    std::erase(text, '\r');
    return text;
}

// One row of the parameterised table tests: the table whose row 5 is edited, the name the caption
// must quote, and the flag that Edit passes as both of its last two arguments.
struct TableCase {
    const char* table;
    const char* itemName;
    bool catalogue;   // stamps modified and edits the contributor credit
};
// gtest prints a failing parameter through this overload. Only the table name is printed, which
// matches the suffix of the test name.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.table; }


// A note and a credit with everything that the SQL escaping must carry.
const std::string kNote = "It's 50:50 \\ half \"salt\"\nsecond line\n\nthird: C:\\Trips\\";
const std::string kCredit = "O'Brien: \"camp\\cook\"\nline two";

// Each test starts with a row of id 5 in seven tables. Dialogs are answered by handlers queued
// with ModalTakeOver::Expect, and TearDown fails the test if Unexpected() lists anything or
// Pending() is not zero.
class WinNotesTest : public MainWindowDatabaseTest {
protected:
    void SetUp() override {
        MainWindowDatabaseTest::SetUp();
        // Reset comes before SetStrict, so handlers or records left over from an earlier test
        // cannot answer this test's dialogs.
        ModalTakeOver::Reset();
        ModalTakeOver::SetStrict(true);
        // Row 5 is the id that Edit always opens. The three catalogue tables also get a licensor,
        // and modified is left unset so that the tests can tell a stamp written by OK from none.
        Exec("insert into Ingredients (id, name, notes, licensor) values (5, 'salt', 'old note', 'old credit')");
        Exec("insert into Courses (id, name, notes, licensor) values (5, 'stew', 'old note', 'old credit')");
        Exec("insert into Meals (id, name, notes, licensor) values (5, 'dinner', 'old note', 'old credit')");
        Exec("insert into People (id, name, notes) values (5, 'Ann', 'old note')");
        Exec("insert into Trips (id, name, notes) values (5, 'Hike', 'old note')");
        // The trip day belongs to trip 5, inserted just above, and the food stop belongs to this
        // trip day.
        Exec("insert into TripDays (id, day_num, trip, notes) values (5, 1, 5, 'old note')");
        Exec("insert into DayFoodStops (id, trip_day, food_stop, notes) values (5, 5, 1, 'old note')");
    }
    void TearDown() override {
        // These checks run before Reset, which would clear the records they read.
        EXPECT_TRUE(ModalTakeOver::Unexpected().empty());
        EXPECT_EQ(ModalTakeOver::Pending(), 0);
        ModalTakeOver::Reset();
        MainWindowDatabaseTest::TearDown();
    }

    std::string Text(const std::string& sql) { return Value(sql).AsText(); }
    // Always row 5, with the catalogue flag passed twice. The tests expect true after OK and false
    // after Cancel.
    bool Edit(const TableCase& c) { return notes.Edit(nullptr, c.table, 5, c.itemName, c.catalogue, c.catalogue); }

    // The licence test requires that it collects no messages.
    ScriptedPrompter prompter;
    WinNotes notes;
};

class WinNotesTableTest : public WinNotesTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(WinNotesTableTest, OKStoresTheNoteAndTheCreditUnchanged) {
    const TableCase& c = GetParam();
    std::string caption, shownNote, shownCredit, boxNote, boxCredit;
    bool creditShown = false;
    // The handler runs while the dialog is modal. It records what was loaded, types kNote and
    // kCredit, reads the boxes back in the form they now hold and presses OK. Edit returns only
    // after that.
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        caption = form.GetText();
        shownNote = form.Control<WTextBox>("textb_Notes")->GetText();
        auto* credit = form.Control<WTextBox>("textb_License");
        // The credit counts as shown only when both its text box and its button are visible.
        creditShown = credit->GetVisible() && form.Control<WCommandButton>("cb_License")->GetVisible();
        shownCredit = credit->GetText();
        form.Control<WTextBox>("textb_Notes")->SetText(kNote);
        // The credit box is filled only when it is shown, so a table without a credit never gets
        // one typed in.
        if (creditShown) credit->SetText(kCredit);
        boxNote = form.Control<WTextBox>("textb_Notes")->GetText();
        boxCredit = credit->GetText();
        form.Control<WCommandButton>("cb_OK")->Click();
    });
    EXPECT_TRUE(Edit(c));
    EXPECT_EQ(caption, std::string("Notes for '") + c.itemName + "'");
    EXPECT_EQ(shownNote, "old note");
    EXPECT_EQ(creditShown, c.catalogue);
    const std::string table = c.table;
    const std::string stored = Text("select notes from " + table + " where id = 5");
    // The stored text must equal the box byte for byte and, apart from carriage returns, equal
    // kNote, so quotes, colons and backslashes survive the writing.
    EXPECT_EQ(stored, boxNote);
    EXPECT_EQ(WithoutCR(stored), WithoutCR(kNote));
    if (c.catalogue) {
        EXPECT_EQ(shownCredit, "old credit");
        const std::string credit = Text("select licensor from " + table + " where id = 5");
        EXPECT_EQ(credit, boxCredit);
        EXPECT_EQ(WithoutCR(credit), WithoutCR(kCredit));
        EXPECT_FALSE(Value("select modified from " + table + " where id = 5").IsNull());
    }
    // People and Trips have a modified column, but an edit with catalogue false must leave it
    // NULL. TripDays and DayFoodStops are not checked here.
    if (table == "People" || table == "Trips")
        EXPECT_TRUE(Value("select modified from " + table + " where id = 5").IsNull());
}

TEST_P(WinNotesTableTest, CancelWritesNothing) {
    const TableCase& c = GetParam();
    // Both boxes are changed, even the credit box that is hidden for non-catalogue tables, so
    // Cancel is shown to drop every edit.
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        form.Control<WTextBox>("textb_Notes")->SetText("changed");
        form.Control<WTextBox>("textb_License")->SetText("changed credit");
        form.Control<WCommandButton>("cb_Cancel")->Click();
    });
    EXPECT_FALSE(Edit(c));
    const std::string table = c.table;
    EXPECT_EQ(Text("select notes from " + table + " where id = 5"), "old note");
    if (c.catalogue) {
        EXPECT_EQ(Text("select licensor from " + table + " where id = 5"), "old credit");
        // Cancel also must not stamp the row.
        EXPECT_TRUE(Value("select modified from " + table + " where id = 5").IsNull());
    }
}

// The naming lambda makes the table name the last part of each test name, for example …/People.
INSTANTIATE_TEST_SUITE_P(Tables, WinNotesTableTest,
                         ::testing::Values(TableCase{"Ingredients", "salt", true},
                                           TableCase{"Courses", "stew", true},
                                           TableCase{"Meals", "dinner", true},
                                           TableCase{"People", "Ann", false},
                                           TableCase{"Trips", "Hike", false},
                                           TableCase{"TripDays", "trip day 1", false},
                                           TableCase{"DayFoodStops", "trip stop", false}),
                         [](const auto& info) { return std::string(info.param.table); });

TEST_F(WinNotesTest, WithoutCreditTheDialogEndsAboveTheContributorPart) {
    int height = 0, creditTop = 0;
    bool hidden = false;
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        height = form.GetWindow()->height();
        // The button's y is read even though it is hidden. The window must end at or above it:
        // with the button at y 300, the height may be at most 300.
        creditTop = form.Control<WCommandButton>("cb_License")->GetWidget()->y();
        hidden = !form.Control<WTextBox>("textb_License")->GetVisible() &&
                 !form.Control<WCommandButton>("cb_License")->GetVisible();
        form.Control<WCommandButton>("cb_Cancel")->Click();
    });
    notes.Edit(nullptr, "People", 5, "Ann", false, false);
    EXPECT_TRUE(hidden);
    EXPECT_GT(height, 0);
    EXPECT_LE(height, creditTop);
}

// The cut-off height is the window's least and most alike, at every dpi the suite runs at, and
// covers what the texts need at the narrowest width: a window manager can neither squash the
// notes box and buttons nor stretch the window over the hidden contributor part.
TEST_F(WinNotesTest, WithoutCreditTheHeightStaysFixedAndCutsNoText) {
    QSize least, most;
    int need = 0;
    std::vector<std::string> cut{"not measured"};
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        QDialog* window = form.GetWindow();
        // Three rounds of event processing let posted layout and resize events take effect before
        // the sizes are read.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        least = window->minimumSize();
        most = window->maximumSize();
        QLayout* layout = window->layout();
        need = layout->totalMinimumSize().height();
        // When the layout wraps text, its height at the least width can be larger than
        // totalMinimumSize. The larger of the two becomes need.
        if (layout->hasHeightForWidth()) need = std::max(need, layout->totalHeightForWidth(least.width()));
        // cut stays "not measured" if the handler never runs and becomes a one-item message if the
        // window cannot reach its least size, so an empty list can only come from CutTexts.
        cut = ResizeAndSettle(window, least) ? CutTexts(window) : std::vector<std::string>{"not at its least size"};
        form.Control<WCommandButton>("cb_Cancel")->Click();
    });
    notes.Edit(nullptr, "People", 5, "Ann", false, false);
    // A least height equal to the most height fixes the height. The dpi is printed so that a
    // failure at 144 dpi can be told from one at 96.
    EXPECT_EQ(least.height(), most.height()) << "at " << ScreenDpi() << " dpi";
    EXPECT_GE(least.height(), need);
    EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
}

TEST_F(WinNotesTest, OKWithoutChangesStillStampsAndAnswersTrue) {
    // OK with nothing changed still counts as saving: Edit answers true and the modified stamp is
    // written.
    ModalTakeOver::Expect("WinNotes", [](WForm& form) { form.Control<WCommandButton>("cb_OK")->Click(); });
    EXPECT_TRUE(notes.Edit(nullptr, "Ingredients", 5, "salt", true, true));
    EXPECT_EQ(Text("select notes from Ingredients where id = 5"), "old note");
    EXPECT_FALSE(Value("select modified from Ingredients where id = 5").IsNull());
}

TEST_F(WinNotesTest, EmptyCreditBoxIsEditableAndStoresEmpty) {
    // A NULL credit must load as an empty box that can be edited.
    Exec("update Meals set licensor = null where id = 5");
    bool readOnly = true;
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        readOnly = form.Control<WTextBox>("textb_License")->GetReadOnly();
        EXPECT_EQ(form.Control<WTextBox>("textb_License")->GetText(), "");
        form.Control<WCommandButton>("cb_OK")->Click();
    });
    EXPECT_TRUE(notes.Edit(nullptr, "Meals", 5, "dinner", true, true));
    EXPECT_FALSE(readOnly);
    // OK turns the NULL credit into stored empty text.
    EXPECT_TRUE(Value("select licensor from Meals where id = 5") == WDataValue(std::string()));
}

TEST_F(WinNotesTest, NoRowOpensEmpty) {
    std::string shown = "x";
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        shown = form.Control<WTextBox>("textb_Notes")->GetText();
        form.Control<WCommandButton>("cb_OK")->Click();
    });
    // Id 99 has no row, so the box opens empty. OK is still answered with true.
    EXPECT_TRUE(notes.Edit(nullptr, "People", 99, "nobody", false, false));
    EXPECT_EQ(shown, "");
}

TEST_F(WinNotesTest, TypingStopsAtTheLimit) {
    int length = 0;
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        auto* box = form.Control<WTextBox>("textb_Notes");
        // 14998 characters with the caret at the end leave room for two more. Typing "abcdef"
        // keeps only "ab", giving 15000, and exactly that is stored.
        box->SetText(std::string(14998, 'n'));
        box->SetSelection(14998, 14998);
        box->Type("abcdef");
        length = static_cast<int>(box->GetText().size());
        form.Control<WCommandButton>("cb_OK")->Click();
    });
    EXPECT_TRUE(notes.Edit(nullptr, "People", 5, "Ann", false, false));
    EXPECT_EQ(length, 15000);
    EXPECT_EQ(Text("select notes from People where id = 5"), std::string(14998, 'n') + "ab");
}

// A note the user does not touch is written back as nothing at all: no-break spaces, separators
// and line ends stay as stored, and a note never written stays NULL.
TEST_F(WinNotesTest, AnUntouchedNoteStaysAsStored) {
    const std::string note = "5\u00a0\u20ac\r\n\u00ab\u00a0bio\u00a0\u00bb\nZelt\u2028Kocher\u2029Ende\r";
    // The note is bound as a parameter so that it reaches the row byte for byte. People's note is
    // made NULL, so both a stored note and a never-written note are checked.
    ASSERT_TRUE(Exec("update Courses set notes = ? where id = 5", {WDataValue(note)}));
    ASSERT_TRUE(Exec("update People set notes = null where id = 5"));
    for (const char* table : {"Courses", "People"}) {
        // A handler is queued for each Edit, because each call opens its own dialog.
        ModalTakeOver::Expect("WinNotes", [](WForm& form) { form.Control<WCommandButton>("cb_OK")->Click(); });
        EXPECT_TRUE(notes.Edit(nullptr, table, 5, "item", false, false));
    }
    EXPECT_EQ(Text("select notes from Courses where id = 5"), note);
    EXPECT_TRUE(Value("select notes from People where id = 5").IsNull());
}

// A paste is cut to the limit wherever it lands: into an empty box, over the whole note after
// Ctrl+A, at the end.
class WinNotesPasteTest : public WinNotesTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(WinNotesPasteTest, APasteOfAMegabyteIsCutToTheLimit) {
    // A megabyte of 'm' goes on the clipboard. "Empty" clears the note first, "All" selects
    // everything with Ctrl+A, and "End" puts the caret at 8, the length of "old note". Ctrl+V then
    // pastes.
    const std::string megabyte(1000000, 'm');
    QApplication::clipboard()->setText(QString::fromStdString(megabyte));
    const std::string place = GetParam().first;
    if (place == "Empty") ASSERT_TRUE(Exec("update People set notes = null where id = 5"));
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        auto* box = form.Control<WTextBox>("textb_Notes");
        QWidget* widget = box->GetWidget();
        if (place == "All") {
            QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            QApplication::sendEvent(widget, &selectAll);
        } else if (place == "End") {
            box->SetSelection(8, 8);
        }
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(widget, &paste);
        form.Control<WCommandButton>("cb_OK")->Click();
    });
    EXPECT_TRUE(notes.Edit(nullptr, "People", 5, "Ann", false, false));
    const std::string kept = place == "End" ? "old note" : "";
    // For End, "old note" plus 14992 'm' makes 15000. For the other places, 15000 'm' are kept.
    EXPECT_EQ(Text("select notes from People where id = 5"), kept + megabyte.substr(0, GetParam().second));
}

// The second value is how many pasted characters survive: 15000, or 15000 - 8 = 14992 after the
// kept "old note".
INSTANTIATE_TEST_SUITE_P(Places, WinNotesPasteTest,
                         ::testing::Values(std::make_pair("Empty", 15000), std::make_pair("All", 15000),
                                           std::make_pair("End", 15000 - 8)),
                         [](const auto& info) { return std::string(info.param.first); });

// A note stored longer than the limit (an import, an older version) loads whole, and OK writes
// it back whole: the limit only keeps typing from making it longer.
TEST_F(WinNotesTest, StoredNoteLongerThanTheLimitIsNeverCut) {
    std::string longNote;
    for (int i = 0; i < 2000; ++i) longNote += "line " + std::to_string(i) + "\n";
    ASSERT_GT(longNote.size(), 15000u);
    WQuery store(main.transaction_KVO.get());
    ASSERT_TRUE(store.Execute("update People set notes = ? where id = 5", {WDataValue(longNote)}));
    std::string shown, afterTyping;
    ModalTakeOver::Expect("WinNotes", [&](WForm& form) {
        auto* box = form.Control<WTextBox>("textb_Notes");
        shown = box->GetText();
        // Typing "more" at the start of a note that is already over the limit inserts nothing, so
        // afterTyping must equal shown.
        box->SetSelection(0, 0);
        box->Type("more");
        afterTyping = box->GetText();
        form.Control<WCommandButton>("cb_OK")->Click();
    });
    EXPECT_TRUE(notes.Edit(nullptr, "People", 5, "Ann", false, false));
    // The box may hold carriage returns of its own, so only the CR-free text is compared with the
    // original. The stored value must equal the box exactly.
    EXPECT_EQ(WithoutCR(shown), longNote);
    EXPECT_EQ(afterTyping, shown);   // typing cannot make it longer
    EXPECT_EQ(Text("select notes from People where id = 5"), shown);
}

// The licence page goes to the program that this (private) desktop registers for HTML.
TEST_F(WinNotesTest, LicenseOpensThePageWithTheRegisteredProgram) {
    // The test builds a private desktop. A shell script records its arguments, a .desktop entry
    // runs it with %f, mimeapps.list makes that entry the default for text/html, and the XDG
    // variables point every lookup here.
    const fs::path root = folder.File("desktop");
    const fs::path record = folder.File("opened.txt");
    const fs::path probe = root / "probe.sh";
    fs::create_directories(root / "data/applications");
    fs::create_directories(root / "config");
    // The script writes to a .part file and then moves it into place, so the poll below never
    // reads a half-written record.
    std::ofstream(probe) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record.string() << ".part\"\nmv \""
                         << record.string() << ".part\" \"" << record.string() << "\"\n";
    fs::permissions(probe, fs::perms::owner_all);
    std::ofstream(root / "data/applications/kvo-html-probe.desktop")
        << "[Desktop Entry]\nType=Application\nName=Probe\nExec=" << probe.string() << " %f\n";
    std::ofstream(root / "config/mimeapps.list") << "[Default Applications]\ntext/html=kvo-html-probe.desktop\n";
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // The etc folder is never created, so no system-wide defaults list takes part. Unsetting
    // XDG_CURRENT_DESKTOP keeps desktop-specific lists out of the lookup.
    setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", "/usr/share", 1);
    unsetenv("XDG_CURRENT_DESKTOP");

    ModalTakeOver::Expect("WinNotes", [](WForm& form) {
        form.Control<WCommandButton>("cb_License")->Click();
        form.Control<WCommandButton>("cb_Cancel")->Click();
    });
    notes.Edit(nullptr, "Ingredients", 5, "salt", true, true);
    // The program is polled for up to 200 × 25 ms = 5 s, because it runs apart from the test and
    // may write after Edit has returned.
    for (int i = 0; i < 200 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(record));
    std::stringstream opened;
    opened << std::ifstream(record).rdbuf();
    // Exactly one argument is expected: the page path in the program folder, followed by the line
    // end that printf adds. No prompter message means that no error was shown.
    EXPECT_EQ(opened.str(), main.programFolder + "food_data_license.html\n");
    EXPECT_TRUE(prompter.Messages().empty());
}

// A run started with QT_FONT_DPI lays the forms out for that dpi (Qt reads it at start-up).
TEST(ScreenDpiTest, TheFormsAreLaidOutForTheDpiTheRunWasStartedWith) {
    const char* dpi = std::getenv("QT_FONT_DPI");
    // Without QT_FONT_DPI the forms must be laid out for 96 dpi.
    EXPECT_DOUBLE_EQ(ScreenDpi(), dpi ? std::atof(dpi) : 96.0);
}

TEST(FoodDataLicenseTest, PageShipsInTheProgramFolder) {
    const char* build = std::getenv("KVO_TEST_BUILD_DIR");
    // KVO_TEST_BUILD_DIR overrides the built-in KVO_BUILD_DIR. The page must sit in the Kestavo
    // folder below it and contain a <title> tag.
    const fs::path page = fs::path(build ? build : KVO_BUILD_DIR) / "Kestavo" / "food_data_license.html";
    ASSERT_TRUE(fs::exists(page)) << page;
    std::stringstream text;
    text << std::ifstream(page).rdbuf();
    EXPECT_NE(text.str().find("<title>"), std::string::npos);
}

}  // namespace
