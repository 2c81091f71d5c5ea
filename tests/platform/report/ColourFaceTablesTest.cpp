// The colour emoji face's tables read without decoding a picture: each glyph's metrics must be
// those of the picture Qt decodes for it, a face found installed must be the one Qt drew from,
// and bytes cut short or spoilt must never be read past their end nor give another glyph's
// answer.

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <QGuiApplication>
#include <QImage>
#include <QRectF>
#include <QRawFont>
#include <QTextLayout>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "platform/report/ColourFaceTables.h"
#include "platform/report/GlyphRunPainter.h"

namespace {

// The face Qt lays out an apple emoji from, at the size given.
QRawFont EmojiFace(int pixels) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    QTextLayout layout(QString::fromUtf8("a🍎a"), font);
    layout.beginLayout();
    layout.createLine().setLineWidth(1000);
    layout.endLayout();
    for (const QGlyphRun& run : layout.lineAt(0).glyphRuns())
        if (glyph_runs::KindOf(run.rawFont()) == glyph_runs::FaceKind::Pictures) return run.rawFont();
    return {};
}

constexpr quint32 kStrikePixels = 109;   // Noto Color Emoji's one strike

// Each glyph's picture as Qt decodes it has the size its metrics give; and what the layout and
// the pictures rely on: two glyphs of equal metrics in the tables have equal advances and boxes
// in Qt's engine, at any size.
TEST(ColourFaceTablesTest, EveryGlyphsMetricsAreThoseOfThePictureQtDecodesForIt) {
    QRawFont face = EmojiFace(40);
    ASSERT_TRUE(face.isValid()) << "no colour emoji face is installed";
    const std::shared_ptr<const ColourFaceTables> tables = ColourFaceTables::Of(face);
    ASSERT_TRUE(tables) << "the installed file of " << face.familyName().toStdString() << " was not found";
    QRawFont strike = face, layouts = face;
    strike.setPixelSize(kStrikePixels);
    layouts.setPixelSize(95);
    struct Measured {
        qreal advance40, advance95;
        QRectF box40, box95;
        bool operator==(const Measured& o) const {
            return advance40 == o.advance40 && advance95 == o.advance95 && box40 == o.box40 && box95 == o.box95;
        }
    };
    std::map<QByteArray, Measured> measuredOf;
    int read = 0;
    for (quint32 glyph = 0; glyph < 5000; ++glyph) {
        const std::optional<QByteArray> metrics = tables->GlyphMetrics(glyph);
        if (!metrics) continue;
        // Image format 17, small metrics, the PNG's width and height, hmtx.
        ASSERT_EQ(metrics->size(), 2 + 5 + 8 + 4) << "glyph " << glyph;
        // The picture is the strike's bitmap scaled as its advance is.
        const int height = quint8(metrics->at(2)), width = quint8(metrics->at(3)), advance = quint8(metrics->at(6));
        EXPECT_EQ(qFromBigEndian<quint32>(metrics->constData() + 7), width) << "glyph " << glyph;
        EXPECT_EQ(qFromBigEndian<quint32>(metrics->constData() + 11), height) << "glyph " << glyph;
        const double scale = strike.advancesForGlyphIndexes({glyph}).front().x() / advance;
        const QSize picture = strike.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing).size();
        EXPECT_NEAR(picture.width(), width * scale, 1) << "glyph " << glyph;
        EXPECT_NEAR(picture.height(), height * scale, 1) << "glyph " << glyph;
        const Measured measured{face.advancesForGlyphIndexes({glyph}).front().x(),
                                layouts.advancesForGlyphIndexes({glyph}).front().x(), face.boundingRect(glyph),
                                layouts.boundingRect(glyph)};
        EXPECT_TRUE(measuredOf.emplace(*metrics, measured).first->second == measured) << "glyph " << glyph;
        ++read;
    }
    EXPECT_GT(read, 3900);
}

