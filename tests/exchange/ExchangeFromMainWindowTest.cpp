// File > Export database... and Import database... on a main window started on real files: the
// dialogs, the file chosen, the safety copy "tmp.db" and the way back after a failed import.

#include <gtest/gtest.h>

#include <random>

#include <odbcinst.h>

#include "platform/db/CollationExtension.h"
#include "platform/forms/ModalTakeOver.h"
#include "platform/forms/WMenu.h"
#include "tests/exchange/ExchangeData.h"
#include "tests/startup/MainWindowFixture.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/RandomReals.h"
#include "tests/support/StrictModalForms.h"

namespace {

// Ids of the File menu's Import and Export items, looked up in menu_1 by Command; tests that call
// ExportDatabase or ImportDatabase directly go past the menu and its enabled state.
constexpr int ImportCommand = 1005;
constexpr int ExportCommand = 1006;

// Starts from the running main window and gives each test one row in each of four tables. An
// export then has a food line and a trip to carry, and an import has rows to bring back after
// ClearTables.
class ExchangeFromMainWindowTest : public RunningMainWindowTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because the rows below are written through the window's
        // transaction_KVO, which it makes.
        RunningMainWindowTest::SetUp();
        Exec("insert into Ingredients( id, name ) values( 1, 'salt' )");
        Exec("insert into Courses( id, name ) values( 1, 'stew' )");
        // This line points at course 1 and ingredient 1, so the two rows above it come first.
        Exec("insert into CourseIngredients( id, course, ingredient, measure, amount ) values( 1, 1, 1, 14, 2 )");
        Exec("insert into Trips( id, name ) values( 1, 'Hike' )");
    }
    // Runs one statement on the window's own connection. A failure is an EXPECT, reported with the
    // SQL and the driver's error, so the test goes on.
    void Exec(const std::string& sql) {
        WQuery query(window->transaction_KVO.get());
        EXPECT_TRUE(query.Execute(sql)) << sql << query.LastError();
    }
    // Reads count(*) of a table from the first row and column. If Open fails, the failure is
    // recorded as an expectation and the value is still read.
    long Count(const std::string& table) {
        WQuery query(window->transaction_KVO.get());
        query.SetSQL("select count(*) from " + table);
        EXPECT_TRUE(query.Open());
        return static_cast<long>(query.GetValue(0, 0).AsLong());
    }
    void ClearTables() {
        // CourseIngredients is emptied before the Courses and Ingredients its rows point at.
        for (const char* table : {"CourseIngredients", "Courses", "Ingredients", "Trips"}) Exec(std::string("delete from ") + table);
    }
    // Queues the answer to the next WinExportTables form: Trips checked or not, then OK. It must
    // be queued before the command that opens the form, because the form is modal and the answer
    // runs inside it.
    static void AnswerTables(bool trips) {
        ModalTakeOver::Expect("WinExportTables", [trips](WForm& form) {
            form.Control<WCheckBox>("checkbox_Trips")->SetChecked(trips);
            form.Control<WCommandButton>("cb_OK")->Click();
        });
    }
    void Command(int id) {
        // The item must exist and be enabled before Click. A failed ASSERT here leaves only this
        // helper, so the test goes on and fails at its later checks.
        WMenuItem* item = window->menu_1->FindItem(id);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->GetItemEnabled());
        item->Click();
    }
    // The data file the tests write and read, in the fixture's root folder; its name out.kvo is
    // what the import dialog proposes after an export.
    std::filesystem::path DataFile() const { return root.Path() / "out.kvo"; }
    // The savepoint-refusing extension loads beside the collation from the next connect on
    // (writing the data source clears the driver manager's cache).
    void ConnectWithRefusals() {
        // The collation extension stays in the comma-separated list, with the refusal extension
        // after it.
        const std::string extensions = CollationExtensionPath() + "," + KVO_REFUSAL_EXTENSION;
        ASSERT_TRUE(SQLWritePrivateProfileString("Kestavo", "LoadExt", extensions.c_str(), "odbc.ini"));
        window->transaction_KVO->Disconnect();
        ASSERT_TRUE(window->transaction_KVO->Connect()) << window->transaction_KVO->LastError();
        // Calling the refusal function with two empty texts proves the extension is loaded and
        // leaves no savepoint refused, which the second import of the refusal test relies on.
        ASSERT_TRUE(Refuse("", "")) << "the refusal extension was not loaded";
    }
    // Asks the refusal extension, through SQL, to refuse the given savepoint operation for the
    // given name. The result tells only whether the statement ran.
    bool Refuse(const std::string& operation, const std::string& name) {
        WQuery query(window->transaction_KVO.get());
        return query.Execute("select kvo_refuse_savepoint( '" + operation + "', '" + name + "' )");
    }

    StrictModalForms strictModalForms;
};

