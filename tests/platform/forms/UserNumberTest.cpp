/*
 * Table-driven checks of the number readers and of QuotedStart: reading a whole text, reading a
 * number at the start of a text, reading a quantity that may not be negative, and shortening a
 * refused text for a message. Each suite runs one fixture over named cases, and the case name also
 * labels the gtest parameter.
 */
#include "platform/forms/UserNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace {

// expected is std::nullopt where the text must be refused. EXPECT_EQ on optional<double> needs
// exact equality, so "-0,8" must give the very double -0.8.
struct NumberCase {
    const char* name;
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    std::optional<double> expected;
};

class UserNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(UserNumberTest, ReadsTheNumberOrNothing) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ParseUserNumber(c.text), c.expected);
}

// The whole text must be one plain decimal with '.' or ','. A second separator, a blank inside, a
// unit, an exponent, "inf" or hex all refuse, while digits on only one side of the separator are
// enough.
INSTANTIATE_TEST_SUITE_P(Texts, UserNumberTest, testing::Values(
    NumberCase{"point", "1.5", 1.5},
    NumberCase{"comma", "1,5", 1.5},
    NumberCase{"blanksAndTabsAround", " \t1.5  ", 1.5},
    NumberCase{"whole", "12", 12.0},
    NumberCase{"leadingSeparator", ".5", 0.5},
    NumberCase{"trailingSeparator", "2.", 2.0},
    NumberCase{"minus", "-0,8", -0.8},
    NumberCase{"plus", "+3", 3.0},
    NumberCase{"empty", "", std::nullopt},
    NumberCase{"blanks", "   ", std::nullopt},
    NumberCase{"word", "abc", std::nullopt},
    NumberCase{"separatorOnly", ",", std::nullopt},
    NumberCase{"signOnly", "-", std::nullopt},
    NumberCase{"twoSeparators", "1.000,5", std::nullopt},
    NumberCase{"thousandsComma", "1,000.5", std::nullopt},
    NumberCase{"blankInside", "1 5", std::nullopt},
    NumberCase{"unitAfter", "2 cups", std::nullopt},
    NumberCase{"exponent", "1e3", std::nullopt},
    NumberCase{"infinity", "inf", std::nullopt},
    NumberCase{"hex", "0x10", std::nullopt}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

class LeadingNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheNumberAtTheStartAndIgnoresWhatFollows) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ParseLeadingUserNumber(c.text), c.expected);
}

// Reading stops where the number can no longer go on, so "1.2.5" gives 1.2. At least one digit
// must follow any sign or separator, so "-oz" and ".x" give nothing.
INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumberTest, testing::Values(
    NumberCase{"number", "1.5", 1.5},
    NumberCase{"comma", "1,5", 1.5},
    NumberCase{"unitAfter", "2.5 cups", 2.5},
    NumberCase{"blanksBeforeCommaAndUnit", "  2,5cups", 2.5},
    NumberCase{"secondSeparatorEnds", "1.2.5", 1.2},
    NumberCase{"minus", "-2 oz", -2.0},
    NumberCase{"leadingSeparator", ".5 l", 0.5},
    NumberCase{"word", "abc", std::nullopt},
    NumberCase{"wordFirst", "about 2", std::nullopt},
    NumberCase{"signThenWord", "-oz", std::nullopt},
    NumberCase{"separatorThenWord", ".x", std::nullopt},
    NumberCase{"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

class QuantityTest : public testing::TestWithParam<NumberCase> {};

TEST_P(QuantityTest, ReadsANumberThatIsNotNegative) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ParseUserQuantity(c.text), c.expected);
}

// "-0" passes because it is not below zero, and EXPECT_EQ holds -0.0 equal to 0.0.
INSTANTIATE_TEST_SUITE_P(Texts, QuantityTest, testing::Values(
    NumberCase{"fraction", "1,5", 1.5},
    NumberCase{"zero", "0", 0.0},
    NumberCase{"minusZero", "-0", 0.0},
    NumberCase{"negative", "-1", std::nullopt},
    NumberCase{"smallNegative", "-0.001", std::nullopt},
    NumberCase{"word", "abc", std::nullopt}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(UserNumber, TheUsersLocaleDoesNotChangeTheReading) {
    // Saved as a copy, since the next setlocale call may overwrite the string it returns.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fi_FI.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    EXPECT_EQ(ParseUserNumber("1.5"), 1.5);
    EXPECT_EQ(ParseUserNumber("1,5"), 1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
    friend void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }
};

class QuotedStartTest : public testing::TestWithParam<QuoteCase> {};

// A refused text is quoted by its first line and its first characters only, never cut inside a
// character; a message stays a few lines high whatever the text.
TEST_P(QuotedStartTest, QuotesTheStartOfTheFirstLine) {
    const QuoteCase& c = GetParam();
    EXPECT_EQ(QuotedStart(c.text), c.quoted);
}

// The limit counts characters, not bytes: fifty two-byte umlauts give forty of them and "...". A
// carriage return ends the line like a newline, "..." marks any cut, and the four-byte character
// after 39 'x' is dropped whole rather than split.
INSTANTIATE_TEST_SUITE_P(Texts, QuotedStartTest, testing::Values(
    QuoteCase{"short", "abc", "abc"},
    QuoteCase{"empty", "", ""},
    QuoteCase{"exactlyTheLimit", std::string(40, 'x'), std::string(40, 'x')},
    QuoteCase{"overTheLimit", std::string(41, 'x'), std::string(40, 'x') + "..."},
    QuoteCase{"manyLines", "line 0 ; 1.5\nline 1 ; 1.5\n", "line 0 ; 1.5..."},
    QuoteCase{"carriageReturn", "2\r\n3", "2..."},
    QuoteCase{"umlauts", [] { std::string t; for (int i = 0; i < 50; ++i) t += "\xc3\xa4"; return t; }(),
              [] { std::string t; for (int i = 0; i < 40; ++i) t += "\xc3\xa4"; return t + "..."; }()},
    QuoteCase{"emojiAtTheLimit", std::string(39, 'x') + "\xf0\x9f\x8d\xb2tail", std::string(39, 'x') + "..."}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

}  // namespace
