// The report file reader on its own, without any window: malformed files first, then what a
// good file gives.

#include "platform/report/ReportReader.h"

#include <gtest/gtest.h>

namespace {

// Tests ReportReader on report text alone: each malformed file in BadFiles must make Read fail
// with the expected line number and a message fragment, and one good file is then checked field by
// field. Further tests cover number formatting through ParseNumberPattern and FormatReportNumber,
// and text splitting through SplitReportText. The parameterized suites draw their cases from
// constant arrays and name each test instance after the case's name field.
struct BadFile {
    std::string name;
    std::string text;
    int line;                  // the line the error names; 0 for the whole file
    // A fragment the error message must contain, so message wording can change around it without
    // breaking the case.
    std::string messagePart;
};

// Lets gtest show a failing case by its name instead of dumping the whole struct.
std::ostream& operator<<(std::ostream& out, const BadFile& c) { return out << c.name; }

const std::string Head = "report \"R\"\nparameter \"Trip id\" integer\n";

const BadFile BadFiles[] = {
    {"EmptyFile", "", 0, "empty"},
    {"OnlyComments", "# nothing\n\n   # more\n", 0, "empty"},
    {"NoReportLine", "title \"T\"\n", 1, "must start with a \"report\" line"},
    {"SecondReportLine", "report A\nreport B\n", 2, "second \"report\""},
    {"NothingShown", "report A\nparameter x text\n", 0, "shows nothing"},
    {"UnknownStatement", Head + "titel \"T\"\n", 3, "unknown statement \"titel\""},
    {"UnclosedQuote", "report \"Shopping\n", 1, "not closed"},
    {"QuoteInsideWord", "report Shop\"ping\"\n", 1, "quote inside a word"},
    {"NoBlankAfterQuote", "report \"A\"B\n", 1, "blank must follow"},
    {"TooManyWords", "report A B\n", 1, "expected: report <name>"},
    {"BadParameterType", "report A\nparameter x date\n", 2, "integer, number or text"},
    {"BadIntegerDefault", "report A\nparameter x integer default 1.5\n", 2, "whole number"},
    {"DefaultWithoutValue", "report A\nparameter x integer default\n", 2, "default <value>"},
    {"DuplicateParameter", "report A\nparameter x text\nparameter X text\n", 3, "second parameter"},
    {"ParameterWithBrace", "report A\nparameter \"a{b\" text\n", 2, "braces"},
    {"DatasetNotClosed", Head + "dataset d\n  select 1\n", 3, "not closed with \"end\""},
    {"DatasetWithoutSql", Head + "dataset d\n\nend\ntitle T\n", 3, "has no SQL"},
    {"DuplicateDataset", Head + "dataset d\nselect 1\nend\ndataset D\nselect 2\nend\n", 6, "second dataset"},
    {"UnknownParameterInSql", Head + "dataset d\nselect 1\nwhere id = {Trip idd}\nend\n", 5, "no parameter named \"Trip idd\""},
    {"UnclosedParameterInSql", Head + "dataset d\nselect {Trip id\nend\n", 4, "not closed"},
    {"EndWithoutBlock", Head + "end\n", 3, "without a table or dataset"},
    {"TableOfUnknownDataset", Head + "table items\ncolumn A a\nend\n", 3, "no dataset named \"items\""},
    {"TableNotClosed", Head + "dataset d\nselect 1 a\nend\ntable d\ncolumn A a\n", 6, "not closed"},
    {"TableWithoutColumns", Head + "dataset d\nselect 1 a\nend\ntable d\nend\n", 6, "no columns"},
    {"ColumnWithoutColumnName", Head + "dataset d\nselect 1 a\nend\ntable d\ncolumn A\nend\n", 7, "expected: column"},
    {"BadNumberPattern", Head + "dataset d\nselect 1 a\nend\ntable d\ncolumn A a number 0.#0\nend\n", 7, "number pattern"},
    {"BadRoundingWord", Head + "dataset d\nselect 1 a\nend\ntable d\ncolumn A a number 0.## down\nend\n", 7,
     "unknown column setting \"down\""},
    {"WidthOutOfRange", Head + "dataset d\nselect 1 a\nend\ntable d\ncolumn A a width 0\nend\n", 7, "1 to 100"},
    {"WidthsOverAHundred", Head + "dataset d\nselect 1 a, 2 b\nend\ntable d\ncolumn A a width 60\ncolumn B b width 50\nend\n",
     8, "more than 100"},
    {"UnknownStatementInTable", Head + "dataset d\nselect 1 a\nend\ntable d\ncolum A a\nend\n", 7, "in a table"},
    {"GroupNoteWithoutColumn", Head + "dataset d\nselect 1 a\nend\ntable d\ngroup a \"{a}\" note\ncolumn A a\nend\n", 7,
     "note <column>"},
    {"UnclosedField", Head + "title \"Trip {Trip id\"\n", 3, "not closed"},
    {"LoneClosingBrace", Head + "title \"a } b\"\n", 3, "without its '{'"},
    {"UnknownFieldOutsideTable", Head + "title \"{trip_name}\"\n", 3, "no parameter or dataset field named \"trip_name\""},
    {"BadFieldPattern", Head + "title \"{Trip id|0.x}\"\n", 3, "bad number pattern"},
    {"BadPageBandSide", Head + "title T\npageheader middle \"x\"\n", 4, "left, center and right"},
    {"BadOrientation", Head + "page sideways\ntitle T\n", 3, "portrait or landscape"},
};

// Holds no state; each case builds its own reader.
class ReportReaderErrorTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(ReportReaderErrorTest, NamesTheLineAndTheFault) {
    const BadFile& c = GetParam();
    ReportReader reader;
    // On failure Read returns an empty optional, and the details are then read from Error().
    EXPECT_FALSE(reader.Read(c.text).has_value());
    // The streamed Text() prints the whole error when the check fails, which makes a wrong line
    // easier to diagnose.
    EXPECT_EQ(reader.Error().line, c.line) << reader.Error().Text();
    EXPECT_NE(reader.Error().message.find(c.messagePart), std::string::npos) << reader.Error().Text();
    if (c.line > 0) EXPECT_EQ(reader.Error().Text().rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
}

// gtest accepts only letters, digits and underscores in these names, so every case name must be
// unique and written that way.
INSTANTIATE_TEST_SUITE_P(MalformedFiles, ReportReaderErrorTest, ::testing::ValuesIn(BadFiles),
                         [](const auto& info) { return info.param.name; });

// Mixes \r\n, lone \r and \n line endings, opens with bytes ahead of a comment line, escapes
// quotes inside the report name, closes one dataset with uppercase END, and places braces inside
// an SQL comment and an SQL string literal.
const char* const GoodFile =
    "\xEF\xBB\xBF# A report of one trip\r\n"
    "report \"Trip \\\"plan\\\"\"\r\n"
    "page landscape\r\n"
    "parameter \"Trip id\" integer\r\n"
    "parameter unit_type integer default 0\r\n"
    "parameter factor number default 1.5\r\n"
    "dataset trip\r\n"
    "  -- a comment's {braces} and 'quote stay\r\n"
    "  select name, '{not a parameter}' from Trips where id = {Trip id} and {unit_type} >= 0\r\n"
    "  and id = { Trip id }\r\n"
    "end\r\n"
    "dataset lines\r"
    "select 1 a\r"
    "END\r"
    "pageheader left \"{trip.name}\"\r\n"
    "pageheader right \"Kestavo {unit_type}\"\n"
    "pagefooter center \"Page {page} of {pages}\"\n"
    "title \"Sj\xC3\xB8rt\xC3\xB8r {{braces}}\"\n"
    "text \"Factor {factor|0.0#}\"\n"
    "table lines\n"
    "\theading \"Lines\"\n"
    "  empty \"No lines\"\n"
    "  group day \"Day {day}\" note notes\n"
    "  group stop \"{stop}\"\n"
    "  column Ingredient name width 50\n"
    "  column \"Amount\" amount right width 20 number 0.## up\n"
    "  column \"\" note center\n"
    "  when name\n"
    "end\n";

TEST(ReportReaderTest, ReadsEveryPartOfAGoodFile) {
    ReportReader reader;
    const std::optional<ReportDefinition> report = reader.Read(GoodFile);
    ASSERT_TRUE(report.has_value()) << reader.Error().Text();
    // Each escaped \" inside the quoted name becomes a plain quote.
    EXPECT_EQ(report->name, "Trip \"plan\"");
    EXPECT_TRUE(report->landscape);
    ASSERT_EQ(report->parameters.size(), 3u);
    EXPECT_EQ(report->parameters[0].name, "Trip id");
    EXPECT_EQ(report->parameters[0].type, ReportParameterType::Integer);
    EXPECT_FALSE(report->parameters[0].hasDefault);
    EXPECT_EQ(report->parameters[2].type, ReportParameterType::Number);
    // The default is kept as written text, not as a parsed number.
    EXPECT_EQ(report->parameters[2].defaultValue, "1.5");

    ASSERT_EQ(report->datasets.size(), 2u);
    const ReportDataset& trip = report->datasets[0];
    EXPECT_EQ(trip.line, 7);
    // Each {name} in the SQL becomes a ? and appends that parameter's index, in order of
    // appearance: Trip id (0), unit_type (1), then { Trip id } again (0). Blanks inside braces are
    // trimmed, and a parameter used twice is bound twice.
    EXPECT_EQ(trip.parameterOrder, (std::vector<int>{0, 1, 0}));
    // Braces and a lone quote inside a -- comment stay in the SQL as written, not taken as
    // parameters.
    EXPECT_NE(trip.sql.find("-- a comment's {braces} and 'quote stay"), std::string::npos) << trip.sql;
    EXPECT_NE(trip.sql.find("'{not a parameter}' from Trips where id = ? and ? >= 0"), std::string::npos) << trip.sql;
    EXPECT_NE(trip.sql.find("and id = ?"), std::string::npos) << trip.sql;
    // This dataset's lines end in a lone \r, yet its SQL ends in a single \n, and END in capitals
    // still closes the block.
    EXPECT_EQ(report->datasets[1].sql, "select 1 a\n");

    // Page band texts keep their braces as written; fields are not resolved here.
    EXPECT_EQ(report->pageHeader.left.text, "{trip.name}");
    EXPECT_EQ(report->pageFooter.center.text, "Page {page} of {pages}");
    // Only title, text and table become body blocks; page, parameter, dataset and page band lines
    // do not.
    ASSERT_EQ(report->body.size(), 3u);
    EXPECT_EQ(report->body[0].kind, ReportBlock::Kind::Title);
    // The block keeps the source text, doubled braces included; turning {{ into a literal {
    // happens when the text is split into pieces.
    EXPECT_EQ(report->body[0].text.text, "Sj\xC3\xB8rt\xC3\xB8r {{braces}}");
    const ReportTable& table = report->body[2].table;
    EXPECT_EQ(table.dataset, "lines");
    EXPECT_EQ(table.heading.text, "Lines");
    EXPECT_EQ(table.empty.text, "No lines");
    ASSERT_EQ(table.groups.size(), 2u);
    EXPECT_EQ(table.groups[0].note, "notes");
    ASSERT_EQ(table.columns.size(), 3u);
    EXPECT_EQ(table.columns[0].widthPercent, 50);
    EXPECT_EQ(table.columns[1].align, ReportAlign::Right);
    EXPECT_EQ(table.columns[1].format.maxDecimals, 2);
    EXPECT_EQ(table.columns[1].format.rounding, ReportRounding::Up);
    EXPECT_EQ(table.columns[2].title, "");
    EXPECT_EQ(table.columns[2].align, ReportAlign::Center);
    EXPECT_EQ(table.when, "name");
}

// One formatting case: a value, a pattern, a rounding mode and the exact string expected.
struct NumberCase {
    std::string name;
    double value;
    std::string pattern;
    ReportRounding rounding;
    std::string shown;
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) { return out << c.name; }

// Up rounds any positive rest to the next shown step (2.341 gives 2.35, 0.0001 gives 0.01), yet
// products such as 1500 * 0.001 and 0.1 * 3, which miss 1.5 and 0.3 only by double rounding error,
// must not be pushed up a step. Large and small values are expected in plain digits with no
// exponent, and -0.001 must show as "0", never "-0".
const NumberCase Numbers[] = {
    {"TrailingZerosDropped", 1.5, "0.##", ReportRounding::Nearest, "1.5"},
    {"WholeNumberHasNoPoint", 3.0, "0.##", ReportRounding::Nearest, "3"},
    {"NearestRoundsHalfAway", 2.345, "0.##", ReportRounding::Nearest, "2.35"},
    {"NearestRoundsDown", 2.344, "0.##", ReportRounding::Nearest, "2.34"},
    {"UpRoundsAnyRest", 2.341, "0.##", ReportRounding::Up, "2.35"},
    {"UpKeepsAnExactValue", 2.34, "0.##", ReportRounding::Up, "2.34"},
    {"UpIgnoresArithmeticNoise", 1500 * 0.001, "0.##", ReportRounding::Up, "1.5"},
    {"UpIgnoresNoiseBelow", 0.1 * 3, "0.##", ReportRounding::Up, "0.3"},
    {"UpOfATinyAmountShowsOneHundredth", 0.0001, "0.##", ReportRounding::Up, "0.01"},
    {"NearestOfATinyAmountIsZero", 0.0001, "0.##", ReportRounding::Nearest, "0"},
    {"NoNegativeZero", -0.001, "0.##", ReportRounding::Nearest, "0"},
    {"FixedDecimals", 1.5, "0.00", ReportRounding::Nearest, "1.50"},
    {"MixedDecimals", 1.0, "0.0#", ReportRounding::Nearest, "1.0"},
    {"WholePattern", 2.5, "0", ReportRounding::Up, "3"},
    {"LargeNumber", 123456.789, "0.##", ReportRounding::Nearest, "123456.79"},
    {"HugeNumberWhole", 1e300, "0.##", ReportRounding::Nearest, "1" + std::string(300, '0')},
    {"TwoToTheFiftyThirdAsTheListsShowIt", 9007199254740992.0, "0.##", ReportRounding::Up, "9007199254740992"},
    {"SmallFractionPlain", 0.0005, "0.####", ReportRounding::Nearest, "0.0005"},
    {"HundredThousandPlain", 100000.0, "0.00", ReportRounding::Nearest, "100000.00"},
};

class ReportNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReportNumberTest, ShowsAtMostThePatternsDecimals) {
    const NumberCase& c = GetParam();
    ReportNumberFormat format;
    // Parsing fills the decimal settings from the pattern; the pattern carries no rounding word.
    ASSERT_TRUE(ReportReader::ParseNumberPattern(c.pattern, format));
    // Set after parsing so the case's mode replaces whatever the parse left there.
    format.rounding = c.rounding;
    EXPECT_EQ(FormatReportNumber(c.value, format), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ReportNumberTest, ::testing::ValuesIn(Numbers),
                         [](const auto& info) { return info.param.name; });

TEST(ReportReaderTest, SplitsTextsIntoLiteralsAndFields) {
    std::vector<ReportPiece> pieces;
    std::string error;
    // Expected pieces: the literal "a {b} " (both {{ and }} become single braces), field c, the
    // literal " ", field d.e with the format after '|', and the literal "!". That makes 5 pieces,
    // with pieces[2] being the blank.
    ASSERT_TRUE(SplitReportText("a {{b}} {c} {d.e|0.## up}!", pieces, error)) << error;
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].text, "a {b} ");
    EXPECT_TRUE(pieces[1].isField);
    EXPECT_EQ(pieces[1].text, "c");
    EXPECT_EQ(pieces[3].text, "d.e");
    EXPECT_EQ(pieces[3].format.rounding, ReportRounding::Up);
    EXPECT_EQ(pieces[4].text, "!");
}

}  // namespace