// Both commands run through the menu. The table form is answered with Trips checked, so the trip
// goes out and comes back, and prompter keeps the file dialog's requests for their titles and
// proposed names.
TEST_F(ExchangeFromMainWindowTest, ExportThenClearThenImportBringsTheRowsBack) {
    AnswerTables(true);
    // The answers are queued before Command because the form and the dialog open inside it.
    prompter.AnswerFile(DataFile().string());
    Command(ExportCommand);
    ASSERT_TRUE(std::filesystem::exists(DataFile()));
    ASSERT_EQ(prompter.FileRequests().size(), 1u);
    EXPECT_EQ(prompter.FileRequests()[0].title, "Export Database to File");
    EXPECT_EQ(prompter.FileRequests()[0].file, "kvo_data.kvo");
    EXPECT_EQ(prompter.FileRequests()[0].filters[0].description, "Kestavo file (*.kvo)");

    ClearTables();
    prompter.AnswerFile(DataFile().string());
    AnswerTables(true);
    Command(ImportCommand);
    EXPECT_EQ(prompter.FileRequests().at(1).title, "Import database from file");
    EXPECT_EQ(prompter.FileRequests().at(1).file, "out.kvo");   // the last data file is proposed
    EXPECT_EQ(Count("CourseIngredients"), 1);
    EXPECT_EQ(Count("Trips"), 1);
    // The trips grid shows the row, so the window reloads its data after the import.
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 1);
    // The import leaves its safety copy tmp.db in the program folder.
    EXPECT_TRUE(std::filesystem::exists(program / "tmp.db"));
    // Neither the export nor the import showed a message.
    EXPECT_TRUE(prompter.Messages().empty());
}

