/*
 * Reads numbers that the user types, the same way in every locale. ScanNumber is the shared
 * reader: it skips blanks, takes one sign, then digits with at most one '.' or ',', and converts
 * them with from_chars. ParseUserNumber then requires that only blanks follow the number.
 * ParseLeadingUserNumber ignores what follows, and ParseUserQuantity also refuses negatives.
 * QuotedStart and ShowInvalidNumber build the refusal message and send the user back to the field.
 */
#include "platform/forms/UserNumber.h"

#include <charconv>
#include <cmath>

#include <QString>

#include "platform/forms/WControls.h"
#include "platform/forms/WForm.h"
#include "platform/forms/WPrompter.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only space and tab count as blanks, so "1\n" leaves a non-empty rest and is not a number.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

struct Scanned {
    std::optional<double> number;
    std::string_view rest;   // what follows the number
};

// Reads the number at the start of the text, after blanks.
Scanned ScanNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    std::string plain;   // the number with '.' as its separator, for from_chars
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool separator = false;
    bool digits = false;
    std::size_t used = 0;
    // A second separator ends the scan: "1,2,5" gives plain "1.2" and rest ",5".
    for (; used < text.size(); ++used) {
        const char c = text[used];
        if (IsDigit(c)) {
            digits = true;
            plain += c;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
            plain += '.';
        } else {
            break;
        }
    }
    // A sign or separator alone, with no digit, is not a number.
    if (!digits) return {std::nullopt, text};
    if (plain.front() == '.') plain.insert(plain.begin(), '0');   // from_chars wants a digit first
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A digit string too large for a double is refused, not read as infinity.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return {std::nullopt, text};
    // Negating after conversion makes "-0" read as negative zero.
    return {negative ? -value : value, text.substr(used)};
}

}  // namespace

std::optional<double> ParseUserNumber(std::string_view text) {
    const Scanned scanned = ScanNumber(text);
    if (!Trimmed(scanned.rest).empty()) return std::nullopt;
    return scanned.number;
}

std::optional<double> ParseLeadingUserNumber(std::string_view text) { return ScanNumber(text).number; }

std::optional<double> ParseUserQuantity(std::string_view text) {
    const std::optional<double> number = ParseUserNumber(text);
    // Negative zero passes this test, since -0 < 0 is false.
    if (!number || *number < 0) return std::nullopt;
    return *number + 0.0;   // -0 becomes 0
}

std::string QuotedStart(const std::string& text) {
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    qsizetype end = 0;
    while (end < whole.size() && end < MaxQuotedCharacters && whole[end] != '\n' && whole[end] != '\r') ++end;
    if (end > 0 && whole[end - 1].isHighSurrogate()) --end;   // never half a character
    // A text that fits whole is returned as its original bytes, with no "...".
    if (end == whole.size()) return text;
    return whole.left(end).toStdString() + "...";
}

void ShowInvalidNumber(WWindow* field, const std::string& typed) {
    // The message is owned by the field's form when it has one, otherwise by the field itself,
    // which may be null.
    WWindow* owner = field && field->GetForm() ? static_cast<WWindow*>(field->GetForm()) : field;
    const std::optional<double> number = ParseUserNumber(typed);
    // "-2" parses, so it gets the below-zero text, while "abc" gets the not-a-number text.
    const std::string why = number && *number < 0
                                ? "' is below zero.\r\nThe number must not be negative; type a number such as 1.5."
                                : "' is not a number.\r\nType a number such as 1.5.";
    MessageBox(owner, "Invalid number", "'" + QuotedStart(typed) + why, WMessageIcon::Exclamation, WMessageButtons::OK);
    if (!field) return;
    field->SetFocus();
    if (auto* box = dynamic_cast<WTextBox*>(field)) box->SetSelection(0, static_cast<int>(ToQt(box->GetText()).size()));
}
