// The report files write SQLite's own SQL: WITH, CASE, UNION ALL, window functions, round,
// coalesce. Through WQuery (and so through the dialect translator) each statement must give
// exactly what SQLite itself gives for it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/db/DialectTranslator.h"
#include "platform/db/WQuery.h"
#include "tests/support/RandomReals.h"
#include "tests/support/TestDataSource.h"

namespace {

// Formats a real in Qt's C locale as the shortest digits that read back, in plain 'f' notation
// without exponent or group separators; the last test takes it as the reference text of every
// real.
std::string QtShortest(double value) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c.toString(value, 'f', QLocale::FloatingPointShortest).toStdString();
}

// One statement run both through SQLite and through WQuery; name becomes the test name, and
// parameters bind to the question marks in order from index 1.
struct PlainCase {
    std::string name;
    std::string sql;
    std::vector<WDataValue> parameters;
    long rows;   // how many rows SQLite gives, so that a case cannot pass on two empty answers
};

std::ostream& operator<<(std::ostream& out, const PlainCase& c) { return out << c.name; }

// Rows the cases read, and the duplicates and NULLs are inputs the row counts rely on: DayMeals
// holds (1, 1) twice and meal 1 has three MealCourses rows, so their join yields 2 × 3 = 6 rows,
// and the two DayCourses rows bring UnionAllKeepsEveryServing to 8.
const char* const Fixture =
    "insert into People( id, name, appetite ) values( 1, 'Ann', 1.0 ), ( 2, 'Ben', NULL ), ( 3, 'Cat', 0.5 );"
    "insert into Courses( id, name, feeds ) values( 1, 'Stew', 4 ), ( 2, 'Tea', NULL ), ( 3, 'Bread', 0 );"
    "insert into Ingredients( id, name, def_measure ) values( 1, 'Beans', 10 ), ( 2, 'Water', 2 );"
    "insert into CourseIngredients( course, ingredient, measure, amount ) values"
    "  ( 1, 1, 11, 0.5 ), ( 1, 2, 1, 750 ), ( 2, 2, 5, 1 ), ( 3, 1, 10, 100 );"
    "insert into Meals( id, name ) values( 1, 'Supper' );"
    "insert into MealCourses( meal, course ) values( 1, 1 ), ( 1, 2 ), ( 1, 2 );"
    "insert into Trips( id, name, trip_date ) values( 1, 'Hike', '2024-01-30' );"
    "insert into TripDays( id, trip, day_num ) values( 1, 1, 1 ), ( 2, 1, 2 );"
    "insert into DayFoodStops( id, trip_day, food_stop ) values( 1, 1, 7 ), ( 2, 2, 1 );"
    "insert into DayMeals( day_stop, meal ) values( 1, 1 ), ( 1, 1 );"
    "insert into DayCourses( day_stop, course ) values( 1, 2 ), ( 2, 3 );"
    "insert into MealPeople( person, day_stop ) values( 1, 1 ), ( 2, 1 ), ( 3, 1 );";

