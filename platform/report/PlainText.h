#pragma once
// Plain text (printable ASCII that the font's own face has) measured and drawn without the
// shaper: by its characters' advances and the kerning of each pair, each pair shaped once, as
// the shaper places them (it substitutes no glyph there: the font's letter spacing keeps the
// ligatures out). Most of a report's names and amounts are such text.

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <limits>
#include <optional>
#include <vector>

class QPainter;
class QPointF;

class PlainText {
public:
    // The font as laid out, its metrics and its own face (invalid: no text is plain).
    PlainText(const QFont& font, const QFontMetricsF& metrics, const QRawFont& ownFace);

    // How wide a plain text is at least and at most; for any other text, nothing is known.
    struct Advances {
        double least = 0, most = std::numeric_limits<double>::infinity();
    };
    Advances Bounds(QStringView text);

    // How wide a text is at least by its Latin letters alone, whatever else it holds.
    double LettersAtLeast(QStringView text);

    // Draws a plain line on the baseline through `at` and answers its width; nothing, with
    // nothing drawn, for any other line.
    std::optional<double> Draw(QPainter& painter, const QPointF& at, QStringView line);

private:
    bool Plain(char16_t code);
    double Advance(char16_t code);
    quint32 Glyph(char16_t code);
    double Kerning(char16_t first, char16_t second);

    QFont font_;
    QFontMetricsF metrics_;
    QRawFont ownFace_;
    std::array<signed char, 128> plain_;   // -1 until asked
    std::array<double, 128> advance_;
    std::array<qint64, 128> glyph_;        // -1 until asked
    std::vector<double> kerning_;          // of printable pairs, once shaped
};
