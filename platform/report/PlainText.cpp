#include "platform/report/PlainText.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <cmath>

namespace {

constexpr double kShaperUnit = 1.0 / 64;   // the shaper's fixed point
constexpr int kPrintable = 0x7f - 0x20;

}  // namespace

PlainText::PlainText(const QFont& font, const QFontMetricsF& metrics, const QRawFont& ownFace)
    : font_(font), metrics_(metrics), ownFace_(ownFace) {
    plain_.fill(-1);
    advance_.fill(-1);
    glyph_.fill(-1);
}

// The sum of the advances and pairs, give or take a unit of the shaper's fixed point for each
// character: the shaper rounds each of them, a pair alone as within a line.
PlainText::Advances PlainText::Bounds(QStringView text) {
    double sum = 0;
    char16_t previous = 0;
    for (QChar c : text) {
        const char16_t code = c.unicode();
        if (!Plain(code)) return {};
        sum += Advance(code);
        if (previous != 0) sum += Kerning(previous, code);
        previous = code;
    }
    const double slack = kShaperUnit * static_cast<double>(text.size());
    return {sum - slack, sum + slack};
}

// Each letter is drawn by the font's own face where that has it, kerned only beside another of
// them, and nothing else on the line is narrower than nothing.
double PlainText::LettersAtLeast(QStringView text) {
    double sum = 0;
    char16_t previous = 0;
    for (QChar c : text) {
        const char16_t code = c.unicode();
        const bool letter = code < 0x80 && c.isLetter() && Plain(code);
        if (letter) {
            sum += Advance(code) - kShaperUnit;
            if (previous != 0) sum += Kerning(previous, code);
        }
        previous = letter ? code : 0;
    }
    return sum;
}

// One glyph run: each character's glyph placed by the advances and the kerning of each pair
// before it. Its width is the shaper's own: the sum of those advances and pairs, each its
// fixed-point value.
std::optional<double> PlainText::Draw(QPainter& painter, const QPointF& at, QStringView line) {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(line.size());
    positions.reserve(line.size());
    double x = 0;
    char16_t previous = 0;
    for (QChar c : line) {
        const char16_t code = c.unicode();
        if (!Plain(code)) return std::nullopt;
        if (previous != 0) x += Kerning(previous, code);
        glyphs.push_back(Glyph(code));
        positions.push_back(QPointF(x, 0));
        x += Advance(code);
        previous = code;
    }
    if (glyphs.isEmpty()) return 0.0;
    QGlyphRun run;
    run.setRawFont(ownFace_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(font_.underline());
    run.setOverline(font_.overline());
    run.setStrikeOut(font_.strikeOut());
    painter.drawGlyphRun(at, run);
    return x;
}

bool PlainText::Plain(char16_t code) {
    if (code < 0x20 || code >= 0x7f) return false;
    signed char& plain = plain_[code];
    if (plain < 0) plain = ownFace_.isValid() && ownFace_.supportsCharacter(code) ? 1 : 0;
    return plain == 1;
}

double PlainText::Advance(char16_t code) {
    double& advance = advance_[code];
    if (advance < 0) advance = metrics_.horizontalAdvance(QChar(code));
    return advance;
}

quint32 PlainText::Glyph(char16_t code) {
    qint64& glyph = glyph_[code];
    if (glyph < 0) {
        const QList<quint32> indexes = ownFace_.glyphIndexesForString(QString(QChar(code)));
        glyph = indexes.isEmpty() ? 0 : indexes.first();
    }
    return static_cast<quint32>(glyph);
}

// Each pair is shaped once, when first met.
double PlainText::Kerning(char16_t first, char16_t second) {
    if (kerning_.empty()) kerning_.assign(kPrintable * kPrintable, std::numeric_limits<double>::quiet_NaN());
    double& kerning = kerning_[static_cast<std::size_t>((first - 0x20) * kPrintable + (second - 0x20))];
    if (std::isnan(kerning)) {
        const QChar pair[] = {QChar(first), QChar(second)};
        kerning = metrics_.horizontalAdvance(QString(pair, 2)) - Advance(first) - Advance(second);
    }
    return kerning;
}
