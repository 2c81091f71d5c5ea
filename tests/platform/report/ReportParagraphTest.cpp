// Every paragraph of a report, through the real report control, drawn as Qt's own QTextLayout lays
// out that paragraph in that font at that width: the same lines, the same glyphs in the same places,
// in a cell, a bold heading, an italic note, the page header and, where the text asks for it, the
// title. Qt's layout is taken with the report's two changes: no ligatures for the scripts that do
// not need them (the font's letter spacing of 100 per cent, as Qt's shaper takes it), the family's
// upright face for what an italic or bold face lacks, and a word too long for any line starting on
// the line it comes to. The saved PDF at 150 dpi shows what the preview draws; each emoji sequence
// is one picture; every Latin word reads back from the PDF; saving a PDF changes nothing in a later
// layout.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QGlyphRun>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/report/FontMeasure.h"
#include "tests/platform/report/GroupsReportTest.h"
#include "tests/platform/report/PageImages.h"
#include "tests/platform/report/PdfText.h"

namespace {

using namespace groups_report;
using namespace page_images;

struct Kind {
    const char* name;
    const char* text;
    int sequences = 0;    // emoji sequences in the text, each drawn as one picture
    bool title = false;   // the report's title too
    bool faceless = false;   // with characters that no installed face has: Qt's boxes, pictures too
};

std::string Spaced(const char* before, int blanks, const char* after) {
    return std::string(before) + std::string(static_cast<std::size_t>(blanks), ' ') + after;
}

const std::string kTrailingBlanks = Spaced("Pack the stove first", 60, "then the tent");
const std::string kIngredientBlanks = Spaced("Oat flakes", 80, "");

const Kind kKinds[] = {
    // What went wrong.
    {"KeycapsAndATagFlag", "Count 1️⃣ 2️⃣ #️⃣ then wave 🏴󠁧󠁢󠁳󠁣󠁴󠁿 at the camp", 4},
    {"EmojiSequences", "Flags 🇩🇪 family 👨‍👩‍👧 thumbs 👍🏽 Scotland 🏴󠁧󠁢󠁳󠁣󠁴󠁿 keycap 1️⃣ done", 5},
    {"HebrewNoteWithEnglishWords", "יש לחמם שמן זית (extra virgin olive oil) ולערבב היטב עם הבצל והשום עד שהכול מזהיב"},
    {"EnglishNoteWithHebrewWords", "Warm the pan and pour in plenty of שמן זית כתית מעולה (extra virgin) then stir gently"},
    {"DecomposedCapitalsAndStackedMarks",
     "E\u0301CLAIR A\u0300 O\u0308 N\u0303 a\u0302\u0301 u\u0301\u0302\u0303\u0304\u0306\u0307\u0308\u030a\u030b\u030c done"},
    {"TitleAboveTheAscent", "Trip to Ễ Hạ Long", 0, true},
    {"SoftHyphens", "Kartoffel\u00adsalat\u00addressing with Senf\u00adgurken and Zwiebel\u00adringen and "
                    "Schnitt\u00adlauch\u00adbutter"},
    {"ZeroWidthSpaces", "/home/\u200bcamp/\u200bbreakfast/\u200bporridge/\u200boats/\u200bmilk/\u200bhoney/\u200bberries/\u200bnuts"},
    {"AWordTooLongForAnyLine", "Note: Kartoffelsalatdressingmitsenfgurkenundzwiebelringenundschnittlauchbutter"},
    {"JapaneseLineBreaking",
     "キャンプの朝は、おにぎりと味噌汁です。ジャムとチョコレートとキャラメルも持っていきます。シャワーはありません。チャーハンを作ります。"},
    {"TrailingBlanksHang", kTrailingBlanks.c_str()},
    {"AnIngredientWithTrailingBlanks", kIngredientBlanks.c_str()},
    // What held.
    {"MirroredSignsInRightToLeftText", "شاي بالنعناع (ناعم) [طازج] «ممتاز» <جيد> ‹حلو› ≤ ≥ ∈ ⁅كثير⁆"},
    {"IndicConjuncts", "क्षत्रिय ज्ञान श्री हिन्दी and বাংলা ক্ষমা", 0, false, true},
    {"ArabicWithTashkeelLamAlefAndDigits", "بِسْمِ اللهِ لا إله إلا هو ٠١٢٣٤٥٦٧٨٩ سلامٌ عليكم"},
    {"PersianWithZeroWidthNonJoiners", "می‌خواهم نان‌ها را با چای بخورم"},
    {"PrecomposedLatinGreekCyrillic", "Phở bò Đà Lạt, Zażółć gęślą jaźń, Ελληνική σαλάτα, Русский борщ"},
    {"NoBreakSpaces", "Take 500\u00a0g of oats and 12\u00a0kg of rice and 3\u00a0l of milk for the whole group"},
    {"CjkWithLatin", "Onigiri おにぎり with 味噌汁 soup and 緑茶 green tea"},
    {"LatinThatLigatures", "Coffee office waffle fluffy affinity fjord fl oz"},
    {"ColourEmoji", "Apple 🍎 and carrot 🥕 plain", 2},
};

// What can the layout of a paragraph give way to at a line's end: the next piece up to a break.
bool NextWordTooLong(const QString& text, int from, const QFontMetricsF& metrics, double width) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    breaks.setPosition(from);
    qsizetype to = breaks.toNextBoundary();
    if (to < 0) to = text.size();
    while (to > from && text[to - 1].isSpace()) --to;
    return to > from && metrics.horizontalAdvance(text.mid(from, to - from)) > width;
}

