// Copies of the database while another program holds it, and damaged files offered for a
// restore: a copy holds committed data or is refused, nothing damaged is put in place, and the
// program stays connected to its database or says why it is not.

#include <sqlite3.h>

#include <functional>

#include "tests/startup/MainWindowFixture.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FileRefusals.h"
#include "tests/support/SecondWriter.h"

namespace {

constexpr const char* Committed[] = {"Alpine", "Bay", "Coast"};

long CountOnFile(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    long value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

class DatabaseCopyTest : public RunningMainWindowTest {
protected:
    void SetUp() override {
        RunningMainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : Committed)
            ASSERT_TRUE(window->ExecSQL(std::string("insert into Trips( name ) values( '") + name + "' )"));
        window->RefreshTrips(-1);
        prompter.Clear();
    }

    long TripCount() {
        WQuery count(window->transaction_KVO.get());
        count.SetSQL("select count(*) from Trips");
        return count.Open() ? count.GetValue(0, 0).AsLong() : -1;
    }

    // A copy holds the committed trips and nothing else, and SQLite finds it whole.
    static void ExpectCommittedCopy(const fs::path& copy) {
        EXPECT_EQ(IntegrityOf(copy), "ok") << copy;
        EXPECT_EQ(CountOnFile(copy, "select count(*) from Trips"), 3);
        EXPECT_EQ(CountOnFile(copy, "select count(*) from Trips where name like 'Uncommitted%'"), 0);
    }

    static std::vector<std::string> FilesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each way the program copies its database, answering the copy's path when it made one.
struct CopyCase {
    const char* name;
    std::function<std::optional<std::string>(TestMainWindow&, ScriptedPrompter&, const fs::path& elsewhere)> copy;
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
};

const CopyCase CopyCases[] = {
    {"SaveDatabase",
     [](TestMainWindow& window, ScriptedPrompter& prompter, const fs::path& elsewhere) {
         prompter.AnswerFile((elsewhere / "mine.db").string());
         return window.SaveDatabaseCopy(std::nullopt, std::nullopt);
     }},
    {"DatedStartupCopy",
     [](TestMainWindow& window, ScriptedPrompter&, const fs::path&) {
         return window.SaveDatabaseCopy(window.BackupFolder(), std::nullopt);
     }},
    {"ImportSafetyCopy",
     [](TestMainWindow& window, ScriptedPrompter&, const fs::path&) { return window.MakeImportSafetyCopy(); }},
};

class CopyWhileAnotherProgramWritesTest : public DatabaseCopyTest,
                                          public ::testing::WithParamInterface<CopyCase> {};

// The bytes of the file were copied while the other program's uncommitted pages stood in it:
// a damaged copy holding trips that were never committed, and no word of it.
TEST_P(CopyWhileAnotherProgramWritesTest, IsRefusedWithoutACutFileThenTakenWholeOnceItLetsGo) {
    const fs::path elsewhere = root.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(program / "dbbackups");
    const auto beforeBackups = Backups();
    SecondWriter writer(Database(), SecondWriter::Hold::SpilledWrite);
    ASSERT_TRUE(writer.Holding());

    EXPECT_FALSE(GetParam().copy(*window, prompter, elsewhere));
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Database File Error");
    EXPECT_NE(prompter.Messages()[0].text.find("database is locked"), std::string::npos)
        << prompter.Messages()[0].text;
    EXPECT_TRUE(FilesIn(elsewhere).empty());
    EXPECT_EQ(Backups(), beforeBackups);
    EXPECT_FALSE(fs::exists(program / "tmp.db"));
    EXPECT_FALSE(fs::exists(program / "tmp.db.partial"));

    writer.LetGo();
    prompter.Clear();
    const std::optional<std::string> copy = GetParam().copy(*window, prompter, elsewhere);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(prompter.Messages().empty());
    ExpectCommittedCopy(*copy);
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyWhileAnotherProgramWritesTest, ::testing::ValuesIn(CopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A save onto a full disk: the system's reason, and no cut copy.
TEST_F(DatabaseCopyTest, ASaveOntoAFullFileSystemSaysWhyAndLeavesNoFile) {
    const fs::path disk = root.Path() / "disk";
    SmallFileSystem full(disk, 16 * 1024);
    if (!full.Mounted()) GTEST_SKIP() << "no power to mount a file system here";
    prompter.AnswerFile((disk / "mine.db").string());
    EXPECT_FALSE(window->SaveDatabaseCopy(std::nullopt, std::nullopt));
    EXPECT_TRUE(MessageShown("Database File Error", "No space left on device"));
    EXPECT_TRUE(FilesIn(disk).empty());
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), 3);
}

// The save disconnected, copied and connected again without looking: the lock made the connect
// fail, and from then on every list was empty and every command silent.
TEST_F(DatabaseCopyTest, ASaveWhileAnotherProgramLocksTheDatabaseKeepsTheProgramConnected) {
    SecondWriter writer(Database(), SecondWriter::Hold::Exclusive);
    ASSERT_TRUE(writer.Holding());
    const fs::path target = root.Path() / "mine.db";
    prompter.AnswerFile(target.string());
    window->menu_1->FindItem(1001)->Click();
    EXPECT_TRUE(MessageShown("Database File Error", "database is locked"));
    EXPECT_FALSE(fs::exists(target));
    writer.LetGo();
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), 3);
    EXPECT_EQ(window->grid_Trips->GetNumRows(), 3);
}