TEST(ColourFaceTablesTest, AGlyphThatShapingMayChangeAloneHasNoAnswer) {
    QRawFont face = EmojiFace(40);
    ASSERT_TRUE(face.isValid()) << "no colour emoji face is installed";
    const std::shared_ptr<const ColourFaceTables> tables = ColourFaceTables::Of(face);
    ASSERT_TRUE(tables);
    struct Case {
        const char* text;
        bool answered;
    } cases[] = {
        {"🍎", true},
        {"🐀", true},
        {"👨", true},    // begins a family's ligature, which needs more glyphs
        {"🇩", false},   // a regional indicator, substituted by the flags' context lookups
        {"#", true},     // a keycap's base: only the keycap's ligature covers it
        {"🏴", true},    // a tag flag's base likewise
        {"\xf3\xa0\x81\xa7", false},   // the tag g, substituted in context
    };
    for (const Case& c : cases) {
        const QList<quint32> glyph = face.glyphIndexesForString(QString::fromUtf8(c.text));
        ASSERT_EQ(glyph.size(), 1) << c.text;
        EXPECT_EQ(tables->LoneGlyphMetrics(glyph.front()).has_value(), c.answered) << c.text;
    }
}

TEST(ColourFaceTablesTest, AnotherFamilyHasACharacterWhereFontconfigSaysSo) {
    struct Case {
        char32_t code;
        const char* family;
        bool other;
    } cases[] = {
        {0x1F34E, "Noto Color Emoji", false},   // the apple: only the colour face
        {0x1F600, "Noto Color Emoji", true},    // DejaVu Sans has the grinning face
        {U'A', "Noto Color Emoji", true},
        {0x1F34E, "DejaVu Sans", true},
        {0x10FFFD, "Noto Color Emoji", false},  // nobody's
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourFaceTables::OtherFamilyHas(c.code, QString::fromUtf8(c.family)), c.other)
            << std::hex << quint32(c.code) << " beside " << c.family;
}

TEST(ColourFaceTablesTest, OnlyAColourFaceHasTheEmojiThatNoTextFaceHas) {
    struct Case {
        char32_t code;
        bool colourOnly;
    } cases[] = {
        {0x2705, true},     // ✅ within the basic plane
        {0x26FA, true},     // ⛺
        {0x1F34E, true},    // the apple
        {0x1F1E9, true},    // a flag's letter
        {0x2764, false},    // DejaVu Sans has the heart
        {0x1F600, false},   // and the grinning face
        {U'1', false},      // a keycap's digit
        {0x10FFFD, false},  // nobody's
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourFaceTables::OnlyAColourFaceHas(c.code), c.colourOnly) << std::hex << quint32(c.code);
}

// The file's bytes and what its tables answer for glyphs throughout it.
struct Answers {
    QByteArray bytes;
    std::vector<std::optional<QByteArray>> answers;
};

std::vector<std::optional<QByteArray>> AnswersOf(const QByteArray& bytes) {
    const ColourFaceTables tables(bytes, 0);
    std::vector<std::optional<QByteArray>> answers;
    for (quint32 glyph = 0; glyph < 4100; glyph += 7) answers.push_back(tables.LoneGlyphMetrics(glyph));
    return answers;
}

// The offset and length of a table of the file (one face).
std::pair<qsizetype, qsizetype> TableOf(const QByteArray& bytes, const char* tag) {
    const auto u16 = [&](qsizetype at) { return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]); };
    const auto u32 = [&](qsizetype at) { return qsizetype(u16(at)) << 16 | u16(at + 2); };
    for (int t = 0; t < u16(4); ++t)
        if (bytes.mid(12 + 16 * t, 4) == tag) return {u32(12 + 16 * t + 8), u32(12 + 16 * t + 12)};
    return {0, 0};
}