// Qt's own layout of the paragraph, with the report's changes only (see the top of the file).
std::unique_ptr<QTextLayout> QtLayout(const QString& text, QFont font, double width, QPaintDevice* device) {
    font.setStyleStrategy(QFont::PreferDefault);
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    std::vector<QFont> fallbacks;
    if (font.italic()) fallbacks.push_back(font), fallbacks.back().setItalic(false);
    if (font.bold()) fallbacks.push_back(font), fallbacks.back().setItalic(false), fallbacks.back().setBold(false);
    const QRawFont own = QRawFont::fromFont(font);
    QList<QTextLayout::FormatRange> formats;
    int previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        int face = -1;
        if (QChar::script(code) == QChar::Script_Inherited) face = previous;
        else if (!own.supportsCharacter(code))
            for (std::size_t f = 0; f < fallbacks.size() && face < 0; ++f)
                if (QRawFont::fromFont(fallbacks[f]).supportsCharacter(code)) face = static_cast<int>(f);
        if (face >= 0) {
            if (previous == face && !formats.isEmpty() && formats.back().start + formats.back().length == i) {
                formats.back().length += pair ? 2 : 1;
            } else {
                QTextLayout::FormatRange range{static_cast<int>(i), pair ? 2 : 1, {}};
                range.format.setFont(fallbacks[static_cast<std::size_t>(face)]);
                formats.append(range);
            }
        }
        previous = face;
        if (pair) ++i;
    }
    layout->setFormats(formats);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout->setTextOption(option);
    const QFontMetricsF metrics(font, device);
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        if (end >= text.size() || !NextWordTooLong(text, end, metrics, width)) continue;
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout->setTextOption(option);
        line.setLineWidth(width);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
    }
    layout->endLayout();
    return layout;
}

// How tall each line is: the font's line spacing, or more where a face the line uses is taller.
double LineHeight(const QTextLine& line, const QFontMetricsF& metrics) {
    return std::max(metrics.lineSpacing(), line.ascent() + line.descent() + line.leading());
}