// Random portion sizes as another program writes them (reals of any bits, subnormal ones, 15 to
// 17 digits, texts): exported and imported again, each is SQLite's own value before, a text
// that reads as a number by the editors' rules is that number, any other text no number.
TEST_F(ExchangeFromMainWindowTest, ExportThenImportKeepsEveryRealToItsLastBit) {
    // A fixed seed gives the same 120 values on each run, so a failing value can be found again.
    std::mt19937_64 random(56);
    std::vector<std::pair<std::string, std::string>> expected;   // name, SQLite's quote() after the trip
    // The SQL text starts by emptying CourseIngredients and then Ingredients, and gets one insert
    // per row.
    std::string sql = "delete from CourseIngredients; delete from Ingredients;";
    // SQLite itself stores '0.25' and '2e-04' in a real column as reals.
    const char* const Texts[] = {"'1,5'", "'abc'", "'0.25'", "'2e-04'"};
    // Paired by index with Texts: '1,5' should come back as 1.5 and 'abc' as NULL. An empty entry
    // stands for the value SQLite itself stored, read before the export.
    const char* const TextsRead[] = {"1.5", "NULL", "", ""};
    for (int i = 0; i < 120; ++i) {
        const std::uint64_t bits = random();
        std::string literal, read;
        // Three rows of four get a real of the kind RealKindAt gives for i. The fourth, for
        // example i = 3, 7 or 11, gets one of the four texts, picked by bits % 4.
        if (i % 4 < 3) {
            literal = RealLiteral(RandomReal(random, RealKindAt(i), false));
        } else {
            literal = Texts[bits % 4];
            read = TextsRead[bits % 4];
        }
        const std::string name = "item" + std::to_string(i);
        // Ids run from 1 to 120 and names from item0 to item119. The value goes in as a literal,
        // so the file holds what SQLite made of it.
        sql += "insert into Ingredients( id, name, unit_measure_size ) values( " + std::to_string(i + 1) + ", '" + name +
               "', " + literal + " );";
        expected.emplace_back(name, read);
    }
    // The rows are written to the database file by a separate SQLite run, not through the window,
    // as another program would write them.
    RunSqliteOnFile(Database(), sql);
    WQuery before(window->transaction_KVO.get());
    // quote() renders the stored value with its type as SQL text, so a real and a text of the same
    // digits do not compare equal.
    before.SetSQL("select name, quote( unit_measure_size ) from Ingredients order by id");
    ASSERT_TRUE(before.Open());
    // Each blank expectation, for the reals and the last two texts, is filled with what SQLite
    // returned before the trip.
    for (long row = 0; row < before.GetNumRows(); ++row)
        if (expected[static_cast<std::size_t>(row)].second.empty())
            expected[static_cast<std::size_t>(row)].second = before.GetValue(row, 1).AsText();

    ASSERT_TRUE(window->ExportDatabase(DataFile().string()));
    ClearTables();
    // On failure, the first message shown tells why.
    ASSERT_TRUE(window->ImportDatabase(DataFile().string())) << (prompter.Messages().empty() ? "" : prompter.Messages()[0].text);
    for (const auto& [name, quoted] : expected) {
        WQuery after(window->transaction_KVO.get());
        // Each row is found by its name and must be there once.
        after.SetSQL("select quote( unit_measure_size ) from Ingredients where name = '" + name + "'");
        ASSERT_TRUE(after.Open());
        ASSERT_EQ(after.GetNumRows(), 1) << name;
        EXPECT_EQ(after.GetValue(0, 0).AsText(), quoted) << name;
    }
}

// With a file named, neither call asks anything: no table form is queued and no file dialog is
// requested. The course line comes back and the trip does not, so these calls carry the food
// tables only.
TEST_F(ExchangeFromMainWindowTest, AFileGivenImportsTheFoodTablesWithoutAsking) {
    ASSERT_TRUE(window->ExportDatabase(DataFile().string()));
    ClearTables();
    EXPECT_TRUE(window->ImportDatabase(DataFile().string()));
    EXPECT_EQ(Count("CourseIngredients"), 1);
    EXPECT_EQ(Count("Trips"), 0);
    EXPECT_TRUE(prompter.FileRequests().empty());
}

TEST_F(ExchangeFromMainWindowTest, AFailedImportPutsTheDatabaseBackAsItWas) {
    ASSERT_TRUE(window->ExportDatabase(DataFile().string()));
    ClearTables();
    // The trigger is added to the file from outside and aborts each insert into CourseIngredients,
    // so the import fails at that table's first row.
    RunSqliteOnFile(Database(), "create trigger refuse before insert on CourseIngredients "
                                "begin select raise(abort, 'no lines'); end;");
    // The whole content is taken after ClearTables, so the comparison covers the emptied tables
    // and the trigger itself.
    const std::string before = DatabaseContent(Database());
    EXPECT_FALSE(window->ImportDatabase(DataFile().string()));
    EXPECT_TRUE(MessageShown("Database File Error", "A row of the table 'CourseIngredients' could not be stored:\r\n"));
    EXPECT_TRUE(DatabaseContent(Database()) == before);
    // No ingredient from the file stays.
    EXPECT_EQ(Count("Ingredients"), 0);
}

// A number that the database could not hold as it stands refuses the whole file, before or
// after the rows that read well.
struct BadNumberCase {
    // Names the case in gtest's test names and, through PrintTo, in failure output.
    const char* name;
    std::string values;   // the value lines of the second row
    // The whole text of the one message expected.
    std::string message;
    friend void PrintTo(const BadNumberCase& c, std::ostream* os) { *os << c.name; }
};

