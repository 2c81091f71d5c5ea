// The pictures that carry colour emoji onto paper, as a PDF writer or a printer receives them: a
// device that keeps every image drawn on it stands for the paper. Each picture must be what Qt's
// own glyph cache draws for the same glyphs at the same scale, pixel for pixel, whether it was
// made where drawn or ahead of the pages on other threads, and stand where Qt's layout of its
// line puts it.

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/FontMeasure.h"
#include "platform/report/GlyphRunPainter.h"

namespace {

// Paper that keeps what is drawn on it as images, where they were drawn in the painter's units.
class ImagePaper : public QPaintDevice {
public:
    struct Drawn {
        QRectF where;
        QImage image;
    };
    const std::vector<Drawn>& DrawnImages() const { return engine_.drawn; }
    void Clear() { engine_.drawn.clear(); }

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 100000;
        case PdmWidthMM:
        case PdmHeightMM: return 3528;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 720;
        case PdmDepth: return 32;
        case PdmNumColors: return 0;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath&) override {}   // the text between the emoji
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPixmap(const QRectF& where, const QPixmap& pixmap, const QRectF&) override {
            drawn.push_back({where, pixmap.toImage()});
        }
        void drawImage(const QRectF& where, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override {
            drawn.push_back({where, image});
        }
        Type type() const override { return QPaintEngine::User; }
        std::vector<Drawn> drawn;
    };
    mutable Engine engine_;
};

// Each emoji of the text as the layout's glyph run of it, at the layout's resolution and size.
std::vector<QGlyphRun> EmojiRuns(const QString& text, int pixels) {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(28346);   // 720 dots an inch, as the report lays out
        image.setDotsPerMeterY(28346);
        return image;
    }();
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    QTextLayout layout(text, font, &device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    std::vector<QGlyphRun> runs;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const int from = static_cast<int>(text.indexOf(word));
        for (const QGlyphRun& run : line.glyphRuns(from, static_cast<int>(word.size())))
            if (glyph_runs::KindOf(run.rawFont()) == glyph_runs::FaceKind::Pictures) runs.push_back(run);
    }
    return runs;
}

// The picture Qt's glyph cache draws of the run, on a picture of that size whose top left is
// the run's `topLeft` (its units) at the scale.
QImage QtsPicture(const QGlyphRun& run, QSize size, QPointF topLeft, double scale) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.translate(-topLeft);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(), run);
    return picture;
}

// Draws each run on the paper at the scale and checks its picture against Qt's; `ahead`: after
// the pictures were made ready for the whole set.
void ExpectQtsPictures(const std::vector<QGlyphRun>& runs, double scale, bool ahead, const std::string& what) {
    ImagePaper paper;
    QPainter painter(&paper);
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    std::unique_ptr<glyph_runs::PicturesAhead> madeAhead;
    if (ahead) {
        madeAhead = std::make_unique<glyph_runs::PicturesAhead>(runs, painter);
        EXPECT_GT(madeAhead->Glyphs(), runs.size() / 2) << what << ": nothing went to the workers";
    }
    const QPointF origin(1000.5, 2000.25);
    int checked = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        paper.Clear();
        glyph_runs::DrawAsPicture(painter, runs[r], origin);
        ASSERT_EQ(paper.DrawnImages().size(), 1u) << what << ", run " << r;
        const ImagePaper::Drawn& drawn = paper.DrawnImages().front();
        const QImage qts = QtsPicture(runs[r], drawn.image.size(), drawn.where.topLeft() - origin, scale);
        EXPECT_TRUE(drawn.image.convertToFormat(QImage::Format_ARGB32_Premultiplied) == qts)
            << what << ": the picture of run " << r << " differs from Qt's drawing of its glyphs";
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(runs.size()));
}

// The runs that the colour face draws, of a text of every code point of two blocks of emoji
// (the text face has many of them, the layout takes those from there) and sequences: the emoji
// selector, keycaps, flags, a skin tone, a family, a heart on fire.
std::vector<QGlyphRun> ColourRuns(int pixels) {
    QString text = QString::fromUtf8("❤️ ☎️ 1️⃣ #️⃣ 🇩🇪 🇯🇵 🏴󠁧󠁢󠁳󠁣󠁴󠁿 👍🏽 👨‍👩‍👧 ❤️‍🔥 🏕️ ");
    for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x1F300, 0x1F5FF}, {0x1F900, 0x1F9FF}})
        for (char32_t code = first; code <= last; ++code) text += QString::fromUcs4(&code, 1) + QLatin1Char(' ');
    return EmojiRuns(text, pixels);
}