// A picture of the region of the page (layout units, one to a pixel) on white.
QImage Region(const QRectF& region) {
    QImage image(region.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const int dotsPerMeter = static_cast<int>(std::lround(ReportLayout::kUnitsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// Pixels inked in one picture with no ink within a pixel of them in the other, both ways.
int Differing(const QImage& a, const QImage& b, const QRect& in, int& ink) {
    const auto inked = [](const QImage& picture, int x, int y) {
        return picture.rect().contains(x, y) && IsInkOrColour(picture, x, y);
    };
    const auto near = [&](const QImage& picture, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (inked(picture, x + dx, y + dy)) return true;
        return false;
    };
    int differ = 0;
    ink = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const bool inA = inked(a, x, y), inB = inked(b, x, y);
            ink += inA;
            differ += (inA && !near(b, x, y)) || (inB && !near(a, x, y));
        }
    return differ;
}

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class ReportParagraphTest : public GroupsReportTest, public ::testing::WithParamInterface<Kind> {
protected:
    // The groups report with the row's text as its header, one heading, the note and a cell, and
    // its title from a table.
    const ReportLayout* SaveKind(const Kind& kind) {
        const std::string text = kind.text;
        EXPECT_TRUE(Exec("create table Head( title text )"));
        EXPECT_TRUE(Exec("insert into Head values( " + Quoted(kind.title ? text : "Groups") + " )"));
        Add({"Day 1", text, "Breakfast", "Porridge", text, text});
        std::string report = GroupsReport;
        report.replace(report.find("{header}"), 8, text);
        report.replace(report.find("{empty}"), 7, "No rows.");
        report.replace(report.find("title \"Groups\""), 14, "dataset head\n  select title from Head\nend\ntitle \"{head.title}\"");
        const std::filesystem::path file = Folder().File("paragraphs.rpt");
        std::ofstream out(file, std::ios::trunc);
        out << report;
        out.close();
        control.SetReportFileName(file.string());
        EXPECT_EQ(control.PrintReport(), 0) << control.GetLastErrorString();
        if (control.Previews().empty()) return nullptr;
        ReportPreview* preview = control.Previews().back();
        EXPECT_TRUE(preview->Document().SaveAsPdf(Pdf().string()));
        return &preview->Document().Layout();
    }
};

// The report's drawing of each text it shows against Qt's layout of the same paragraph drawn in
// the same place, both at the layout's resolution, a pixel of leeway; and the lines' heights.
TEST_P(ReportParagraphTest, IsDrawnAsQtsOwnLayoutOfTheParagraph) {
    const ReportLayout* layout = SaveKind(GetParam());
    ASSERT_NE(layout, nullptr);
    const QString text = QString::fromUtf8(GetParam().text);
    const double printableWidth = layout->PrintableRect().width();
    int compared = 0;
    for (const ReportLayout::ShownText& shown : layout->ShownTexts(0)) {
        if (shown.text != text) continue;
        ++compared;
        const bool header = shown.box.top() < layout->BodyRect().top();
        QImage device = Region(QRectF(0, 0, 1, 1));
        const std::unique_ptr<QTextLayout> qt = QtLayout(shown.text, shown.font, shown.wrapWidth, &device);
        const QFontMetricsF metrics(shown.font, &device);
        double height = 0;
        for (int l = 0; l < qt->lineCount(); ++l) height += LineHeight(qt->lineAt(l), metrics);
        if (!header) EXPECT_NEAR(shown.box.height(), height, 1.0) << "the lines' heights in the box at " << shown.box.top();
        // The title's ink may rise above its line.
        const double above = shown.box.top() == layout->BodyRect().top() ? 0.35 * metrics.lineSpacing() : 0;
        const QRectF region = QRectF(QPointF(std::max(0.0, shown.box.left() - 20), shown.box.top() - above),
                                     QPointF(std::min(printableWidth, std::max(shown.box.right(), shown.box.left() + 200) + 20),
                                             shown.box.top() + (header ? metrics.lineSpacing() : height)))
                                  .toAlignedRect();
        QImage ours = Region(region);
        QImage qts = Region(region);
        {
            QPainter painter(&ours);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            painter.translate(-region.topLeft());
            // Only the text's own band: a neighbour's marks may reach into the region.
            layout->DrawPage(painter, 0, shown.box.adjusted(0, 1, 0, -1));
        }
        {
            QPainter painter(&qts);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            painter.translate(-region.topLeft());
            painter.setPen(Qt::black);
            double top = shown.box.top();
            for (int l = 0; l < qt->lineCount(); ++l) {
                const QTextLine line = qt->lineAt(l);
                const double ascent = header ? metrics.ascent() : std::max(metrics.ascent(), line.ascent());
                line.draw(&painter, QPointF(shown.box.left(), top + ascent - line.ascent()));
                top += LineHeight(line, metrics);
            }
        }
        int ink = 0;
        const int differ = Differing(ours, qts, ours.rect(), ink);
        int qtInk = 0;
        Differing(qts, qts, qts.rect(), qtInk);
        EXPECT_GT(qtInk, 50) << "Qt's layout draws nothing at " << shown.box.top();
        EXPECT_LE(differ, 10 + qtInk / 200) << "drawn unlike Qt's layout at " << shown.box.top() << " (of " << qtInk
                                           << " inked pixels)";
        if (differ > 10 + qtInk / 200) {
            const std::string stem = (std::filesystem::temp_directory_path() / ("kvo-paragraph-" + std::string(GetParam().name) + "-" + std::to_string(compared))).string();
            ours.save(QString::fromStdString(stem + "-report.png"));
            qts.save(QString::fromStdString(stem + "-qt.png"));
        }
    }
    // A heading, the note and the cell, the title where it holds the text, and the header where
    // it is not cut short.
    EXPECT_GE(compared, GetParam().title ? 4 : 3);
}

// The PDF as poppler draws it at 150 dpi and the preview's drawing of the page at 150 dpi: alike
// within a pixel where the texts stand.
TEST_P(ReportParagraphTest, ThePdfShowsWhatThePreviewDraws) {
    const ReportLayout* layout = SaveKind(GetParam());
    ASSERT_NE(layout, nullptr);
    constexpr int dpi = 150;
    const QImage pdf = PdfPage(Pdf(), 0, dpi, Folder().File("page"));
    const QImage preview = PreviewPage(*layout, 0, dpi);
    ASSERT_FALSE(pdf.isNull());
    ASSERT_LE(std::abs(pdf.width() - preview.width()) + std::abs(pdf.height() - preview.height()), 2);
    const double scale = dpi / static_cast<double>(ReportLayout::kUnitsPerInch);
    const QString text = QString::fromUtf8(GetParam().text);
    for (const ReportLayout::ShownText& shown : layout->ShownTexts(0)) {
        if (shown.text != text) continue;
        const QRect box = QRectF((shown.box.translated(layout->PrintableRect().topLeft())).topLeft() * scale,
                                 QSizeF(std::max(shown.box.width(), 200.0), std::max(shown.box.height(), 100.0)) * scale)
                              .toAlignedRect()
                              .adjusted(-2, -2, 2, 2)
                              .intersected(preview.rect());
        int ink = 0;
        const int differ = Differing(pdf, preview, box, ink);
        EXPECT_GT(ink, 20) << "nothing drawn at " << shown.box.top();
        EXPECT_LE(differ, 4 + ink / 25) << "the PDF differs from the preview at " << shown.box.top() << " (of " << ink
                                        << " inked pixels)";
    }
}

// Each sequence is one picture in the PDF, as wide as one emoji; no colour glyph reaches the PDF
// as text.
TEST_P(ReportParagraphTest, EachEmojiSequenceIsOnePicture) {
    const ReportLayout* layout = SaveKind(GetParam());
    ASSERT_NE(layout, nullptr);
    const QString text = QString::fromUtf8(GetParam().text);
    int shown = 0;
    for (const ReportLayout::ShownText& placed : layout->ShownTexts(0)) shown += placed.text == text;
    std::istringstream list(pdf_text::Run("pdfimages -list '" + Pdf().string() + "'"));
    std::string line;
    int pictures = 0;
    std::getline(list, line);
    std::getline(list, line);
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        int page = 0, number = 0, width = 0, height = 0;
        std::string type;
        fields >> page >> number >> type >> width >> height;
        if (page != 1 || type != "image" || GetParam().faceless) continue;
        ++pictures;
        EXPECT_LE(width, height * 3 / 2) << "a picture " << width << " by " << height << " holds more than one emoji";
    }
    EXPECT_EQ(pictures, GetParam().sequences * shown);
    const std::string fonts = pdf_text::Run("pdffonts '" + Pdf().string() + "'");
    EXPECT_EQ(fonts.find("Emoji"), std::string::npos) << fonts;
}

// Every Latin word of the text reads back from the PDF, where a line may cut it.
TEST_P(ReportParagraphTest, EveryLatinWordIsFoundInThePdf) {
    ASSERT_NE(SaveKind(GetParam()), nullptr);
    std::string all;
    for (char c : pdf_text::Run("pdftotext '" + Pdf().string() + "' -"))
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-') all += c;
    QString text = QString::fromUtf8(GetParam().text);
    text.remove(QChar(0x00ad)).remove(QChar(0x200b));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    for (const QRegularExpressionMatch& word : latin.globalMatch(text)) {
        EXPECT_NE(all.find(word.captured().toStdString()), std::string::npos) << word.captured().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReportParagraphTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Random paragraphs, laid out by the report's measure in every role's font at widths around the
// text's own: the lines, their heights and what is drawn are those of Qt's own layout of the
// paragraph, whichever way the measure takes to its answer. The paragraphs mix scripts with and
// without an installed face, bullets, brackets and digits between words of another script, emoji
// sequences and marks; a table of known texts goes first.
struct RoleFace {
    int pixels;
    bool bold, italic;
};
constexpr RoleFace kRoleFaces[] = {{95, false, false}, {95, true, false}, {150, true, false},
                                   {100, false, false}, {110, true, false}, {95, false, true},
                                   {105, true, false}, {90, false, true},  {80, false, false}};

// The role's font as the report lays it out: unhinted.
QFont RoleFont(const RoleFace& face) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(face.pixels);
    font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const char* const kKnownParagraphs[] = {
    "Oats", "Rolled oats 500 g", "AVA Wave fine", "Coffee office waffle", "Zażółć gęślą jaźń", "Ελληνική σαλάτα",
    "Русский борщ", "Oat flakes                ", "Take 500\u00a0g of oats", "Tea 🍎 and 🥕", "Keycap 1️⃣ #️⃣",
    "שלום עולם 12", "سكر (ناعم)", "زيت  زيتون ٥ لتر", "E\u0301CLAIR O\u0308", "Kartoffel\u00adsalat\u00addressing",
    "/home/\u200bcamp/\u200boats", "Onigiri おにぎり", "Note: Kartoffelsalatdressingmitsenfgurken",
    "A rather long line of plain words that wraps at most widths: oats, milk, honey, nuts.",
    "Paneer पनीर (fresh) and dal दाल, rice चावल; salt नमक. Paneer पनीर (fresh) and dal",
    "김치 • 된장 • 간장 • 고추장", "दाल चावल रोटी सब्ज़ी पनीर नमक"};

const char* const kWordPool[] = {
    "oats", "Paneer", "honey", "Kartoffelsalat", "fine", "Zażółć", "σαλάτα", "борщ", "שלום", "سكر", "ناعم",
    "पनीर", "दाल", "क्षत्रिय", "김치", "고추장", "おにぎり", "味噌汁", "ข้าว", "ពេញ", "🍎", "❤️", "❤️‍🔥", "👨‍👩‍👧",
    "👍🏽", "🇩🇪", "1️⃣", "☎️", "•", "(", ")", "[dry]", "(fresh)", "12", "٥", "500\u00a0g", ";", ",", "-", "a\u0301",
    "u\u0308\u0301", "Kartoffel\u00adsalat", "camp/\u200boats", "1234567890123456789012345"};

// Latin words with emoji, digits and brackets only, as most names with emoji are.
const char* const kLatinEmojiPool[] = {"oats", "Ingredient", "fine", "[dry]", "(fresh)", "12", "🍎", "🐀", "🥕",
                                       "❤️‍🔥", "👨‍👩‍👧", "👍🏽", "🇩🇪", "🏕️", "a🍎b", "•", "-", "AVA", "Wave",
                                       "✅", "⭐", "❌", "⛺", "1️⃣", "☎️"};

// Plain ASCII words whose pairs kern in most faces, with punctuation and blanks between them.
const char* const kKerningPool[] = {"AVA", "Wave", "To", "Type", "LT", "yo", "P.", "f)", "r,", "\"Y\"", "oats", "Ty'",
                                    "V-A", "[dry]", "(fresh)", "12", "WAVY", "Fj", "r.", "L'Y"};

template <std::size_t N>
QString RandomParagraph(std::mt19937& random, const char* const (&pool)[N]) {
    std::uniform_int_distribution<int> words(1, 14), pick(0, static_cast<int>(N) - 1), gap(0, 9);
    QString text;
    for (int w = words(random); w > 0; --w) {
        text += QString::fromUtf8(pool[pick(random)]);
        const int g = gap(random);
        if (w > 1) text += g == 0 ? QString() : g == 1 ? QStringLiteral("  ") : QStringLiteral(" ");
    }
    return text;
}

// The lines drawn one under the other on a picture a quarter of the layout's resolution.
QImage LinesPicture(double width, double height, const std::function<void(QPainter&)>& draw) {
    QImage picture(QSize(static_cast<int>(width / 4) + 40, static_cast<int>(height / 4) + 8), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(0.25, 0.25);
    painter.setPen(Qt::black);
    draw(painter);
    return picture;
}

TEST(ReportParagraphPropertyTest, EveryParagraphIsLaidOutAndDrawnAsQtsOwnLayout) {
    QImage device = Region(QRectF(0, 0, 1, 1));
    std::mt19937 random(4711);
    std::vector<QString> paragraphs;
    for (const char* known : kKnownParagraphs) paragraphs.push_back(QString::fromUtf8(known));
    for (int i = 0; i < 32; ++i) paragraphs.push_back(RandomParagraph(random, kWordPool));
    for (int i = 0; i < 24; ++i) paragraphs.push_back(RandomParagraph(random, kLatinEmojiPool));
    for (int i = 0; i < 16; ++i) paragraphs.push_back(RandomParagraph(random, kKerningPool));
    int checked = 0;
    // The second time, a report opened again: a new measure, after one that measured the same
    // texts, answers alike.
    for (const auto& [opening, every] : {std::pair<const char*, std::size_t>{"", 1}, {" (opened again)", 3}})
    for (const RoleFace& face : kRoleFaces) {
        const QFont font = RoleFont(face);
        FontMeasure measure(font, &device);
        const QFontMetricsF metrics(font, &device);
        for (std::size_t p = 0; p < paragraphs.size(); p += every) {
            const QString& text = paragraphs[p];
            const double natural = measure.Width(text);
            for (double width : {natural * 0.45, natural - 0.3, natural + 0.3, natural * 1.05 + 8}) {
                if (width < 2 * face.pixels) continue;
                const std::string where = text.toStdString() + " at " + std::to_string(width) + " in " +
                                          std::to_string(face.pixels) + (face.bold ? " bold" : "") +
                                          (face.italic ? " italic" : "") + opening;
                const LaidText ours = measure.Lay(text, width);
                const std::unique_ptr<QTextLayout> qt = QtLayout(text, font, width, &device);
                ASSERT_EQ(ours.lines.size(), static_cast<std::size_t>(qt->lineCount())) << where;
                double height = 0;
                for (int l = 0; l < qt->lineCount(); ++l) {
                    const QTextLine line = qt->lineAt(l);
                    const TextLine& our = ours.lines[static_cast<std::size_t>(l)];
                    EXPECT_EQ(our.start, line.textStart()) << where;
                    EXPECT_EQ(our.length, line.textLength()) << where;
                    EXPECT_NEAR(our.ascent, std::max(metrics.ascent(), line.ascent()), 0.01) << where;
                    EXPECT_NEAR(our.height, LineHeight(line, metrics), 0.01) << where;
                    height += LineHeight(line, metrics);
                }
                ++checked;
                const QImage drawn = LinesPicture(width, height, [&](QPainter& painter) {
                    double top = 0;
                    for (std::size_t l = 0; l < ours.lines.size(); top += ours.lines[l].height, ++l)
                        measure.Draw(painter, QPointF(0, top + ours.lines[l].ascent), ours, l, width);
                });
                const QImage qts = LinesPicture(width, height, [&](QPainter& painter) {
                    double top = 0;
                    for (int l = 0; l < qt->lineCount(); ++l) {
                        const QTextLine line = qt->lineAt(l);
                        line.draw(&painter, QPointF(0, top + std::max(metrics.ascent(), line.ascent()) - line.ascent()));
                        top += LineHeight(line, metrics);
                    }
                });
                int ink = 0;
                const int differ = Differing(drawn, qts, drawn.rect(), ink);
                EXPECT_LE(differ, 6 + ink / 100) << "drawn unlike Qt's layout: " << where << " (of " << ink << " inked pixels)";
            }
        }
    }
    EXPECT_GT(checked, 2000);
}

// Words whose last glyph inks past its advance in an italic or bold face ("f", "j", "y"), with
// the emoji that only the colour face has, within the plane and beyond it, and sequences.
const char* const kOverhangPool[] = {"Jeff", "stuff", "f", "if", "Wolf", "off", "f)", "f.", "jerky", "Kay", "oats",
                                     "[dry]", "12", "✅", "⭐", "❌", "⛺", "⚽", "✨", "⏰", "🍎", "👍🏽", "🇩🇪",
                                     "👨‍👩‍👧", "1️⃣", "❤️‍🔥"};

// Just under and just over a paragraph's one-line width (with its last glyph's ink, as Qt's layout
// gives it, and by its advances alone) the lines are those of Qt's own layout, in every role's font:
// Qt counts how far a line's last glyph inks past its advance where it decides to break.
TEST(ReportParagraphPropertyTest, EveryParagraphBreaksAsQtsOwnLayoutJustAroundItsOneLineWidth) {
    QImage device = Region(QRectF(0, 0, 1, 1));
    std::mt19937 random(1729);
    std::vector<QString> paragraphs;
    for (const char* known : kKnownParagraphs) paragraphs.push_back(QString::fromUtf8(known));
    for (int i = 0; i < 24; ++i) paragraphs.push_back(RandomParagraph(random, kOverhangPool));
    for (int i = 0; i < 12; ++i) paragraphs.push_back(RandomParagraph(random, kWordPool));
    for (int i = 0; i < 12; ++i) paragraphs.push_back(RandomParagraph(random, kLatinEmojiPool));
    for (int i = 0; i < 12; ++i) paragraphs.push_back(RandomParagraph(random, kKerningPool));
    int checked = 0;
    for (const RoleFace& face : kRoleFaces) {
        const QFont font = RoleFont(face);
        FontMeasure measure(font, &device);
        for (const QString& text : paragraphs) {
            const double inked = QtLayout(text, font, FontMeasure::kUnboundedWidth, &device)->lineAt(0).naturalTextWidth();
            for (const double natural : {inked, measure.Width(text)})
                for (const double step : {-4.0, -1.0, -0.3, -0.05, 0.05, 0.3, 1.0, 4.0}) {
                    const double width = natural + step;
                    if (width < 2 * face.pixels) continue;
                    const std::string where = text.toStdString() + " at " + std::to_string(width) + " in " +
                                              std::to_string(face.pixels) + (face.bold ? " bold" : "") +
                                              (face.italic ? " italic" : "");
                    const LaidText ours = measure.Lay(text, width);
                    const std::unique_ptr<QTextLayout> qt = QtLayout(text, font, width, &device);
                    ASSERT_EQ(ours.lines.size(), static_cast<std::size_t>(qt->lineCount())) << where;
                    for (int l = 0; l < qt->lineCount(); ++l) {
                        EXPECT_EQ(ours.lines[static_cast<std::size_t>(l)].start, qt->lineAt(l).textStart()) << where;
                        EXPECT_EQ(ours.lines[static_cast<std::size_t>(l)].length, qt->lineAt(l).textLength()) << where;
                    }
                    ++checked;
                }
        }
    }
    EXPECT_GT(checked, 8000);
}

// Qt's own layout of a line of emoji: where each glyph stands.
std::vector<double> EmojiAdvances() {
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QFont font = QGuiApplication::font();
    font.setPixelSize(95);
    QTextLayout layout(QString::fromUtf8("🍎 1️⃣ 🏴󠁧󠁢󠁳󠁣󠁴󠁿 🇩🇪 👍🏽 🥕"), font, &device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<double> places;
    for (const QGlyphRun& run : layout.lineAt(0).glyphRuns())
        for (const QPointF& at : run.positions()) places.push_back(at.x());
    std::sort(places.begin(), places.end());
    return places;
}

class ReportPdfTwiceTest : public GroupsReportTest {};

// Qt's PDF writer, handed a colour face's glyphs, changes that face's advances for the whole
// process: the report never hands it one, so the second PDF is the first, pixel for pixel.
TEST_F(ReportPdfTwiceTest, SavingAPdfChangesNothingInALaterLayout) {
    const std::vector<double> before = EmojiAdvances();
    Add({"Day 1", "Keycap 1️⃣ and flag 🏴󠁧󠁢󠁳󠁣󠁴󠁿", "Breakfast", "Porridge", "Count 1️⃣ 2️⃣ #️⃣ then 🇩🇪 👨‍👩‍👧",
         "Apple 🍎 with 👍🏽 and 🏴󠁧󠁢󠁳󠁣󠁴󠁿"});
    ASSERT_NE(Save("Trip 1️⃣ 🏴󠁧󠁢󠁳󠁣󠁴󠁿 camp"), nullptr);
    const std::filesystem::path first = Folder().File("first.pdf");
    std::filesystem::rename(Pdf(), first);
    ASSERT_NE(Save("Trip 1️⃣ 🏴󠁧󠁢󠁳󠁣󠁴󠁿 camp"), nullptr);
    EXPECT_EQ(EmojiAdvances(), before);
    const QImage one = PdfPage(first, 0, 150, Folder().File("first"));
    const QImage two = PdfPage(Pdf(), 0, 150, Folder().File("second"));
    ASSERT_FALSE(one.isNull());
    EXPECT_TRUE(one == two) << "the second PDF differs from the first";
}

}  // namespace