// Trace of NestedWithAndParameters with {1, 0}: stop 1 has eaters 1.0 + 1.0 (Ben's NULL counted as
// 1.0) + 0.5 = 2.5, while stop 2 has no MealPeople, so coalesce turns its empty sum into 0. Since
// 0 is not 1, only eaters > 0 keeps rows: stop 1's 6 meal servings plus its one DayCourses row, 7
// in all. Share is 2.5 / 4 = 0.625 for Stew and 2.5 / 1.0 for Tea, whose NULL feeds fails feeds >
// 0.
const PlainCase Cases[] = {
    {"WithAndWindowFunction",
     "WITH named AS (SELECT id, name FROM People)\n"
     "SELECT name, row_number() OVER (ORDER BY name DESC) AS place FROM named ORDER BY name", {}, 3},
    {"WindowPartitions",
     "SELECT ci.course, ci.amount, sum(ci.amount) OVER (PARTITION BY ci.course) AS total,\n"
     "       rank() OVER (PARTITION BY ci.course ORDER BY ci.amount DESC) AS place\n"
     "  FROM CourseIngredients ci ORDER BY ci.course, place", {}, 4},
    {"CaseAndCoalesce",
     "SELECT name, CASE WHEN appetite IS NULL THEN 'average' WHEN appetite < 1 THEN 'small' ELSE 'big' END AS eats,\n"
     "       coalesce(appetite, 1.0) AS counted FROM People ORDER BY id", {}, 3},
    {"CaseWithOperand",
     "SELECT id, CASE def_measure WHEN 10 THEN 'weight' WHEN 2 THEN 'volume' ELSE 'other' END FROM Ingredients ORDER BY id",
     {}, 2},
    {"UnionAllKeepsEveryServing",
     "SELECT dm.day_stop, mc.course FROM DayMeals dm JOIN MealCourses mc ON mc.meal = dm.meal\n"
     "UNION ALL\n"
     "SELECT dc.day_stop, dc.course FROM DayCourses dc\n"
     "ORDER BY 1, 2", {}, 8},
    {"RoundAndArithmetic",
     "SELECT round(sum(coalesce(p.appetite, 1.0)) * 750 / 4.0, 2), round(2.345, 2), round(-0.5) FROM People p", {}, 1},
    {"NestedWithAndParameters",
     "WITH stop AS (\n"
     "  SELECT s.id AS stop_id,\n"
     "         (SELECT coalesce(sum(coalesce(p.appetite, 1.0)), 0) FROM MealPeople mp JOIN People p ON p.id = mp.person\n"
     "           WHERE mp.day_stop = s.id) AS eaters\n"
     "    FROM DayFoodStops s JOIN TripDays d ON d.id = s.trip_day WHERE d.trip = ?),\n"
     "serving AS (\n"
     "  SELECT dm.day_stop AS stop_id, mc.course FROM DayMeals dm JOIN MealCourses mc ON mc.meal = dm.meal\n"
     "  UNION ALL SELECT dc.day_stop, dc.course FROM DayCourses dc)\n"
     "SELECT st.stop_id, sv.course, st.eaters / CASE WHEN c.feeds > 0 THEN c.feeds ELSE 1.0 END AS share\n"
     "  FROM stop st JOIN serving sv ON sv.stop_id = st.stop_id JOIN Courses c ON c.id = sv.course\n"
     " WHERE ? = 1 OR st.eaters > 0\n"
     " ORDER BY st.stop_id, sv.course", {1, 0}, 7},
    {"RecursiveWith",
     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT i, i * i FROM n", {}, 5},
    {"LeftJoinOfASubqueryAndGroupBy",
     "SELECT d.day_num, count(x.id) FROM TripDays d\n"
     "  LEFT JOIN (SELECT id, trip_day FROM DayFoodStops WHERE food_stop = 7) AS x ON x.trip_day = d.id\n"
     " GROUP BY d.day_num ORDER BY d.day_num", {}, 2},
    {"ExistsInAndLimit",
     "SELECT name FROM Courses c WHERE EXISTS (SELECT 1 FROM CourseIngredients ci WHERE ci.course = c.id)\n"
     "   AND c.id IN (1, 2, 3) ORDER BY name LIMIT 2 OFFSET 1", {}, 2},
    {"DateFunctionsOnTheTripDate",
     "SELECT d.day_num, date(t.trip_date, '+' || (d.day_num - 1) || ' days'), strftime('%w', t.trip_date)\n"
     "  FROM TripDays d JOIN Trips t ON t.id = d.trip ORDER BY d.day_num", {}, 2},
    {"PrintfSubstrAndNullif",
     "SELECT printf('%.2f', 1.5), substr('JanFebMar', 4, 3), nullif(0, 0), max(1, 2), min(3, 4), iif(1 > 0, 'y', 'n')", {}, 1},
};

// Renders one SQLite cell for comparison: NULL as the word NULL, a real through WDataValue::AsText
// so both sides print reals in the program's format, and anything else through SQLite's own text
// conversion.
std::string CellText(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_FLOAT: return WDataValue(sqlite3_column_double(stmt, column)).AsText();
    default: return reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    }
}

// Reference run: the case against the file through SQLite's C API, opened read-only, returning
// every row as cell texts.
std::vector<std::vector<std::string>> SqliteRows(const std::string& path, const PlainCase& c) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, c.sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Each parameter binds as a 64-bit integer through AsLong, so only whole-number parameters
    // carry over exactly.
    for (std::size_t i = 0; i < c.parameters.size(); ++i)
        sqlite3_bind_int64(stmt, static_cast<int>(i) + 1, c.parameters[i].AsLong());
    // The stmt check lets a failed prepare, already reported above, end with no rows, which the
    // row-count assertion then catches.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int col = 0; col < sqlite3_column_count(stmt); ++col) row.push_back(CellText(stmt, col));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The driver may hand a computed number back as text: numbers compare as numbers.