// The second row, sugar, with the given line for its portion size (line 15).
std::string RowWithSize(const std::string& sizeLine) {
    return "col_val_int: 6\r\ncol_val_str: sugar\r\ncol_val_int: 14\r\ncol_val_int: 0\r\ncol_val_str: \r\n" + sizeLine;
}

class BadNumberImportTest : public ExchangeFromMainWindowTest, public ::testing::WithParamInterface<BadNumberCase> {};

// The file is hand-written: a good pepper row, then the sugar row of the case.
TEST_P(BadNumberImportTest, RefusesTheFileAndLeavesTheDatabaseAsItWas) {
    const BadNumberCase& c = GetParam();
    WriteFileText(DataFile(), "kvo_1_0:\r\nload_version: 103\r\ntable: Ingredients\r\nrows_start: id, name\r\n"
                              "row_start:\r\ncol_val_int: 5\r\ncol_val_str: pepper\r\nrow_end:\r\n"
                              "row_start:\r\n" + c.values + "\r\nrow_end:\r\nrows_end:\r\nkvo_end:\r\n");
    const std::string before = DatabaseContent(Database());
    // Exactly one message is shown, with the case's full text.
    EXPECT_FALSE(window->ImportDatabase(DataFile().string()));
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Database File Error");
    EXPECT_EQ(prompter.Messages()[0].text, c.message);
    EXPECT_TRUE(DatabaseContent(Database()) == before);
    // The one row is the fixture's salt: pepper, read well before the bad row, was not kept
    // either.
    EXPECT_EQ(Count("Ingredients"), 1);
}

// The cases: an id past the 64-bit range, and a double that overflows to infinity. Then texts
// where a number column needs a number, and a comma fraction for the whole-number def_measure. A
// 5001-character text is quoted by its first 40 characters and '...'. Double tags holding a word,
// nothing, hex or an exponent are each refused. Last come a fraction in an integer tag and
// negative sizes, the comma one shown as '-1.5'.
INSTANTIATE_TEST_SUITE_P(
    Values, BadNumberImportTest,
    ::testing::Values(
        BadNumberCase{"IdOfThirtyDigits", "col_val_int: 123456789012345678901234567890\r\ncol_val_str: sugar",
                      "Data out of range [-9223372036854775808, 9223372036854775807] in the line "
                      "'col_val_int: 123456789012345678901234567890'"},
        BadNumberCase{"InfiniteDouble",
                      "col_val_int: 6\r\ncol_val_str: sugar\r\ncol_val_int: 14\r\ncol_val_int: 0\r\n"
                      "col_val_str: \r\ncol_val_double: 1e999",
                      "Data out of range in the line 'col_val_double: 1e999'"},
        // Another program's file may give a number column a text: only a number it reads as.
        BadNumberCase{"WordForANumber",
                      "col_val_int: 6\r\ncol_val_str: sugar\r\ncol_val_int: 14\r\ncol_val_int: 0\r\n"
                      "col_val_str: \r\ncol_val_str: lots",
                      "Not a number for the column 'unit_measure_size' of the table 'Ingredients' in the line 15: "
                      "'lots'\r\nNothing was imported."},
        BadNumberCase{"FractionForAWholeNumber", "col_val_int: 6\r\ncol_val_str: sugar\r\ncol_val_str: 1,5",
                      "Not a whole number for the column 'def_measure' of the table 'Ingredients' in the line 12: "
                      "'1,5'\r\nNothing was imported."},
        BadNumberCase{"LongTextQuotedByItsStart",
                      "col_val_int: 6\r\ncol_val_str: sugar\r\ncol_val_int: 14\r\ncol_val_int: 0\r\n"
                      "col_val_str: \r\ncol_val_long_str: " + std::string(5000, '7') + "x",
                      "Not a number for the column 'unit_measure_size' of the table 'Ingredients' in the line 15: '" +
                          std::string(40, '7') + "...'\r\nNothing was imported."},
        // A number tag's value is taken only when the whole text is a number of its kind.
        BadNumberCase{"WordInADoubleTag", RowWithSize("col_val_double: abc"),
                      "Not a number in the line 15: 'abc'\r\nNothing was imported."},
        BadNumberCase{"EmptyDoubleTag", RowWithSize("col_val_double: "),
                      "Not a number in the line 15: ''\r\nNothing was imported."},
        BadNumberCase{"HexInADoubleTag", RowWithSize("col_val_double: 0x10"),
                      "Not a number in the line 15: '0x10'\r\nNothing was imported."},
        BadNumberCase{"ExponentInADoubleTag", RowWithSize("col_val_double: 2e-04"),
                      "Not a number in the line 15: '2e-04'\r\nNothing was imported."},
        BadNumberCase{"FractionInAnIntegerTag", "col_val_int: 6\r\ncol_val_str: sugar\r\ncol_val_int: 1.9",
                      "Not a whole number in the line 12: '1.9'\r\nNothing was imported."},
        BadNumberCase{"NegativePortionSize", RowWithSize("col_val_double: -1,5"),
                      "A negative number for the column 'unit_measure_size' of the table 'Ingredients' in the line "
                      "15: '-1.5'\r\nNothing was imported."},
        BadNumberCase{"NegativePortionSizeAsText", RowWithSize("col_val_str: -2"),
                      "A negative number for the column 'unit_measure_size' of the table 'Ingredients' in the line "
                      "15: '-2'\r\nNothing was imported."}),
    [](const auto& info) { return std::string(info.param.name); });

