// Every action that writes or puts back the database or a file, while another program (a
// separate process using SQLite) holds the database in each way it can: the outcome is the
// chosen data in place, or a word to the user and the old data; never a malformed database, an
// empty one or a lost earlier file.

#include <sqlite3.h>

#include <functional>

#include "platform/forms/ModalTakeOver.h"
#include "tests/startup/MainWindowFixture.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FileRefusals.h"
#include "tests/support/SecondWriter.h"

namespace {

// How the other program holds the database.
using Held = SecondWriter::Hold;

// The holds whose program changes nothing that a fresh reader could see before it lets go.
bool LeavesTheFileReadable(Held hold) { return hold == Held::Read || hold == Held::Reserved || hold == Held::Wal; }

class OtherProgramTest : public RunningMainWindowTest {
protected:
    void SetUp() override {
        RunningMainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : {"Alpine", "Bay", "Coast"})
            ASSERT_TRUE(window->ExecSQL(std::string("insert into Trips( name ) values( '") + name + "' )"));
        candidate = root.Path() / "candidate.db";
        fs::copy_file(program / "KestavoEmpty.db", candidate);
        RunSqliteOnFile(candidate, "insert into Trips( name ) values( 'Chosen 1' ), ( 'Chosen 2' );");
        fs::create_directories(program / "dbbackups");
        fs::copy_file(candidate, StartupCopy());
        chosen = DatabaseContent(candidate);
        // A row the import's file brings, which the database refuses: the import puts its
        // safety copy back.
        RunSqliteOnFile(Database(), "create trigger refuse before insert on Ingredients "
                                    "begin select raise(abort, 'no rows'); end;");
        WriteFileText(DataFile(), "kvo_1_0:\r\nload_version: 103\r\ntable: Ingredients\r\nrows_start: id, name\r\n"
                                  "row_start:\r\ncol_val_int: 900\r\ncol_val_str: pepper\r\nrow_end:\r\n"
                                  "rows_end:\r\nkvo_end:\r\n");
        WriteFileText(Export(), "earlier export");
        fs::create_directories(root.Path() / "elsewhere");
        prompter.Clear();
    }

public:   // for the table of actions
    fs::path StartupCopy() const { return program / "dbbackups" / "Kestavo_20200101_1200.db"; }
    fs::path DataFile() const { return root.Path() / "import.kvo"; }
    fs::path Export() const { return root.Path() / "export.kvo"; }
    fs::path SavedCopy() const { return root.Path() / "elsewhere" / "mine.db"; }

    fs::path candidate;

protected:
    bool Told() const { return MessageShown("Database File Error") || MessageShown("Database Error"); }

    std::string chosen;
};

// Each action, and what it may leave: the chosen data in place, a whole copy or export, or the
// old state with a word.
struct Action {
    const char* name;
    std::function<void(OtherProgramTest&, TestMainWindow&, ScriptedPrompter&)> run;
    bool putsInPlace;
    friend void PrintTo(const Action& a, std::ostream* os) { *os << a.name; }
};

const Action Actions[] = {
    {"Save",
     [](OtherProgramTest& test, TestMainWindow& window, ScriptedPrompter& prompter) {
         prompter.AnswerFile(test.SavedCopy().string());
         window.SaveDatabaseCopy(std::nullopt, std::nullopt);
     },
     false},
    {"Restore",
     [](OtherProgramTest& test, TestMainWindow& window, ScriptedPrompter& prompter) {
         prompter.AnswerFile(test.candidate.string());
         window.menu_1->FindItem(1002)->Click();
     },
     true},
    {"RestoreFromStartupCopy",
     [](OtherProgramTest& test, TestMainWindow& window, ScriptedPrompter& prompter) {
         prompter.AnswerFile(test.StartupCopy().string());
         window.menu_1->FindItem(1003)->Click();
     },
     true},
    {"ImportWithItsPutBack",
     [](OtherProgramTest& test, TestMainWindow& window, ScriptedPrompter&) {
         window.ImportDatabase(test.DataFile().string());
     },
     false},
    {"Export",
     [](OtherProgramTest& test, TestMainWindow& window, ScriptedPrompter&) {
         window.ExportDatabase(test.Export().string());
     },
     false},
    {"Clear",
     [](OtherProgramTest&, TestMainWindow& window, ScriptedPrompter&) {
         ModalTakeOver::Expect("WinClearDB", [](WForm& form) { form.Control<WCommandButton>("cb_OK")->Click(); });
         window.menu_1->FindItem(1008)->Click();
         ModalTakeOver::Reset();
     },
     false},
};

struct Case {
    Action action;
    Held hold;
    const char* holdName;
};

class UnderAnotherProgramTest : public OtherProgramTest, public ::testing::WithParamInterface<Case> {};