// Every `step`th of the runs from `first`.
std::vector<QGlyphRun> Every(const std::vector<QGlyphRun>& runs, std::size_t first, std::size_t step) {
    std::vector<QGlyphRun> some;
    for (std::size_t r = first; r < runs.size(); r += step) some.push_back(runs[r]);
    return some;
}

// The layout's size of the ingredients' names, and that of a plan's notes.
class GlyphRunPainterTest : public ::testing::TestWithParam<int> {};

TEST_P(GlyphRunPainterTest, APictureMadeWhereDrawnIsWhatQtsGlyphCacheDraws) {
    const std::vector<QGlyphRun> runs = Every(ColourRuns(GetParam()), 0, 4);
    ASSERT_GT(runs.size(), 100u) << "no colour emoji face is installed";
    for (const double scale : {1.0, 600.0 / 720.0, 0.5, 0.25, 96.0 / 720.0 * 0.86})
        ExpectQtsPictures(runs, scale, false, "made where drawn at " + std::to_string(scale));
}

TEST_P(GlyphRunPainterTest, APictureMadeAheadOnOtherThreadsIsWhatQtsGlyphCacheDraws) {
    const std::vector<QGlyphRun> runs = Every(ColourRuns(GetParam()), 1, 4);
    ASSERT_GT(runs.size(), 100u) << "no colour emoji face is installed";
    for (const double scale : {0.7, 0.41})
        ExpectQtsPictures(runs, scale, true, "made ahead at " + std::to_string(scale));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GlyphRunPainterTest, ::testing::Values(95, 62));

// Latin words with emoji between them, as an ingredient's name or a note holds them.
QString RandomLine(std::mt19937& random) {
    static const char* const pool[] = {"Ingredient", "12", "oats", "(fine)", "[dry]", "AVA", "Wave", "To", "L'Y",
                                       "🍎", "🥕", "🐀", "❤️", "❤️‍🔥", "👨‍👩‍👧", "👍🏽", "🇩🇪", "🏕️", "1️⃣",
                                       "✅", "⭐", "❌", "⛺", "⚽", "✨", "⏰", "#️⃣", "☎️"};
    std::uniform_int_distribution<int> words(2, 9), pick(0, static_cast<int>(std::size(pool)) - 1), blanks(0, 2);
    QString line;
    for (int w = words(random); w > 0; --w) {
        line += QString::fromUtf8(pool[pick(random)]);
        if (w > 1) line += QString(blanks(random), QLatin1Char(' '));
    }
    return line;
}

