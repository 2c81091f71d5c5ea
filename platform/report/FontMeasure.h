#pragma once
// One font of a report at the layout's resolution: lays out, measures and draws its texts. Every
// paragraph is laid out by Qt's QTextLayout in that font at the width it is given: shaped, broken
// into lines by the Unicode rules (see ParagraphLines.h), one direction for the whole paragraph,
// emoji sequences whole; its lines are drawn from the layout of the paragraph they were measured
// with (or one made the same way), glyph run by glyph run (see GlyphRunPainter.h), so the
// preview, the paper and a PDF show the same glyphs in the same places; a one-line paragraph
// that the font's own face draws whole is drawn by the painter, which shapes it alike, and a plain
// one (printable ASCII) as the glyphs its advances and pair kerning place where the shaper does.
//
// The font carries a letter spacing of 100 per cent: it changes no advance, but Qt's shaper then
// leaves out the ligatures of the scripts that do not need them, and every Latin word stays
// letter for letter in a PDF's text. A character that the font's own face lacks (an italic face
// without Hebrew, say) is laid out in the family's upright face where that has it, else Qt falls
// back as its widgets do.
//
// Every answer is Qt's layout's, found the shortest way, each way beside why it gives that
// answer. A text is measured once for the document laid out with the font. Most cells are one
// line narrower than their column: such a text, with the ink of its glyphs past their advances,
// is measured in one go where the font's own face draws it whole (plain text first by its
// advances and pairs: see PlainText.h), Latin text with emoji by its runs of one face (see
// EmojiRuns.h), else by its layout on one line, and, when it is clearly narrower, taken as one
// line (LayQuickly). A paragraph of Latin words and emoji that wraps is broken from its runs'
// advances (BreakAmongEmoji); any other is laid out by Qt. What a line is drawn with is the same
// layout as any other.
//
// A tab is laid out as the blanks that reach the next stop of eight characters.

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <QTextLayout>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/report/EmojiRuns.h"
#include "platform/report/PlainText.h"

class QPainter;
class QPaintDevice;
class QPointF;

// One line of a laid-out text.
struct TextLine {
    int paragraph = 0, paragraphLength = 0;   // its paragraph (between the text's line breaks)
    int start = 0, length = 0;                // the line itself, trailing blanks included
    double wrapWidth = 0;                     // the width the paragraph was laid out at
    double ascent = 0, height = 0;            // from the faces the line uses
};

// The length of the text without its trailing blanks.
qsizetype LengthWithoutTrailingBlanks(QStringView text);

// A text with its tabs expanded, laid out in lines.
struct LaidText {
    QString text;
    std::vector<TextLine> lines;
    // The line's text without its trailing blanks.
    QString LineText(std::size_t line) const;
};

class FontMeasure {
public:
    // A width for a line laid out without a width to fit.
    static constexpr double kUnboundedWidth = 1e7;

    FontMeasure(const QFont& font, QPaintDevice* device);
    ~FontMeasure();
    FontMeasure(FontMeasure&&) noexcept;
    FontMeasure& operator=(FontMeasure&&) = delete;

    const QFont& Font() const { return font_; }
    double Ascent() const { return metrics_.ascent(); }
    double LineSpacing() const { return metrics_.lineSpacing(); }

    // The text laid out in lines no wider than the width: at its own line breaks (LF, CR LF, CR;
    // an empty line stays) and wherever its paragraphs' layout breaks them.
    LaidText Lay(const QString& text, double width);

    // The advance of the text on one line.
    double Width(const QString& text);

    // The text, or as much of it as fits with "..." after it.
    QString Elide(const QString& text, double width);

    // Draws a line of a laid-out text on the baseline through `at`, in the room of that width
    // from there: at its left end, its right end or its middle.
    void Draw(QPainter& painter, const QPointF& at, const LaidText& text, std::size_t line, double room = 0,
              Qt::Alignment align = Qt::AlignLeft);
    // Draws a text on one line (no line breaks, no tabs) likewise.
    void Draw(QPainter& painter, const QPointF& at, const QString& line);

    // The glyph runs of the emoji met among Latin text so far, each once, in the order met: what
    // a document laid out with this font has to make pictures of, page by page.
    std::vector<QGlyphRun> EmojiGlyphRuns() const;

    // The text with each tab replaced by the blanks up to the next stop of eight characters,
    // counted from the start of its line.
    static QString ExpandTabs(QStringView text);

private:
    using Extent = TextExtent;
    Extent OwnExtent(double width) const;
    Extent LineExtent(const QString& line);
    struct FaceRun {
        qsizetype from = 0, to = 0;
        bool emoji = false, latin = false;
    };
    std::optional<std::vector<FaceRun>> EmojiAmongLatin(QStringView line);
    enum class Bound { Least, Most, Exact };
    std::optional<Extent> EmojiAmongLatinExtent(QStringView line, Bound bound);
    QString ElideOnce(const QString& text, double width);
    bool DrawEmojiAmongLatin(QPainter& painter, const QPointF& at, const QString& line, const std::vector<FaceRun>& runs);
    bool LayQuickly(const QString& text, int from, int to, double width, LaidText& laid);
    void LayOut(QTextLayout& layout, double width);
    bool OwnFaceHasAll(QStringView text);
    int FaceOf(char32_t character);
    struct DrawnParagraph {
        DrawnParagraph(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device) {}
        QTextLayout layout;
        std::vector<QList<QGlyphRun>> runs;   // of each line, once asked for
    };
    std::shared_ptr<DrawnParagraph> Paragraph(const QString& paragraph, double width);
    std::vector<TextLine> LinesOf(const QString& paragraph, double width);
    std::optional<std::vector<TextLine>> BreakAmongEmoji(const QString& paragraph, double width);
    double QuickWidth(const QString& text);
    double Overhang(QStringView text);
    double CharacterOverhang(char16_t code);
    void DrawLine(QPainter& painter, const QPointF& origin, DrawnParagraph& paragraph, int line);
    double DrawInOwnFace(QPainter& painter, const QPointF& at, const QString& line);

    QFont font_;
    QFontMetricsF metrics_;
    QPaintDevice* device_;
    QRawFont ownFace_;
    std::vector<QFont> uprightFaces_;   // to fall back on: upright, then neither bold nor italic
    std::vector<QRawFont> uprightRaw_;
    std::array<signed char, 128> asciiFace_;
    QHash<char32_t, int> faceOf_;
    QHash<char16_t, double> overhangs_;
    std::array<double, 128> asciiOverhang_;   // NaN until asked
    // What the font has answered for the document laid out with it: each text is measured once
    // (a heading repeated on every page, a name on every day). Nothing of a text is kept for the
    // process, so a report opened again costs what it cost the first time, whatever its script.
    struct Kept {
        QHash<QString, double> quickWidths;   // of texts that the own face draws whole
        QHash<QString, double> widths;
        QHash<std::pair<double, QString>, QString> elided;   // by width and text
        QHash<std::pair<double, QString>, LaidText> laid;    // likewise
        QHash<QString, Extent> lineExtents;
    };
    Kept kept_;
    PlainText plain_;
    EmojiRuns emoji_;
    QHash<QString, std::shared_ptr<DrawnParagraph>> drawn_;   // by width and text
    struct LastDrawn {
        QString text;   // the whole laid-out text
        int paragraph = 0;
        double width = 0;
        std::shared_ptr<DrawnParagraph> laid;
    };
    LastDrawn last_;
};
