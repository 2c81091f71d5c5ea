/*
 * Converts one query value to the kind a caller asks for. Text becomes a number only when the
 * whole text, after blanks are trimmed, parses as one, with a single leading '+' allowed. Doubles
 * read as integers are clamped to the 64-bit range. Doubles become text through KvoDecimalText,
 * the routine that also writes numbers into SQL text. Bytes become text byte for byte, and the
 * other kinds become bytes through their text.
 */
#include "platform/db/WDataValue.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/db/collation/DecimalText.h"

namespace {

// Leading and trailing blanks are allowed around a number held as text, nothing else.
std::string_view Trimmed(const std::string& text) {
    // Only spaces and tabs are trimmed, so " 12\t" becomes "12", while "12\n" keeps its newline
    // and fails to parse.
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
    return view;
}

// The trimmed view must be read to its end, so "1.5x" fails and leaves out unchanged for its
// caller to ignore. The '+' is skipped by hand because from_chars does not accept one.
bool ParseDouble(const std::string& text, double& out) {
    const std::string_view view = Trimmed(text);
    if (view.empty()) return false;
    const char* first = view.data();
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, view.data() + view.size(), out);
    return ec == std::errc() && end == view.data() + view.size();
}

// A double beyond the 64-bit range reads as the nearest 64-bit value: converting it as it is
// would be undefined.
std::int64_t ClampedLong(double d) {
    // An infinity or NaN reads as 0.
    if (!std::isfinite(d)) return 0;
    // This limit rounds to 2^63 as a double, so 1e19 gives INT64_MAX. Inside the range the cast
    // truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::string PlainDecimal(double value) {
    // The SQL text of a number (STRING) is written by the same code.
    char buffer[KvoDecimalTextMax];
    // KvoDecimalText returns the number of characters it wrote, so the string takes exactly that
    // many from the buffer.
    return std::string(buffer, static_cast<std::size_t>(KvoDecimalText(value, buffer)));
}

std::int64_t WDataValue::AsLong() const {
    // A text is tried as an exact integer before it is tried as a double, so "9007199254740993"
    // keeps every digit instead of rounding through a double. "2.7" reaches the double path and
    // gives 2, and "abc" gives 0.
    if (const auto* v = std::get_if<std::int64_t>(&value_)) return *v;
    if (const auto* v = std::get_if<double>(&value_)) return ClampedLong(*v);
    if (const auto* v = std::get_if<std::string>(&value_)) {
        const std::string_view view = Trimmed(*v);
        std::int64_t result = 0;
        const char* first = view.data();
        if (!view.empty() && *first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, view.data() + view.size(), result);
        if (ec == std::errc() && end == view.data() + view.size()) return result;
        double d = 0;
        if (ParseDouble(*v, d)) return ClampedLong(d);
    }
    return 0;
}

double WDataValue::AsDouble() const {
    if (const auto* v = std::get_if<double>(&value_)) return *v;
    // Integers above 2^53 in magnitude may round to the nearest double.
    if (const auto* v = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*v);
    if (const auto* v = std::get_if<std::string>(&value_)) {
        double d = 0;
        if (ParseDouble(*v, d)) return d;
    }
    return 0.0;
}

std::string WDataValue::AsText() const {
    // A text is returned unchanged even when it holds a number.
    if (const auto* v = std::get_if<std::string>(&value_)) return *v;
    if (const auto* v = std::get_if<std::int64_t>(&value_)) return std::to_string(*v);
    if (const auto* v = std::get_if<double>(&value_)) {
        return PlainDecimal(*v);
    }
    if (const auto* v = std::get_if<Bytes>(&value_)) return std::string(v->begin(), v->end());
    return {};
}

WDataValue::Bytes WDataValue::AsBytes() const {
    if (const auto* v = std::get_if<Bytes>(&value_)) return *v;
    if (const auto* v = std::get_if<std::string>(&value_)) return Bytes(v->begin(), v->end());
    // NULL gives no bytes. A number gives the bytes of its text, so 1.5 gives the three bytes
    // "1.5".
    if (IsNull()) return {};
    const std::string text = AsText();
    return Bytes(text.begin(), text.end());
}