// A text that reads as a number, by the editors' rules, is stored as that number.
struct TextNumberCase {
    const char* name;
    std::string size;        // the text given for unit_measure_size
    std::string measure;     // the text given for def_measure
    std::string stored;      // typeof and value of both, as SQLite gives them
    friend void PrintTo(const TextNumberCase& c, std::ostream* os) { *os << c.name; }
};

class TextNumberImportTest : public ExchangeFromMainWindowTest, public ::testing::WithParamInterface<TextNumberCase> {};

TEST_P(TextNumberImportTest, StoresTheNumberTheTextReads) {
    const TextNumberCase& c = GetParam();
    WriteFileText(DataFile(), "kvo_1_0:\r\nload_version: 103\r\ntable: Ingredients\r\nrows_start: id, name\r\n"
                              "row_start:\r\ncol_val_int: 5\r\ncol_val_str: sugar\r\ncol_val_str: " + c.measure +
                              "\r\ncol_val_int: 0\r\ncol_val_str: \r\ncol_val_str: " + c.size +
                              "\r\nrow_end:\r\nrows_end:\r\nkvo_end:\r\n");
    EXPECT_TRUE(window->ImportDatabase(DataFile().string()));
    // The import shows no message.
    EXPECT_TRUE(prompter.Messages().empty());
    WQuery stored(window->transaction_KVO.get());
    // typeof beside coalesce shows a NULL as 'null' with an empty value, so the expected text
    // tells type and value apart.
    stored.SetSQL("select typeof( unit_measure_size ) || ' ' || coalesce( unit_measure_size, '' ) || ' ' || "
                  "typeof( def_measure ) || ' ' || coalesce( def_measure, '' ) from Ingredients where name = 'sugar'");
    ASSERT_TRUE(stored.Open()) << stored.LastError();
    EXPECT_EQ(stored.GetValue(0, 0).AsText(), c.stored);
}