bool SameCell(const std::string& ours, const std::string& sqlite) {
    // Identical texts match at once; this is the only way NULL or a non-numeric text can match.
    if (ours == sqlite) return true;
    char* endA = nullptr;
    char* endB = nullptr;
    // Otherwise both must parse fully as numbers and agree within 1e-12 times the larger of 1 and
    // the SQLite value's magnitude, e.g. 468.75 against 468.7500000000001.
    const double a = std::strtod(ours.c_str(), &endA);
    const double b = std::strtod(sqlite.c_str(), &endB);
    // The emptiness checks keep an empty text from passing, since strtod stops at its terminator
    // and would read it as 0.
    return !ours.empty() && !sqlite.empty() && *endA == '\0' && *endB == '\0' &&
           std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

class PlainSqlTest : public KestavoDatabaseTest, public ::testing::WithParamInterface<PlainCase> {
protected:
    void SetUp() override {
        KestavoDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        // The transaction must answer a trivial statement before the fixture is written, so a dead
        // connection fails in SetUp rather than in each case.
        WQuery query(&Transaction());
        ASSERT_TRUE(query.Execute("select 1"));
        // The fixture goes in over a separate SQLite connection, not WQuery, so the data never
        // passes through the translator under test; the error text is freed with sqlite3_free.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, Fixture, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

// SQLite's answer first, then the same SQL and parameters through WQuery on the fixture's
// transaction, compared in rows, columns and every cell.
TEST_P(PlainSqlTest, GivesWhatSqliteGives) {
    const PlainCase& c = GetParam();
    const auto expected = SqliteRows(DatabasePath().string(), c);
    ASSERT_EQ(static_cast<long>(expected.size()), c.rows);

    WQuery query(&Transaction());
    query.SetSQL(c.sql);
    for (std::size_t i = 0; i < c.parameters.size(); ++i) query.SetParameter(static_cast<int>(i) + 1, c.parameters[i]);
    // The translation is computed only to show, in failure messages, what reached the driver.
    const std::string translated = Transaction().Translator().Translate(c.sql).sql;
    ASSERT_TRUE(query.Open()) << query.LastError() << "\n" << translated;
    ASSERT_EQ(query.GetNumRows(), c.rows) << translated;
    for (long r = 0; r < query.GetNumRows(); ++r) {
        ASSERT_EQ(query.GetNumColumns(), static_cast<int>(expected[r].size()));
        for (int col = 0; col < query.GetNumColumns(); ++col) {
            const WDataValue& v = query.GetValue(r, col);
            // A null is spelled NULL as in CellText; SameCell then compares numeric texts as
            // numbers.
            const std::string ours = v.IsNull() ? "NULL" : v.AsText();
            EXPECT_TRUE(SameCell(ours, expected[r][col]))
                << "row " << r << " column " << col << ": " << ours << " != " << expected[r][col] << "\n" << translated;
        }
    }
}

// Each case becomes one test named after PlainCase::name.
INSTANTIATE_TEST_SUITE_P(SqliteStatements, PlainSqlTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return info.param.name; });

// Every value is read as the row holds it, whatever the rows before it held: the driver types a
// column of an expression by its first row, and keeps a prepared statement's types from its
// first run. Random columns of integers, reals, zeros, NULLs and texts, read through the same
// statements again and again from other first rows, must give SQLite's own value of each row.
class MixedColumnTest : public PlainSqlTest {
protected:
    // One value as SQLite holds it: type is its storage class, and only the field of that class is
    // filled.
    struct Cell {
        int type = SQLITE_NULL;
        std::int64_t integer = 0;
        double real = 0;
        std::string text;
    };

    // Rebuilds Mix with 40 rows from rand seeded by seed, so each seed gives the same table every
    // run. v has no declared type, so each literal keeps its own storage class: NULL, zero,
    // integers from -1000 to 999, comma-decimal texts, and in two outcomes of six reals with 1 to
    // 1000 as fraction digits.
    void Fill(unsigned seed) {
        std::srand(seed);
        std::string sql = "drop table if exists Mix; create table Mix( id integer primary key, v );";
        for (int id = 1; id <= 40; ++id) {
            std::string value;
            switch (std::rand() % 6) {
            case 0: value = "NULL"; break;
            case 1: value = "0"; break;
            case 2: value = std::to_string(std::rand() % 2000 - 1000); break;
            case 3: value = "'" + std::to_string(std::rand() % 100) + ",5'"; break;
            default: value = std::to_string(std::rand() % 4000 - 2000) + "." + std::to_string(std::rand() % 1000 + 1);
            }
            sql += "insert into Mix( id, v ) values( " + std::to_string(id) + ", " + value + " );";
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Random values as another program writes them: integers across the 64-bit range, reals of
    // any bits (subnormal ones among them) and of 15 to 17 digits, texts that do and do not read
    // as numbers.
    void FillRandom(unsigned seed) {
        std::mt19937_64 random(seed);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "drop table if exists Mix; create table Mix( id integer primary key, v )", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        // One prepared insert serves every row: step must finish with SQLITE_DONE, and reset
        // readies it for the next row, whose two parameters are both bound anew.
        ASSERT_EQ(sqlite3_prepare_v2(db, "insert into Mix( id, v ) values( ?, ? )", -1, &insert, nullptr), SQLITE_OK);
        const char* const Texts[] = {"1,5", "abc", "", "0x10", " 2.5", "1e5", "-0", "12"};
        for (int id = 1; id <= 300; ++id) {
            sqlite3_bind_int(insert, 1, id);
            // Drawn before the kind, bits is stored whole as a signed integer in case 0, negatives
            // included, and picks the text entry in case 4.
            const std::uint64_t bits = random();
            switch (random() % 6) {
            case 0: sqlite3_bind_int64(insert, 2, static_cast<std::int64_t>(bits)); break;
            case 1: sqlite3_bind_double(insert, 2, RandomReal(random, RealKind::AnyBits)); break;
            case 2: sqlite3_bind_double(insert, 2, RandomReal(random, RealKind::Subnormal)); break;
            case 3: sqlite3_bind_double(insert, 2, RandomReal(random, RealKind::Digits15To17)); break;
            case 4: sqlite3_bind_text(insert, 2, Texts[bits % std::size(Texts)], -1, SQLITE_TRANSIENT); break;
            default: sqlite3_bind_null(insert, 2);
            }
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    // Runs sql read-only through SQLite with from bound to its one parameter, and records column 0
    // of each row with its storage class, the reference ExpectSame checks WQuery against.
    std::vector<Cell> Expected(const std::string& sql, std::int64_t from) {
        std::vector<Cell> cells;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_bind_int64(stmt, 1, from);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            Cell cell{sqlite3_column_type(stmt, 0)};
            if (cell.type == SQLITE_INTEGER) cell.integer = sqlite3_column_int64(stmt, 0);
            if (cell.type == SQLITE_FLOAT) cell.real = sqlite3_column_double(stmt, 0);
            if (cell.type == SQLITE_TEXT) cell.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            cells.push_back(cell);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return cells;
    }

    // Each value as SQLite holds it: an integer as that integer, a real as the same double to its
    // last bit, a text as that text.
    static void ExpectSame(const WDataValue& v, const Cell& cell, const std::string& where) {
        // Kind and value must both match, so an integer returned as an equal double still fails,
        // as does a real returned as a long.
        switch (cell.type) {
        case SQLITE_NULL: EXPECT_TRUE(v.IsNull()) << where << ": " << v.AsText(); break;
        case SQLITE_INTEGER:
            EXPECT_TRUE(v.IsLong()) << where << ": " << v.AsText();
            EXPECT_EQ(v.AsLong(), cell.integer) << where;
            break;
        case SQLITE_FLOAT:
            EXPECT_TRUE(v.IsDouble()) << where << ": " << v.AsText();
            // == treats 0.0 and -0.0 as equal, so the sign bits are compared too; the expected
            // real prints through PlainDecimal.
            EXPECT_TRUE(v.AsDouble() == cell.real && std::signbit(v.AsDouble()) == std::signbit(cell.real))
                << where << ": " << v.AsText() << " != " << PlainDecimal(cell.real);
            break;
        default:
            EXPECT_TRUE(v.IsText()) << where;
            EXPECT_EQ(v.AsText(), cell.text) << where;
        }
    }
};

// Each expression varies the kind by row: the CASE forms and max mix v with integer 1 or 0,
// coalesce turns NULL into integer 0, v * 2 follows v, and iif alternates v with the integer id.
// from runs 1, 4, …, 40, so one WQuery opens 14 times, the last run holding only row 40.
TEST_F(MixedColumnTest, EveryRowReadsAsItsOwnValueWhateverTheRowsBeforeIt) {
    const char* const Expressions[] = {
        "v", "CASE WHEN v > 0 THEN v ELSE 1 END", "coalesce(v, 0)", "CASE WHEN v IS NULL THEN NULL WHEN v > 0 THEN v ELSE 1 END",
        "v * 2", "max(v, 0)", "iif(id % 2 = 0, v, id)",
    };
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Fill(seed);
        if (HasFatalFailure()) return;
        for (const char* expression : Expressions) {
            const std::string sql = std::string("select ") + expression + " from Mix where id >= ? order by id";
            WQuery query(&Transaction());
            query.SetSQL(sql);
            // The same prepared statement, first run from every row in turn.
            for (std::int64_t from = 1; from <= 40; from += 3) {
                // from is passed as a long long so it binds as an integer, as in Expected.
                query.SetParameter(1, WDataValue(static_cast<long long>(from)));
                ASSERT_TRUE(query.Open()) << query.LastError();
                const std::vector<Cell> expected = Expected(sql, from);
                ASSERT_EQ(query.GetNumRows(), static_cast<long>(expected.size()));
                for (long r = 0; r < query.GetNumRows(); ++r)
                    ExpectSame(query.GetValue(r, 0), expected[static_cast<std::size_t>(r)],
                               "seed " + std::to_string(seed) + " " + expression + " from " + std::to_string(from) +
                                   " row " + std::to_string(r));
                if (HasFailure()) return;   // one wrong run tells enough
            }
        }
    }
}

// For four seeds, reads all 300 FillRandom rows twice, as v and as STRING( v ), checking each
// value against SQLite's storage and each text against the value.
TEST_F(MixedColumnTest, EveryValueAnotherProgramWroteReadsAsSQLiteHoldsItAndShowsAsAPlainDecimal) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        FillRandom(seed);
        if (HasFatalFailure()) return;
        const std::string sql = "select v from Mix where id >= ? order by id";
        const std::vector<Cell> expected = Expected(sql, 1);
        WQuery values(&Transaction());
        values.SetSQL(sql);
        values.SetParameter(1, WDataValue(1LL));
        ASSERT_TRUE(values.Open()) << values.LastError();
        WQuery texts(&Transaction());
        texts.SetSQL("select STRING( v ) from Mix where id >= ? order by id");
        texts.SetParameter(1, WDataValue(1LL));
        ASSERT_TRUE(texts.Open()) << texts.LastError();
        ASSERT_EQ(values.GetNumRows(), static_cast<long>(expected.size()));
        ASSERT_EQ(texts.GetNumRows(), static_cast<long>(expected.size()));
        for (long r = 0; r < values.GetNumRows(); ++r) {
            const Cell& cell = expected[static_cast<std::size_t>(r)];
            const std::string where = "seed " + std::to_string(seed) + " row " + std::to_string(r);
            ExpectSame(values.GetValue(r, 0), cell, where);
            // The SQL's text of a real is the program's own: the shortest plain decimal that
            // reads back, as Qt's own shortest plain notation writes it.
            const std::string shown = texts.GetValue(r, 0).AsText();
            // For every kind, the SQL's text must equal AsText of the value read directly.
            EXPECT_EQ(shown, values.GetValue(r, 0).AsText()) << where;
            if (cell.type == SQLITE_FLOAT) {
                EXPECT_EQ(shown, QtShortest(cell.real)) << where;
                // No e or E anywhere, so even a huge or subnormal real shows as plain digits.
                EXPECT_EQ(shown.find_first_of("eE"), std::string::npos) << where;
            }
            if (HasFailure()) return;
        }
    }
}

}  // namespace