// A sound file that the driver cannot open as the program's database (a view on a table it
// lacks): the program says so and asks again; Cancel closes it rather than going on without its
// database, whose statements then fail without another word.
TEST_F(DatabaseCopyTest, ADatabaseThatCannotBeOpenedAfterARestoreIsToldAndAskedAgainNotGoneOnWithout) {
    const fs::path chosen = root.Path() / "other.db";
    fs::copy_file(program / "KestavoEmpty.db", chosen);
    RunSqliteOnFile(chosen, "create view Broken as select * from Missing;");
    prompter.Answer(WMessageAnswer::OK);
    EXPECT_FALSE(window->RestoreDatabase(chosen.string(), false));
    ASSERT_EQ(prompter.Messages().size(), 2u);
    for (const auto& shown : prompter.Messages()) {
        EXPECT_EQ(shown.caption, "Database Error");
        EXPECT_NE(shown.text.find("no such table: main.Missing"), std::string::npos) << shown.text;
        EXPECT_EQ(shown.buttons, WMessageButtons::OKCancel);
    }
    EXPECT_FALSE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), -1);
    window->RefreshTrips(-1);
    EXPECT_EQ(prompter.Messages().size(), 2u);
    RunPostedEvents();
    EXPECT_FALSE(window->HasWindow());
}

// A copy of the database whose trips' pages are damaged; its version still reads.
fs::path DamagedCopy(const fs::path& database, const fs::path& copy) {
    fs::copy_file(database, copy);
    const long root = CountOnFile(copy, "select rootpage from sqlite_master where name = 'Trips'");
    const long pageSize = CountOnFile(copy, "PRAGMA page_size");
    std::string bytes = ReadFileText(copy);
    // A leaf page that claims to be an interior page with a child past the file's end.
    const std::size_t at = static_cast<std::size_t>((root - 1) * pageSize);
    bytes[at] = 0x05;
    bytes.replace(at + 8, 4, "\x7f\xff\xff\xff", 4);
    WriteFileText(copy, bytes);
    return copy;
}

struct PutBackCase {
    const char* name;
    std::function<void(TestMainWindow&, ScriptedPrompter&, const fs::path&)> offer;
    friend void PrintTo(const PutBackCase& c, std::ostream* os) { *os << c.name; }
};

const PutBackCase PutBackCases[] = {
    {"RestoreDatabase",
     [](TestMainWindow& window, ScriptedPrompter& prompter, const fs::path& file) {
         prompter.AnswerFile(file.string());
         window.menu_1->FindItem(1002)->Click();
     }},
    {"RestoreFromStartupBackup",
     [](TestMainWindow& window, ScriptedPrompter& prompter, const fs::path& file) {
         prompter.AnswerFile(file.string());
         window.menu_1->FindItem(1003)->Click();
     }},
    {"ImportPutBack",
     [](TestMainWindow& window, ScriptedPrompter&, const fs::path& file) { window.PutBackSafetyCopy(file.string()); }},
};

class DamagedCandidateTest : public DatabaseCopyTest, public ::testing::WithParamInterface<PutBackCase> {};

// Only the version was read: the damaged copy replaced the database, and the next form said
// "database disk image is malformed".
TEST_P(DamagedCandidateTest, IsRefusedAsDamagedAndTheDatabaseStaysAsItWas) {
    fs::create_directories(program / "dbbackups");
    const fs::path damaged = DamagedCopy(Database(), program / "dbbackups" / "Kestavo_20200101_1200.db");
    ASSERT_NE(IntegrityOf(damaged), "ok");
    ASSERT_EQ(CountOnFile(damaged, "select version from DBVersion"), 9);
    ASSERT_TRUE(window->ExecSQL("insert into Trips( name ) values( 'Dune' )"));
    const std::string before = ReadFileText(Database());

    GetParam().offer(*window, prompter, damaged);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Database File Error");
    EXPECT_NE(prompter.Messages()[0].text.find("is damaged"), std::string::npos) << prompter.Messages()[0].text;
    EXPECT_EQ(ReadFileText(Database()), before);
    EXPECT_TRUE(window->transaction_KVO->IsConnected());
    EXPECT_EQ(TripCount(), 4);
    EXPECT_EQ(IntegrityOf(Database()), "ok");
}

INSTANTIATE_TEST_SUITE_P(Offers, DamagedCandidateTest, ::testing::ValuesIn(PutBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The import's put-back of a sound safety copy brings the database back as it was copied.
TEST_F(DatabaseCopyTest, TheImportsSafetyCopyComesBackWhole) {
    ASSERT_TRUE(window->MakeImportSafetyCopy());
    ASSERT_TRUE(window->ExecSQL("delete from Trips"));
    window->PutBackSafetyCopy(window->programFolder + "tmp.db");
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_EQ(TripCount(), 3);
    EXPECT_EQ(IntegrityOf(Database()), "ok");
}

// The check reads the indexes of the name columns in the names' own order, as the driver wrote
// them: a sound database with names beyond ASCII is no damaged one.
TEST_F(DatabaseCopyTest, ACopyIndexedInTheNamesOrderIsRestored) {
    for (const char* name : {"\u00c9mile", "eve", "Zo\u00eb", "\u00c5ngstr\u00f6m", "zeta", "\u00d6l", "\u00e9t\u00e9"})
        ASSERT_TRUE(window->ExecSQL(std::string("insert into Trips( name ) values( '") + name + "' )"));
    const auto copy = window->SaveDatabaseCopy(root.Path().string() + "/", std::string("named.db"));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(window->ExecSQL("delete from Trips"));
    EXPECT_TRUE(window->RestoreDatabase(*copy, true));
    EXPECT_TRUE(prompter.Messages().empty()) << prompter.Messages()[0].text;
    EXPECT_EQ(TripCount(), 10);
}

}  // namespace