TEST_P(UnderAnotherProgramTest, EndsWithTheChosenDataOrAWordAndNeverADamagedOrLostFile) {
    const Case& c = GetParam();
    std::string before = DatabaseContent(Database());
    {
        SecondWriter other(Database(), c.hold);
        ASSERT_TRUE(other.Holding());
        if (LeavesTheFileReadable(c.hold)) before = DatabaseContent(Database());
        ASSERT_FALSE(before.empty());
        c.action.run(*this, *window, prompter);
    }
    // The program reads on (and rolls back what a killed writer left) through its own connection.
    ASSERT_TRUE(window->transaction_KVO->IsConnected());
    window->RefreshTrips(-1);
    EXPECT_EQ(IntegrityOf(Database()), "ok");
    const std::string now = DatabaseContent(Database());
    std::string told;
    for (const auto& shown : prompter.Messages()) told += shown.caption + ": " + shown.text + "\n";
    if (c.action.putsInPlace && now == chosen) {
        EXPECT_FALSE(Told()) << told;
    } else if (std::string(c.action.name) == "Clear" && !Told()) {
        EXPECT_EQ(ValueOnFile(Database(), "select count(*) from Ingredients"), 0);
    } else {
        EXPECT_EQ(now, before) << told;
    }
    if (fs::exists(SavedCopy())) {
        EXPECT_EQ(IntegrityOf(SavedCopy()), "ok");
        EXPECT_EQ(DatabaseContent(SavedCopy()), before);
    } else if (std::string(c.action.name) == "Save") {
        EXPECT_TRUE(Told());
    }
    // What SQLite lets through must go through: another program in write-ahead mode, or the hot
    // journal of one that ended, blocks nothing; a reader or a writer still in its cache blocks
    // no copy.
    const std::string name = c.action.name;
    const bool readsOnly = name == "Save" || name == "Export";
    if (name != "ImportWithItsPutBack" &&
        (c.hold == Held::Wal || c.hold == Held::KilledWriter || (readsOnly && LeavesTheFileReadable(c.hold))))
        EXPECT_FALSE(Told()) << told;
    const std::string exported = ReadFileText(Export());
    EXPECT_TRUE(exported == "earlier export" || exported.ends_with("kvo_end:\r\n")) << exported.substr(0, 200);
    if (exported == "earlier export" && std::string(c.action.name) == "Export") EXPECT_TRUE(Told());
}

std::vector<Case> AllCases() {
    const std::pair<Held, const char*> holds[] = {
        {Held::Read, "ReadTransaction"},      {Held::Reserved, "ReservedLock"},
        {Held::SpilledWrite, "SpilledWrite"}, {Held::Exclusive, "ExclusiveLock"},
        {Held::Wal, "WalFramesNotWrittenBack"}, {Held::KilledWriter, "HotJournalOfAKilledWriter"}};
    std::vector<Case> cases;
    for (const Action& action : Actions)
        for (const auto& [hold, name] : holds) cases.push_back({action, hold, name});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Actions, UnderAnotherProgramTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                             return std::string(info.param.action.name) + "_" + info.param.holdName;
                         });

// Another program in write-ahead mode holds the database: the restore puts the chosen data in
// place through SQLite, and when that program ends and writes its log back, nothing old comes back.
TEST_F(OtherProgramTest, ARestoreUnderAnotherProgramsWalPutsTheChosenDataInPlaceForGood) {
    {
        SecondWriter other(Database(), Held::Wal);
        ASSERT_TRUE(other.Holding());
        EXPECT_TRUE(window->RestoreDatabase(candidate.string(), true));
        EXPECT_FALSE(Told());
        EXPECT_EQ(window->grid_Trips->GetNumRows(), 2);
    }
    EXPECT_EQ(IntegrityOf(Database()), "ok");
    EXPECT_EQ(DatabaseContent(Database()), chosen);
    window->RefreshTrips(-1);
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 2);
}

// A candidate in write-ahead mode with committed changes in its -wal: the copy in lost them, and
// left the database in write-ahead mode.
TEST_F(OtherProgramTest, ACandidatesCommittedWalIsRestoredAndTheDatabaseKeepsItsJournalMode) {
    SecondWriter other(candidate, Held::Wal);
    ASSERT_TRUE(other.Holding());
    const std::string withWal = DatabaseContent(candidate);
    ASSERT_NE(withWal, chosen);
    EXPECT_TRUE(window->RestoreDatabase(candidate.string(), true));
    EXPECT_FALSE(Told());
    EXPECT_EQ(DatabaseContent(Database()), withWal);
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Database().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "delete");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The restore of the name a restore killed half-way once left: the copy emptied its own source,
// and the program went on with no tables.
TEST_F(OtherProgramTest, ARestoreOfAFileBesideTheDatabaseNamedLikeItsTemporaryFileRestoresIt) {
    const fs::path partial = Database().string() + ".partial";
    fs::copy_file(candidate, partial);
    EXPECT_TRUE(window->RestoreDatabase(partial.string(), true));
    EXPECT_EQ(DatabaseContent(Database()), chosen);
    EXPECT_EQ(DatabaseContent(partial), chosen);
}

// The database's disk fills while the chosen data is written in: SQLite takes its writes back,
// the user is told why, and the program goes on with the old data.
TEST_F(OtherProgramTest, ARestoreThatFillsTheDiskSaysWhyAndKeepsTheDatabase) {
    RunSqliteOnFile(candidate, "create table Filler( data blob ); insert into Filler with recursive "
                               "n( i ) as ( select 1 union all select i + 1 from n where i < 200 ) "
                               "select randomblob( 4000 ) from n;");
    const std::string before = DatabaseContent(Database());
    {
        FileSizeLimit full(static_cast<rlim_t>(fs::file_size(Database()) + 64 * 1024));
        EXPECT_FALSE(window->RestoreDatabase(candidate.string(), false));
    }
    EXPECT_TRUE(MessageShown("Database File Error", "The database '" + candidate.string() +
                                                        "' could not be put in place:\r\nFile too large"));
    EXPECT_EQ(IntegrityOf(Database()), "ok");
    EXPECT_EQ(DatabaseContent(Database()), before);
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 3);
}

}  // namespace