// Each emoji of a line drawn on paper stands where Qt's own layout of the whole line puts it:
// the Latin text before it is measured as drawn, to the shaper's fixed point.
TEST(FontMeasurePaperTest, AnEmojiAmongLatinWordsStandsWhereQtsLayoutOfTheLinePutsIt) {
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(28346);
    device.setDotsPerMeterY(28346);
    std::mt19937 random(2718);
    int placed = 0;
    for (const int pixels : {95, 62, 83}) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(pixels);
        font.setHintingPreference(QFont::PreferNoHinting);
        FontMeasure measure(font, &device);
        for (int i = 0; i < 150; ++i) {
            const QString line = RandomLine(random);
            QTextLayout qt(line, measure.Font(), &device);
            qt.beginLayout();
            QTextLine qtLine = qt.createLine();
            qtLine.setLineWidth(FontMeasure::kUnboundedWidth);
            qt.endLayout();
            std::vector<QPointF> expected;   // each colour run's box: its leftmost glyph, its face's ascent above the baseline
            for (const QGlyphRun& run : qtLine.glyphRuns()) {
                if (glyph_runs::KindOf(run.rawFont()) != glyph_runs::FaceKind::Pictures) continue;
                double left = run.positions().front().x();
                for (const QPointF& at : run.positions()) left = std::min(left, at.x());
                expected.emplace_back(left, run.positions().front().y() - qtLine.ascent() - run.rawFont().ascent());
            }
            std::sort(expected.begin(), expected.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
            ImagePaper paper;
            QPainter painter(&paper);
            painter.scale(600.0 / 720.0, 600.0 / 720.0);
            const QPointF at(100, 500);
            measure.Draw(painter, at, measure.Lay(line, FontMeasure::kUnboundedWidth), 0);
            std::vector<QPointF> drawn;
            for (const ImagePaper::Drawn& image : paper.DrawnImages()) drawn.push_back(image.where.topLeft() - at);
            std::sort(drawn.begin(), drawn.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
            ASSERT_EQ(drawn.size(), expected.size()) << line.toStdString();
            for (std::size_t e = 0; e < expected.size(); ++e) {
                EXPECT_DOUBLE_EQ(drawn[e].x(), expected[e].x()) << line.toStdString() << ", emoji " << e << " at " << pixels;
                EXPECT_DOUBLE_EQ(drawn[e].y(), expected[e].y()) << line.toStdString() << ", emoji " << e << " at " << pixels;
                ++placed;
            }
        }
    }
    EXPECT_GT(placed, 600);
}

// Each emoji text in a line of Latin words and in one without, in the measure's font, laid out
// and drawn on paper: each colour glyph is Qt's picture of the glyph that Qt's layout of the
// whole line gives, where that layout puts it, and the apple after it stands where Qt puts it;
// the line is as tall as Qt's. Answers how many pictures were held to Qt's, pixel for pixel.
int ExpectLaidOutAndDrawnAsQt(FontMeasure& measure, QPaintDevice& device, const QString& emoji, int pixels) {
    const double scale = 600.0 / 720.0;
    int checked = 0;
    for (const QString& line : {QStringLiteral("Apple ") + emoji + QStringLiteral(" fine 🍎"), emoji + QStringLiteral(" 12 🍎")}) {
        const std::string what = line.toStdString() + " at " + std::to_string(pixels);
        QTextLayout qt(line, measure.Font(), &device);
        qt.beginLayout();
        QTextLine qtLine = qt.createLine();
        qtLine.setLineWidth(FontMeasure::kUnboundedWidth);
        qt.endLayout();
        std::vector<QGlyphRun> expected;
        for (const QGlyphRun& run : qtLine.glyphRuns())
            if (glyph_runs::KindOf(run.rawFont()) == glyph_runs::FaceKind::Pictures) expected.push_back(run);
        std::sort(expected.begin(), expected.end(), [](const QGlyphRun& a, const QGlyphRun& b) {
            return a.positions().front().x() < b.positions().front().x();
        });
        const LaidText laid = measure.Lay(line, FontMeasure::kUnboundedWidth);
        EXPECT_EQ(laid.lines.size(), 1u) << what;
        if (laid.lines.size() != 1) continue;
        EXPECT_DOUBLE_EQ(laid.lines.front().ascent, std::max(measure.Ascent(), qtLine.ascent())) << what;
        ImagePaper paper;
        QPainter painter(&paper);
        painter.scale(scale, scale);
        const QPointF at(100, 500);
        measure.Draw(painter, at, laid, 0);
        std::vector<ImagePaper::Drawn> drawn = paper.DrawnImages();
        std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.where.x() < b.where.x(); });
        // Where a text face has the emoji, Qt draws it as text, not as a picture.
        EXPECT_EQ(drawn.size(), expected.size()) << what;
        if (drawn.size() != expected.size()) continue;
        for (std::size_t e = 0; e < expected.size(); ++e) {
            const QPointF where = drawn[e].where.topLeft() - at;
            double left = expected[e].positions().front().x();
            for (const QPointF& p : expected[e].positions()) left = std::min(left, p.x());
            EXPECT_DOUBLE_EQ(where.x(), left) << what << ", emoji " << e;
            EXPECT_DOUBLE_EQ(where.y(), expected[e].positions().front().y() - qtLine.ascent() - expected[e].rawFont().ascent())
                << what << ", emoji " << e;
        }
        if (expected.size() != 2) continue;
        const QImage qts = QtsPicture(expected.front(), drawn.front().image.size(),
                                      drawn.front().where.topLeft() - at + QPointF(0, qtLine.ascent()), scale);
        EXPECT_TRUE(drawn.front().image.convertToFormat(QImage::Format_ARGB32_Premultiplied) == qts)
            << what << ": not Qt's picture of its glyph";
        ++checked;
    }
    return checked;
}

// The report's layout device and the two faces of the tests below: the serif face lacks the
// emoticons that the sans face has, and Qt takes them from there.
struct PaperFace {
    QString family;
    int pixels;
};
const PaperFace kPaperFaces[] = {{QString(), 95}, {QStringLiteral("DejaVu Serif"), 62}};

QImage LayoutDevice() {
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(28346);
    device.setDotsPerMeterY(28346);
    return device;
}

QFont PaperFont(const PaperFace& face) {
    QFont font(face.family.isEmpty() ? QGuiApplication::font().family() : face.family);
    font.setPixelSize(face.pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Every lone emoji of the colour face, within the basic plane (✅ ⭐ ⛺, and the signs a text face
// also has) and beyond it, in two faces (the layout takes most from the colour face's tables,
// without Qt, after the first; where another face has it, Qt takes it from there).
TEST(FontMeasurePaperTest, EveryLoneEmojiIsLaidOutAndDrawnAsQtsLayoutOfItsLine) {
    QImage device = LayoutDevice();
    int checked = 0;
    for (const PaperFace& face : kPaperFaces) {
        FontMeasure measure(PaperFont(face), &device);
        const QRawFont colour = EmojiRuns(QString::fromUtf8("🍎"), face.pixels).front().rawFont();
        for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x21, 0x33ff}, {0x1F000, 0x1FAFF}})
            for (char32_t code = first; code <= last; ++code)
                if (colour.supportsCharacter(code))
                    checked += ExpectLaidOutAndDrawnAsQt(measure, device, QString::fromUcs4(&code, 1), face.pixels);
    }
    EXPECT_GT(checked, 2000);
}