TEST(ColourFaceTablesTest, BytesCutShortOrSpoiltAreNeverReadPastTheirEndNorGiveAnotherAnswer) {
    QFile file(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no colour emoji face is installed";
    const QByteArray whole = file.readAll();
    const std::vector<std::optional<QByteArray>> original = AnswersOf(whole);
    ASSERT_GT(std::count_if(original.begin(), original.end(), [](const auto& a) { return a.has_value(); }), 400);
    // Without its substitutions every glyph is answered: what a spoilt GSUB may only add to.
    QByteArray unsubstituted = whole;
    unsubstituted[whole.left(12 + 16 * 64).indexOf("GSUB")] = 'X';
    const std::vector<std::optional<QByteArray>> bare = AnswersOf(unsubstituted);

    std::mt19937 random(31337);
    const auto [gsub, gsubLength] = TableOf(whole, "GSUB");
    const auto [cblc, cblcLength] = TableOf(whole, "CBLC");
    for (int round = 0; round < 60; ++round) {
        // Cut short anywhere: an answer is the whole file's or none.
        const qsizetype length = std::uniform_int_distribution<qsizetype>(0, whole.size())(random);
        const std::vector<std::optional<QByteArray>> cut = AnswersOf(whole.left(length));
        for (std::size_t g = 0; g < cut.size(); ++g)
            if (cut[g]) EXPECT_EQ(*cut[g], *original[g]) << "cut at " << length << ", glyph " << g * 7;
        // Substitutions spoilt: an answer is the glyph's own metrics or none.
        QByteArray spoilt = whole;
        for (int flip = 0; flip < 8; ++flip)
            spoilt[gsub + std::uniform_int_distribution<qsizetype>(0, gsubLength - 1)(random)] = char(random());
        const std::vector<std::optional<QByteArray>> substituted = AnswersOf(spoilt);
        for (std::size_t g = 0; g < substituted.size(); ++g)
            if (substituted[g]) EXPECT_EQ(substituted[g], bare[g]) << "spoilt GSUB, glyph " << g * 7;
        // The directory, the bitmap index or the metrics spoilt: no read past the end (the
        // sanitizers' run watches), and an answer is still a record's format, metrics and advance.
        spoilt = whole;
        for (int flip = 0; flip < 8; ++flip) {
            const qsizetype at = flip % 2 ? cblc + std::uniform_int_distribution<qsizetype>(0, cblcLength - 1)(random)
                                          : std::uniform_int_distribution<qsizetype>(0, 300)(random);
            spoilt[at] = char(random());
        }
        for (const std::optional<QByteArray>& answer : AnswersOf(spoilt))
            if (answer) EXPECT_TRUE(answer->size() == 2 + 5 + 8 + 4 || answer->size() == 2 + 8 + 8 + 4);
    }
}

// A GSUB that sends the reader round one big coverage from many subtables: answered with
// nothing (as a glyph shaping may change) once the reads run out, not after hours.
TEST(ColourFaceTablesTest, TablesThatSendTheReaderRoundAndRoundAreGivenUpOn) {
    QFile file(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no colour emoji face is installed";
    QByteArray bytes = file.readAll();
    const auto u16 = [](QByteArray& to, int value) { to.append(char(value >> 8)).append(char(value)); };
    const auto u32 = [](QByteArray& at, qsizetype offset, quint32 value) {
        for (int b = 0; b < 4; ++b) at[offset + b] = char(value >> (24 - 8 * b));
    };
    const quint32 glyph = 500;   // covered by no lookup of the face
    const int subtables = 60, covered = 30000;
    QByteArray gsub;
    u16(gsub, 1), u16(gsub, 0), u16(gsub, 0), u16(gsub, 0), u16(gsub, 10);   // version, scripts, features, lookups
    u16(gsub, 1), u16(gsub, 4);                                              // one lookup
    u16(gsub, 1), u16(gsub, 0), u16(gsub, subtables);                         // single substitution
    for (int s = 0; s < subtables; ++s) u16(gsub, 6 + 2 * subtables);        // all the same one
    u16(gsub, 1), u16(gsub, 6), u16(gsub, 0);                                // format 1, coverage, delta
    u16(gsub, 1), u16(gsub, covered);
    for (int g = 0; g < covered; ++g) u16(gsub, 1000 + g % 2000);
    const qsizetype record = bytes.left(12 + 16 * 64).indexOf("GSUB");
    u32(bytes, record + 8, static_cast<quint32>(bytes.size()));
    u32(bytes, record + 12, static_cast<quint32>(gsub.size()));
    bytes += gsub;
    const ColourFaceTables tables(bytes, 0);
    EXPECT_TRUE(tables.GlyphMetrics(glyph).has_value());
    EXPECT_FALSE(tables.LoneGlyphMetrics(glyph).has_value());
}

}  // namespace