// A point and a comma both read as a decimal mark, so '80,5' becomes real 80.5, and the spaces
// around ' 14 ' are dropped. '10,0' fits the whole-number def_measure as integer 10, and '2' in
// the real column is stored as real 2.0. An empty or blank text is NULL.
INSTANTIATE_TEST_SUITE_P(
    Values, TextNumberImportTest,
    ::testing::Values(TextNumberCase{"Point", "1.5", "10", "real 1.5 integer 10"},
                      TextNumberCase{"Comma", "80,5", " 14 ", "real 80.5 integer 14"},
                      TextNumberCase{"WholeNumberForAReal", "2", "10,0", "real 2.0 integer 10"},
                      TextNumberCase{"EmptyIsNoValue", "", "  ", "null  null "}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program reads the file until the import's commit gives up: the import's own message,
// once, and none of it stays.
TEST_F(ExchangeFromMainWindowTest, AnImportWhoseCommitFailsIsToldOnceAndKeepsNothing) {
    ASSERT_TRUE(window->ExportDatabase(DataFile().string()));
    ClearTables();
    {
        // Another connection holds a read lock on the file only for this block, so the import's
        // commit meets it and the checks after it run without it.
        ReadLock reader(Database());
        ASSERT_TRUE(reader.Held());
        EXPECT_FALSE(window->ImportDatabase(DataFile().string()));
    }
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Database File Error");
    // The driver's own text, 'database is locked', sits between the import's first and last lines.
    EXPECT_EQ(prompter.Messages()[0].text,
              "The import could not be stored in the database:\r\ndatabase is locked\r\nNothing was imported.");
    EXPECT_EQ(Count("Ingredients"), 0);
    // If the import had left its transaction open, this insert would join it and the outside count
    // below would be 0, not 1.
    Exec("insert into Ingredients( id, name ) values( 7, 'pepper' )");   // no transaction was left open
    EXPECT_EQ(ValueOnFile(Database(), "select count(*) from Ingredients"), 1);
}

// The driver refuses the import's first savepoint, so none of the import's own work runs: the
// refusal is still told, once and as the import's other failures are, and changes nothing.
TEST_F(ExchangeFromMainWindowTest, AnImportWhoseFirstSavepointIsRefusedIsToldOnceAndTheNextImportWorks) {
    ASSERT_TRUE(window->ExportDatabase(DataFile().string()));
    ClearTables();
    // From here the connection has the refusal extension loaded; ClearTables ran before, on the
    // old connection.
    ConnectWithRefusals();
    // Refuses the BEGIN of the savepoint named import_data, the one the import opens first.
    ASSERT_TRUE(Refuse("BEGIN", "import_data"));
    const std::string before = DatabaseContent(Database());
    EXPECT_FALSE(window->ImportDatabase(DataFile().string()));
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Database File Error");
    EXPECT_EQ(prompter.Messages()[0].text,
              "The import could not be stored in the database:\r\nnot authorized\r\nNothing was imported.");
    EXPECT_TRUE(DatabaseContent(Database()) == before);
    EXPECT_EQ(Count("Ingredients"), 0);

    // Two empty texts lift the refusal, so the same file now imports.
    ASSERT_TRUE(Refuse("", ""));
    EXPECT_TRUE(window->ImportDatabase(DataFile().string()));
    // The count stays at one, so the second import added no message.
    EXPECT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(Count("CourseIngredients"), 1);
}

TEST_F(ExchangeFromMainWindowTest, NoImportRunsWithoutItsSafetyCopy) {
    ASSERT_TRUE(window->ExportDatabase(DataFile().string()));
    ClearTables();
    // A non-empty folder takes the name tmp.db, so the safety copy cannot be written there.
    std::filesystem::create_directories(program / "tmp.db" / "in the way");
    EXPECT_FALSE(window->ImportDatabase(DataFile().string()));
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Database File Error");
    // rfind from position 0 is a prefix test; the middle of the text, the system's own error, is
    // not pinned.
    EXPECT_EQ(prompter.Messages()[0].text.rfind("The safety copy of the database could not be made:\r\n", 0), 0u);
    EXPECT_TRUE(prompter.Messages()[0].text.ends_with("\r\nNothing was imported."));
    // The import stopped before touching the tables.
    EXPECT_EQ(Count("Ingredients"), 0);
}

TEST_F(ExchangeFromMainWindowTest, CancelledDialogsExportAndImportNothing) {
    // Cancel in the table form ends the export before any file dialog.
    ModalTakeOver::Expect("WinExportTables", [](WForm& form) { form.Control<WCommandButton>("cb_Cancel")->Click(); });
    EXPECT_FALSE(window->ExportDatabase());
    EXPECT_TRUE(prompter.FileRequests().empty());
    EXPECT_FALSE(window->ImportDatabase());   // the file dialog is cancelled
    // No safety copy was made, because no import started.
    EXPECT_FALSE(std::filesystem::exists(program / "tmp.db"));
}

}  // namespace