// The sequences of a colour face: each of its ligatures (a ZWJ sequence, a flag, a skin tone, a
// keycap) as the characters of its glyphs, read from its tables.
std::vector<QString> Sequences(const QRawFont& face) {
    QHash<quint32, char32_t> characterOf;
    for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x20, 0x33ff}, {0xfe00, 0xfe0f}, {0x1F000, 0x1FAFF},
                                      {0xE0020, 0xE007F}})
        for (char32_t code = first; code <= last; ++code)
            if (face.supportsCharacter(code))
                characterOf.insert(face.glyphIndexesForString(QString::fromUcs4(&code, 1)).value(0), code);
    const QByteArray gsub = face.fontTable("GSUB");
    const auto u16 = [&](qsizetype at) -> quint32 {
        return at >= 0 && at + 2 <= gsub.size() ? quint32(quint8(gsub[at])) << 8 | quint8(gsub[at + 1]) : 0;
    };
    const auto u32 = [&](qsizetype at) { return u16(at) << 16 | u16(at + 2); };
    std::vector<QString> sequences;
    const qsizetype lookups = u16(8);
    for (quint32 l = 0; l < u16(lookups); ++l) {
        const qsizetype lookup = lookups + u16(lookups + 2 + 2 * l);
        for (quint32 t = 0; t < u16(lookup + 4); ++t) {
            qsizetype table = lookup + u16(lookup + 6 + 2 * t);
            quint32 type = u16(lookup);
            if (type == 7) type = u16(table + 2), table += u32(table + 4);
            if (type != 4 || u16(table) != 1) continue;
            std::vector<quint32> covered;   // the first glyphs, in coverage order
            const qsizetype coverage = table + u16(table + 2);
            for (quint32 i = 0; i < u16(coverage + 2); ++i) {
                if (u16(coverage) == 1) covered.push_back(u16(coverage + 4 + 2 * i));
                else
                    for (quint32 g = u16(coverage + 4 + 6 * i); g <= u16(coverage + 6 + 6 * i); ++g) covered.push_back(g);
            }
            for (quint32 c = 0; c < u16(table + 4) && c < covered.size(); ++c) {
                const qsizetype set = table + u16(table + 6 + 2 * c);
                for (quint32 g = 0; g < u16(set); ++g) {
                    const qsizetype ligature = set + u16(set + 2 + 2 * g);
                    std::vector<quint32> glyphs{covered[c]};
                    for (quint32 k = 1; k < u16(ligature + 2); ++k) glyphs.push_back(u16(ligature + 2 + 2 * k));
                    QString text;
                    for (quint32 glyph : glyphs) {
                        if (!characterOf.contains(glyph)) text.clear(), glyphs.clear();
                        if (glyphs.empty()) break;
                        const char32_t code = characterOf.value(glyph);
                        text += QString::fromUcs4(&code, 1);
                    }
                    if (!text.isEmpty()) sequences.push_back(text);
                }
            }
        }
    }
    return sequences;
}

// Every sequence the colour face ligates, and those written with the emoji selector that a text
// face's character starts (a keycap, a heart), a tag flag and a ZWJ sequence of a flag, laid out
// and drawn as Qt lays out its line.
TEST(FontMeasurePaperTest, EverySequenceOfTheColourFaceIsLaidOutAndDrawnAsQtsLayoutOfItsLine) {
    QImage device = LayoutDevice();
    int sequences = 0;
    for (const PaperFace& face : kPaperFaces) {
        FontMeasure measure(PaperFont(face), &device);
        const QRawFont colour = EmojiRuns(QString::fromUtf8("🍎"), face.pixels).front().rawFont();
        std::vector<QString> all = Sequences(colour);
        for (const char* known : {"1️⃣", "#️⃣", "*️⃣", "❤️", "☎️", "❤️‍🔥", "🏴󠁧󠁢󠁳󠁣󠁴󠁿", "🏕️", "👁️‍🗨️", "🏳️‍🌈"})
            all.push_back(QString::fromUtf8(known));
        for (const QString& sequence : all) {
            ExpectLaidOutAndDrawnAsQt(measure, device, sequence, face.pixels);
            ++sequences;
        }
    }
    EXPECT_GT(sequences, 2000);
}

}  // namespace
