/*
 * Checks WDataValue's conversions and its text form of reals. A table of values of every kind
 * states what AsLong, AsDouble and AsText must give, including text that does not read as a
 * number, out-of-range numbers that clamp to the nearest long, and bytes with an embedded zero.
 * PlainDecimal is checked against fixed numbers, both ways through WDataValue, and against Qt's
 * shortest plain notation over random bit patterns. The last tests cover kind queries, SetNull and
 * AsBytes, and that a comma-decimal C locale changes no number's text.
 */
#include "platform/db/WDataValue.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// The same reference formatter as in the SQL tests: Qt's C locale, shortest round-trip digits,
// plain notation, no group separators.
std::string QtShortest(double value) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c.toString(value, 'f', QLocale::FloatingPointShortest).toStdString();
}

struct ConversionCase {
    std::string name;
    WDataValue value;
    std::int64_t asLong;
    double asDouble;
    std::string asText;
};

std::ostream& operator<<(std::ostream& out, const ConversionCase& c) { return out << c.name; }

class WDataValueConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(WDataValueConversionTest, ConvertsWithoutThrowing) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(c.value.AsLong(), c.asLong);
    EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble);
    EXPECT_EQ(c.value.AsText(), c.asText);
}

// Worked cases: 1.5 gives long 1; " 2.25 " reads as 2 and 2.25 but keeps its spaces as text; a
// word reads as 0; 1.5e21 and "-2e30" clamp to INT64_MAX and INT64_MIN; bytes with a zero inside
// keep all three characters as text.
INSTANTIATE_TEST_SUITE_P(
    Values, WDataValueConversionTest,
    ::testing::Values(ConversionCase{"Null", WDataValue(), 0, 0.0, ""},
                      ConversionCase{"Integer", WDataValue(42), 42, 42.0, "42"},
                      ConversionCase{"NegativeInteger", WDataValue(-7LL), -7, -7.0, "-7"},
                      ConversionCase{"Double", WDataValue(1.5), 1, 1.5, "1.5"},
                      ConversionCase{"WholeDouble", WDataValue(2.0), 2, 2.0, "2"},
                      ConversionCase{"IntegerText", WDataValue("17"), 17, 17.0, "17"},
                      ConversionCase{"DecimalText", WDataValue(" 2.25 "), 2, 2.25, " 2.25 "},
                      ConversionCase{"WordText", WDataValue("oats"), 0, 0.0, "oats"},
                      ConversionCase{"DoubleBeyondTheLongRangeIsTheNearestLong", WDataValue(1.5e21), INT64_MAX, 1.5e21,
                                     "1500000000000000000000"},
                      ConversionCase{"TextBeyondTheLongRangeIsTheNearestLong", WDataValue("-2e30"), INT64_MIN, -2e30,
                                     "-2e30"},
                      ConversionCase{"EmptyText", WDataValue(""), 0, 0.0, ""},
                      ConversionCase{"Bytes", WDataValue(WDataValue::Bytes{'a', 0, 'b'}), 0, 0.0,
                                     std::string("a\0b", 3)}),
    [](const auto& info) { return info.param.name; });

struct DecimalCase {
    std::string name;
    double value;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const DecimalCase& c) { return out << c.name; }

class PlainDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

// Checks both directions: the text of a double, and that reading the text back gives the same
// double, compared exactly.
TEST_P(PlainDecimalTest, ANumberShowsAsTheShortestPlainDecimalThatReadsBack) {
    const DecimalCase& c = GetParam();
    EXPECT_EQ(PlainDecimal(c.value), c.text);
    EXPECT_EQ(WDataValue(c.value).AsText(), c.text);
    EXPECT_EQ(WDataValue(c.text).AsDouble(), c.value);
}

// 1e300 shows its one significant digit followed by 300 zeros, and 5e-324 its single digit 5 at
// the 324th decimal place.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PlainDecimalTest,
    ::testing::Values(DecimalCase{"SmallFractionHasNoExponent", 0.0005, "0.0005"},
                      DecimalCase{"RoundHundredThousandHasNoExponent", 100000.0, "100000"},
                      DecimalCase{"OneThirdToItsLastDigit", 1.0 / 3, "0.3333333333333333"},
                      DecimalCase{"SixteenDigits", 123456.7890123456, "123456.7890123456"},
                      DecimalCase{"TwoToTheFiftyThird", 9007199254740992.0, "9007199254740992"},
                      DecimalCase{"OneTenth", 0.1, "0.1"},
                      DecimalCase{"NegativeZero", -0.0, "-0"},
                      DecimalCase{"Negative", -2.5, "-2.5"},
                      DecimalCase{"Huge", 1e300, "1" + std::string(300, '0')},
                      DecimalCase{"SmallestSubnormal", 5e-324, "0." + std::string(323, '0') + "5"}),
    [](const auto& info) { return info.param.name; });

// Qt's own shortest plain notation is the truth over random bits.
TEST(PlainDecimalTest, EveryDoubleShowsAsQtsShortestPlainNotation) {
    // Seed 56 fixes the 20000 bit patterns; memcpy reinterprets each as a double, infinities and
    // NaNs are skipped, and the bits are printed on failure to reproduce it.
    std::mt19937_64 random(56);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(PlainDecimal(value), QtShortest(value)) << bits;
    }
}

TEST(WDataValueTest, KindsAndNull) {
    EXPECT_TRUE(WDataValue::Null().IsNull());
    EXPECT_TRUE(WDataValue(3).IsLong());
    EXPECT_TRUE(WDataValue(3.0).IsDouble());
    EXPECT_TRUE(WDataValue("x").IsText());
    EXPECT_TRUE(WDataValue(WDataValue::Bytes{}).IsBytes());
    WDataValue v("x");
    v.SetNull();
    EXPECT_TRUE(v.IsNull());
    EXPECT_EQ(WDataValue("ab").AsBytes(), (WDataValue::Bytes{'a', 'b'}));
    EXPECT_TRUE(WDataValue().AsBytes().empty());
}

// The locale name is copied because a later setlocale may overwrite the returned text; the checks
// use EXPECT, so the restore at the end runs even when one fails.
TEST(WDataValueTest, NumbersUseAPointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fi_FI.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(WDataValue(0.5).AsText(), "0.5");
    EXPECT_EQ(WDataValue(123456.7890123456).AsText(), "123456.7890123456");
    EXPECT_DOUBLE_EQ(WDataValue("0.5").AsDouble(), 0.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
