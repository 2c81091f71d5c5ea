#include "platform/report/FontMeasure.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/report/ColourFaceTables.h"
#include "platform/report/GlyphRunPainter.h"
#include "platform/report/ParagraphLines.h"

namespace {

constexpr int kTabStop = 8;               // characters
// How much narrower than its width a text measured in one go must be to be taken as one line
// without a layout: Qt's layout compares in 1/64 of a unit.
constexpr double kQuickMargin = 0.5;
constexpr qsizetype kMostDrawn = 512;        // paragraphs kept laid out for drawing
constexpr double kShaperUnit = 1.0 / 64;     // the shaper's fixed point

// The faces to fall back on, in the order they are tried: upright, then neither bold nor italic.
std::vector<QFont> UprightFaces(const QFont& font) {
    std::vector<QFont> faces;
    if (font.italic()) {
        QFont upright = font;
        upright.setItalic(false);
        faces.push_back(upright);
    }
    if (font.bold()) {
        QFont regular = font;
        regular.setItalic(false);
        regular.setBold(false);
        faces.push_back(regular);
    }
    return faces;
}

// Characters that end a line wherever they stand.
bool BreaksALine(char32_t c) { return c == 0x0b || c == 0x0c || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Characters of right-to-left text: the paragraph's direction changes how it is itemised.
bool Turns(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirFSI: return true;
    default: return false;
    }
}

// The font shaping every script.
QFont LigatureFree(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    return font;
}

}  // namespace

qsizetype LengthWithoutTrailingBlanks(QStringView text) {
    qsizetype length = text.size();
    while (length > 0 && text[length - 1].isSpace()) --length;
    return length;
}

QString LaidText::LineText(std::size_t line) const {
    const TextLine& at = lines[line];
    return text.mid(at.start, LengthWithoutTrailingBlanks(QStringView(text).sliced(at.start, at.length)));
}

FontMeasure::FontMeasure(const QFont& font, QPaintDevice* device)
    : font_(LigatureFree(font), device),
      metrics_(font_, device),
      device_(device),
      ownFace_(QRawFont::fromFont(font_)),
      plain_(font_, metrics_, ownFace_),
      emoji_(font_, device) {
    // Without a face of its own to ask, the font stays whole and the system falls back.
    if (ownFace_.isValid())
        for (const QFont& face : UprightFaces(font_)) {
            uprightFaces_.emplace_back(face, device);
            uprightRaw_.push_back(QRawFont::fromFont(face));
        }
    asciiFace_.fill(-2);
    asciiOverhang_.fill(std::numeric_limits<double>::quiet_NaN());
}

FontMeasure::~FontMeasure() = default;
FontMeasure::FontMeasure(FontMeasure&&) noexcept = default;

LaidText FontMeasure::Lay(const QString& text, double width) {
    const std::pair<double, QString> key{width, text};
    if (const auto found = kept_.laid.constFind(key); found != kept_.laid.cend()) return *found;
    LaidText laid{text.contains(QLatin1Char('\t')) ? ExpandTabs(text) : text, {}};
    const QString& all = laid.text;
    const qsizetype size = all.size();
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < size && all[end] != QLatin1Char('\n') && all[end] != QLatin1Char('\r')) ++end;
        const int from = static_cast<int>(start), to = static_cast<int>(end);
        if (!LayQuickly(all, from, to, width, laid)) {
            const QString paragraph = all.mid(start, end - start);
            const std::optional<std::vector<TextLine>> amongEmoji = BreakAmongEmoji(paragraph, width);
            for (TextLine line : amongEmoji ? *amongEmoji : LinesOf(paragraph, width)) {
                line.paragraph = from;
                line.paragraphLength = to - from;
                line.start += from;
                laid.lines.push_back(line);
            }
        }
        if (end >= size) break;
        start = end + (all[end] == QLatin1Char('\r') && end + 1 < size && all[end + 1] == QLatin1Char('\n') ? 2 : 1);
        if (start >= size) break;   // a break at the very end opens no empty line
    }
    return *kept_.laid.insert(key, std::move(laid));
}

// A paragraph clearly narrower than the width is one line, as its layout would make it: Qt's
// layout breaks only where the advances up to a break, with the ink of the glyph before it,
// reach past the width. A plain one is known so by its characters' advances, one that the font's
// own face draws whole is measured in one go, Latin words with emoji by their runs; another (a
// script that another face draws, right-to-left text) by the layout of the whole paragraph on
// one line: only the whole line shows which face Qt gives a blank or a bracket among words of
// another script.
bool FontMeasure::LayQuickly(const QString& text, int from, int to, double width, LaidText& laid) {
    const QStringView paragraph = QStringView(text).sliced(from, to - from);
    const QStringView shown = paragraph.first(LengthWithoutTrailingBlanks(paragraph));
    const double room = width - kQuickMargin;
    Extent extent;
    const PlainText::Advances advances = plain_.Bounds(shown);
    const double overhang = Overhang(shown);
    if (advances.most + overhang <= room) {
        extent = OwnExtent(advances.most);
        extent.overhang = overhang;
    } else if (advances.least > width || plain_.LettersAtLeast(shown) > width) {
        return false;
    } else if (OwnFaceHasAll(shown)) {
        extent = OwnExtent(QuickWidth(shown.toString()));
        extent.overhang = overhang;
    } else if (std::optional<Extent> emoji = EmojiAmongLatinExtent(shown, Bound::Most)) {
        if (emoji->width + emoji->overhang > room && EmojiAmongLatinExtent(shown, Bound::Least)->width > width) return false;
        if (emoji->width + emoji->overhang > room) emoji = EmojiAmongLatinExtent(shown, Bound::Exact);
        extent = *emoji;
    } else if (std::none_of(paragraph.begin(), paragraph.end(), [](QChar c) { return BreaksALine(c.unicode()); })) {
        extent = LineExtent(shown.toString());
    } else {
        return false;
    }
    // Qt's layout breaks a line whose last glyph inks past the width, though its advance fits.
    if (extent.width + extent.overhang > room) return false;
    laid.lines.push_back({from, to - from, from, to - from, width, std::max(Ascent(), extent.ascent),
                          std::max(LineSpacing(), extent.ascent + extent.descent + extent.leading)});
    return true;
}

// A paragraph of Latin words and emoji (see EmojiAmongLatin) broken into lines as Qt's layout
// breaks it, without that layout, which would decode each colour emoji's bitmap to tell its
// advance. Qt's layout takes piece after piece (a word, or an emoji, up to the next break
// opportunity, with the blanks before it) onto the line, and breaks before the first whose
// advances from the line's start, with the ink of its last glyph past its advance, reach beyond
// the width; every line of the paragraph, one item to Qt, is as tall as all its faces. The
// advances here are Qt's own: each plain run's from its layout alone (the same glyphs, kerned
// alike), each emoji run's as Qt lays it out. Nothing, where that is not known for sure: a piece
// too wide for a line (Qt then cuts it anywhere), a break that the ink alone decides, a blank other
// than U+0020, a soft hyphen, an emoji run that may break inside, a paragraph Qt splits in items.
std::optional<std::vector<TextLine>> FontMeasure::BreakAmongEmoji(const QString& paragraph, double width) {
    constexpr qsizetype kMostItem = 4096;   // characters of an item of Qt's layout
    const qsizetype size = paragraph.size();
    if (size >= kMostItem) return std::nullopt;
    const std::optional<std::vector<FaceRun>> runs = EmojiAmongLatin(paragraph);
    if (!runs) return std::nullopt;
    std::vector<bool> opportunity(static_cast<std::size_t>(size) + 1, false);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype b = breaks.toNextBoundary(); b > 0 && b <= size; b = breaks.toNextBoundary())
        opportunity[static_cast<std::size_t>(b)] = true;
    const auto edge = [&](qsizetype i) {   // where a piece may start or end
        return i == 0 || i == size || opportunity[static_cast<std::size_t>(i)] || paragraph[i] == QLatin1Char(' ') ||
               paragraph[i - 1] == QLatin1Char(' ');
    };
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x(static_cast<std::size_t>(size) + 1, unknown);   // the advance from the start
    std::vector<double> ink(static_cast<std::size_t>(size) + 1, 0);       // past that of what ends there
    Extent extent = OwnExtent(0);
    double at = 0;
    for (const FaceRun& run : *runs) {
        const QString text = paragraph.mid(run.from, run.to - run.from);
        x[static_cast<std::size_t>(run.from)] = at;
        if (run.emoji) {
            const std::shared_ptr<const EmojiRuns::Run> emoji = emoji_.Of(text, run.latin);
            at += emoji->extent.width;
            ink[static_cast<std::size_t>(run.to)] = emoji->extent.overhang;
            extent.ascent = std::max(extent.ascent, emoji->extent.ascent);
            extent.descent = std::max(extent.descent, emoji->extent.descent);
            extent.leading = std::max(extent.leading, emoji->extent.leading);
        } else {
            QTextLayout layout(text, font_, device_);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            for (qsizetype i = 0; i < text.size(); ++i) {
                if ((text[i].isSpace() && text[i] != QLatin1Char(' ')) || text[i].unicode() == 0xad) return std::nullopt;
                if (edge(run.from + i)) x[static_cast<std::size_t>(run.from + i)] = at + line.cursorToX(static_cast<int>(i));
                ink[static_cast<std::size_t>(run.from + i + 1)] = Overhang(QStringView(text).sliced(i, 1));
            }
            at += line.cursorToX(static_cast<int>(text.size()));
        }
        x[static_cast<std::size_t>(run.to)] = at;
    }
    // Qt compares in its fixed point: a width within a unit of it is left to Qt.
    const double line = std::round(width / kShaperUnit) * kShaperUnit;
    const double inkAtMost = *std::max_element(ink.begin(), ink.end());
    const double ascent = std::max(Ascent(), extent.ascent);
    const double height = std::max(LineSpacing(), extent.ascent + extent.descent + extent.leading);
    std::vector<TextLine> lines;
    qsizetype lineStart = 0, taken = 0;   // the line's start and the end of what it has taken
    for (qsizetype pos = 0; pos < size;) {
        if (paragraph[pos] == QLatin1Char(' ')) {
            ++pos;
            continue;
        }
        qsizetype end = pos + 1;
        while (end < size && paragraph[end] != QLatin1Char(' ') && !opportunity[static_cast<std::size_t>(end)]) ++end;
        const double from = x[static_cast<std::size_t>(lineStart)], to = x[static_cast<std::size_t>(end)];
        if (std::isnan(to) || std::isnan(x[static_cast<std::size_t>(pos)])) return std::nullopt;
        const double reach = to - from, lastInk = ink[static_cast<std::size_t>(end)];
        if (taken == lineStart) {
            // The first piece of a line: taken whatever its width, but too wide Qt cuts it anywhere.
            if (!(reach + inkAtMost < line - kShaperUnit)) return std::nullopt;
        } else if (reach > line + kShaperUnit) {
            lines.push_back({0, 0, static_cast<int>(lineStart), static_cast<int>(pos - lineStart), width, ascent, height});
            lineStart = taken = pos;
            continue;
        } else if (!(reach + lastInk < line - kShaperUnit)) {
            return std::nullopt;
        }
        taken = pos = end;
    }
    lines.push_back({0, 0, static_cast<int>(lineStart), static_cast<int>(size - lineStart), width, ascent, height});
    return lines;
}

// A line of Latin text in the font's own face with emoji that another face draws is one script
// item to Qt, in which each run of one face is shaped alone: its width is theirs added up, and
// its glyphs are theirs side by side. A run of the own face is shaped alone alike where it holds
// a Latin letter or the line holds none; an emoji run is laid out after a Latin letter (where
// the line has one), so that Qt picks its face for the script around it. An emoji is a
// character that the report's faces lack and that only a colour face has, so that Qt's fallback
// takes it from there, or one that joins a sequence; a sign before a joiner (a keycap's digit, a
// heart before U+FE0F) goes with the sequence, which Qt lays out whole. Any other line: none.
std::optional<std::vector<FontMeasure::FaceRun>> FontMeasure::EmojiAmongLatin(QStringView line) {
    std::vector<FaceRun> runs;
    bool anyLatin = false;
    qsizetype last = 0;   // where the last character starts
    for (qsizetype i = 0; i < line.size();) {
        const bool pair = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(line[i], line[i + 1]) : line[i].unicode();
        // A flag's letters start a sequence of their own.
        const bool joiner = EmojiRuns::Joins(code) && !(code >= 0x1f1e6 && code <= 0x1f1ff);
        const int face = joiner ? 0 : FaceOf(code);
        const bool emoji = joiner || (face < 0 && ColourFaceTables::OnlyAColourFaceHas(code));
        const QChar::Script script = QChar::script(code);
        if (!emoji && (face != 0 || BreaksALine(code) || Turns(code) ||
                       (script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited)))
            return std::nullopt;
        if (joiner && (runs.empty() || !runs.back().emoji)) {
            const char32_t sign = line[last].isHighSurrogate() ? QChar::surrogateToUcs4(line[last], line[last + 1]) : line[last].unicode();
            if (runs.empty() || QChar::script(sign) != QChar::Script_Common || QChar::isSpace(sign)) return std::nullopt;
            if (runs.back().from == last) runs.pop_back();
            else runs.back().to = last;
            runs.push_back({last, last, true, false});
        }
        const bool latin = script == QChar::Script_Latin;
        anyLatin = anyLatin || latin;
        const qsizetype next = i + (pair ? 2 : 1);
        if (!runs.empty() && runs.back().emoji == emoji) {
            runs.back().to = next;
            runs.back().latin = runs.back().latin || latin;
        } else {
            runs.push_back({i, next, emoji, latin});
        }
        last = i;
        i = next;
    }
    if (std::none_of(runs.begin(), runs.end(), [](const FaceRun& run) { return run.emoji; })) return std::nullopt;
    for (FaceRun& run : runs) {
        if (!run.emoji && anyLatin && !run.latin) return std::nullopt;
        run.latin = anyLatin;   // from here: the script around the run
    }
    return runs;
}

// A plain run of the own face is measured by its characters' advances, with room for kerning
// either way (the width at least or at most), or shaped (exact); an emoji run as Qt lays it out.
std::optional<FontMeasure::Extent> FontMeasure::EmojiAmongLatinExtent(QStringView line, Bound bound) {
    const std::optional<std::vector<FaceRun>> runs = EmojiAmongLatin(line);
    if (!runs) return std::nullopt;
    Extent extent = OwnExtent(0);
    for (const FaceRun& run : *runs) {
        const QStringView text = line.sliced(run.from, run.to - run.from);
        if (!run.emoji) {
            extent.overhang = std::max(extent.overhang, Overhang(text));
            const PlainText::Advances advances = bound == Bound::Exact ? PlainText::Advances() : plain_.Bounds(text);
            if (bound == Bound::Least)
                extent.width += advances.least;
            else
                extent.width += advances.most < std::numeric_limits<double>::infinity() ? advances.most
                                                                                        : QuickWidth(text.toString());
            continue;
        }
        const std::shared_ptr<const EmojiRuns::Run> emoji = emoji_.Of(text.toString(), run.latin);
        extent.width += emoji->extent.width;
        extent.ascent = std::max(extent.ascent, emoji->extent.ascent);
        extent.descent = std::max(extent.descent, emoji->extent.descent);
        extent.leading = std::max(extent.leading, emoji->extent.leading);
        extent.overhang = std::max(extent.overhang, emoji->extent.overhang);
    }
    return extent;
}

std::vector<QGlyphRun> FontMeasure::EmojiGlyphRuns() const { return emoji_.GlyphRuns(); }

// Draws a line of Latin text with emoji (see EmojiAmongLatin) run by run from the left end on the
// baseline; false, with nothing drawn, where a run has no face to draw it.
bool FontMeasure::DrawEmojiAmongLatin(QPainter& painter, const QPointF& at, const QString& line,
                                      const std::vector<FaceRun>& runs) {
    std::vector<std::shared_ptr<const EmojiRuns::Run>> emoji;
    for (const FaceRun& run : runs)
        if (run.emoji) {
            emoji.push_back(emoji_.Of(line.mid(run.from, run.to - run.from), run.latin));
            if (!emoji.back()->drawable) return false;
        }
    double x = at.x();
    auto next = emoji.begin();
    for (const FaceRun& run : runs) {
        if (!run.emoji) {
            const QString text = line.mid(run.from, run.to - run.from);
            x += DrawInOwnFace(painter, QPointF(x, at.y()), text);
            continue;
        }
        for (const QGlyphRun& glyphs : (*next)->glyphs) {
            if (glyph_runs::KindOf(glyphs.rawFont()) == glyph_runs::FaceKind::Pictures)
                glyph_runs::DrawAsPicture(painter, glyphs, QPointF(x, at.y()));
            else
                painter.drawGlyphRun(QPointF(x, at.y()), glyphs);
        }
        x += (*next++)->extent.width;
    }
    return true;
}

// How far past its advance the ink of any character of the text reaches: Qt's layout adds that
// of a line's last glyph to the line's width where it decides to break there. Each character's
// is its glyph's bounding box, which is what Qt asks its face; none is known of one beyond the
// basic plane but an emoji's (see EmojiRunOf).
double FontMeasure::Overhang(QStringView text) {
    double most = 0;
    for (QChar c : text) {
        if (c.isSurrogate()) return std::numeric_limits<double>::infinity();
        const char16_t code = c.unicode();
        if (code >= asciiOverhang_.size()) {
            most = std::max(most, CharacterOverhang(code));
            continue;
        }
        double& known = asciiOverhang_[code];
        if (std::isnan(known)) known = CharacterOverhang(code);
        most = std::max(most, known);
    }
    return most;
}

double FontMeasure::CharacterOverhang(char16_t code) {
    auto found = overhangs_.constFind(code);
    if (found != overhangs_.cend()) return *found;
    const int face = FaceOf(code);
    const QFontMetricsF metrics = face > 0 ? QFontMetricsF(uprightFaces_[static_cast<std::size_t>(face - 1)], device_) : metrics_;
    return *overhangs_.insert(code, std::max(0.0, -metrics.rightBearing(QChar(code))));
}

// A text of that width in the font's own face.
FontMeasure::Extent FontMeasure::OwnExtent(double width) const {
    return {width, metrics_.ascent(), metrics_.descent(), metrics_.leading()};
}

// A line that needs a layout (an emoji and its face's bitmaps, a script that another face draws)
// is laid out once for the document, as one line however wide.
FontMeasure::Extent FontMeasure::LineExtent(const QString& line) {
    if (const auto found = kept_.lineExtents.constFind(line); found != kept_.lineExtents.cend()) return *found;
    QTextLayout layout(line, font_, device_);
    LayOut(layout, kUnboundedWidth);
    const QTextLine only = layout.lineAt(0);
    return *kept_.lineExtents.insert(
        line, {only.naturalTextWidth(), only.ascent(), only.descent(), only.leading(), Overhang(line)});
}

// The paragraph laid out at the width, each run of characters that only an upright face has in
// that face.
void FontMeasure::LayOut(QTextLayout& layout, double width) {
    const QString& text = layout.text();
    QList<QTextLayout::FormatRange> runs;
    int previous = 0, runFace = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        // A combining mark goes with the character it marks.
        int face = QChar::script(code) == QChar::Script_Inherited ? previous : std::max(0, FaceOf(code));
        previous = face;
        const int length = pair ? 2 : 1;
        if (face > 0) {
            if (!runs.isEmpty() && runs.back().start + runs.back().length == i && runFace == face) {
                runs.back().length += length;
            } else {
                QTextLayout::FormatRange run;
                run.start = static_cast<int>(i);
                run.length = length;
                run.format.setFont(uprightFaces_[static_cast<std::size_t>(face - 1)]);
                runs.append(run);
                runFace = face;
            }
        }
        if (pair) ++i;
    }
    layout.setFormats(runs);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // A paragraph reads in the direction of its first strong character on every device.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    // The shaped glyphs are kept past the layout: asking a line for a place or its glyph runs
    // would shape it again, and a colour face decodes its bitmaps for each shaping.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    paragraph_lines::Break(layout, width, [this](const QString& piece, double most) {
        const PlainText::Advances advances = plain_.Bounds(piece);
        if (advances.least > most) return true;
        return advances.most > most && Width(piece) > most;
    });
    layout.endLayout();
}

double FontMeasure::Width(const QString& text) {
    if (const auto found = kept_.widths.constFind(text); found != kept_.widths.cend()) return *found;
    const QString shown = text.first(LengthWithoutTrailingBlanks(text));
    double width = 0;
    if (OwnFaceHasAll(shown)) {
        width = QuickWidth(shown);
    } else if (const std::optional<Extent> emoji = EmojiAmongLatinExtent(shown, Bound::Exact)) {
        width = emoji->width;
    } else {
        QTextLayout layout(shown, font_, device_);
        LayOut(layout, kUnboundedWidth);
        for (int i = 0; i < layout.lineCount(); ++i) width = std::max(width, layout.lineAt(i).naturalTextWidth());
    }
    return *kept_.widths.insert(text, width);
}

// The longest run of whole graphemes that fits beside the dots.
QString FontMeasure::Elide(const QString& text, double width) {
    const std::pair<double, QString> key{width, text};
    if (const auto found = kept_.elided.constFind(key); found != kept_.elided.cend()) return *found;
    return *kept_.elided.insert(key, ElideOnce(text, width));
}

QString FontMeasure::ElideOnce(const QString& text, double width) {
    if (Width(text) <= width) return text;
    const QString dots = QStringLiteral("...");
    const double room = width - Width(dots);
    if (room < 0) return {};
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype to; (to = graphemes.toNextBoundary()) > 0;) boundaries.push_back(to);
    const auto fits = std::partition_point(boundaries.begin(), boundaries.end(),
                                           [&](qsizetype to) { return Width(text.left(to)) <= room; });
    return text.left(fits == boundaries.begin() ? 0 : *(fits - 1)) + dots;
}

void FontMeasure::Draw(QPainter& painter, const QPointF& at, const LaidText& text, std::size_t line, double room,
                       Qt::Alignment align) {
    const TextLine& drawn = text.lines[line];
    if (drawn.start == drawn.paragraph && drawn.length == drawn.paragraphLength) {
        const QStringView paragraph = QStringView(text.text).sliced(drawn.start, drawn.length);
        const QStringView shown = paragraph.first(LengthWithoutTrailingBlanks(paragraph));
        // The text's width only matters where it is not drawn from the left end.
        const bool fromTheLeft = !(align & (Qt::AlignRight | Qt::AlignHCenter));
        const auto left = [&](const auto& width) {
            if (fromTheLeft) return at.x();
            const double free = room - width();
            return at.x() + (align & Qt::AlignRight ? free : free / 2);
        };
        if (OwnFaceHasAll(shown)) {
            const QString plain = shown.toString();
            DrawInOwnFace(painter, QPointF(left([&] { return QuickWidth(plain); }), at.y()), plain);
            return;
        }
        if (const std::optional<std::vector<FaceRun>> runs = EmojiAmongLatin(shown)) {
            const QString line = shown.toString();
            const double x = left([&] { return EmojiAmongLatinExtent(shown, Bound::Exact)->width; });
            if (DrawEmojiAmongLatin(painter, QPointF(x, at.y()), line, *runs)) return;
        }
    }
    // A cell's lines are drawn one after the other: its paragraph is found again by the very text
    // it is part of (held here, so no other text takes its place) without reading it through.
    if (last_.text.constData() != text.text.constData() || last_.text.size() != text.text.size() ||
        last_.paragraph != drawn.paragraph || last_.width != drawn.wrapWidth || !last_.laid) {
        last_ = {text.text, drawn.paragraph, drawn.wrapWidth,
                 Paragraph(text.text.mid(drawn.paragraph, drawn.paragraphLength), drawn.wrapWidth)};
    }
    DrawnParagraph& paragraph = *last_.laid;
    const QTextLayout& layout = paragraph.layout;
    int first = 0, count = layout.lineCount();
    const int start = drawn.start - drawn.paragraph;
    while (count > 0) {   // the last line starting at or before the line's start
        const int half = count / 2;
        if (layout.lineAt(first + half).textStart() <= start) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (first == 0) return;
    const QTextLine qtLine = layout.lineAt(first - 1);
    if (qtLine.textStart() != start) return;
    const double free = room - qtLine.naturalTextWidth();
    const double x = at.x() + (align & Qt::AlignRight ? free : align & Qt::AlignHCenter ? free / 2 : 0);
    DrawLine(painter, QPointF(x, at.y() - qtLine.ascent()), paragraph, first - 1);
}

void FontMeasure::Draw(QPainter& painter, const QPointF& at, const QString& line) {
    if (OwnFaceHasAll(line)) {
        DrawInOwnFace(painter, at, line);
        return;
    }
    DrawnParagraph& paragraph = *Paragraph(line, kUnboundedWidth);
    if (paragraph.layout.lineCount() == 0) return;
    DrawLine(painter, QPointF(at.x(), at.y() - paragraph.layout.lineAt(0).ascent()), paragraph, 0);
}

// A line that the font's own face draws whole, left to right, is shaped as its layout shapes it:
// the painter draws it so, without a layout to keep; a plain one (see DrawPlain) without the
// shaper, the same glyphs in the same places for less work.
double FontMeasure::DrawInOwnFace(QPainter& painter, const QPointF& at, const QString& line) {
    if (const std::optional<double> width = plain_.Draw(painter, at, line)) return *width;
    if (painter.font() != font_) painter.setFont(font_);
    // The layout reads such a text left to right, whichever way the painter's device reads.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (direction != Qt::LeftToRight) painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(at, line);
    if (direction != Qt::LeftToRight) painter.setLayoutDirection(direction);
    return QuickWidth(line);
}

// Each run is drawn as its face draws: outlines as glyphs, a colour face's as a picture, and a
// run that no face has as the boxes Qt shows on the screen.
void FontMeasure::DrawLine(QPainter& painter, const QPointF& origin, DrawnParagraph& paragraph, int index) {
    const QTextLine line = paragraph.layout.lineAt(index);
    QList<QGlyphRun>& runs = paragraph.runs[static_cast<std::size_t>(index)];
    if (runs.isEmpty()) runs = line.glyphRuns();
    for (const QGlyphRun& run : runs) {
        switch (glyph_runs::KindOf(run.rawFont())) {
        case glyph_runs::FaceKind::Outlines: painter.drawGlyphRun(origin, run); break;
        case glyph_runs::FaceKind::Pictures: glyph_runs::DrawAsPicture(painter, run, origin); break;
        case glyph_runs::FaceKind::None: glyph_runs::DrawBoxes(painter, line, run, origin); break;
        }
    }
}

// Texts repeat (a measure, an amount, an ingredient on every day): each is shaped once.
double FontMeasure::QuickWidth(const QString& text) {
    if (text.isEmpty()) return 0;
    auto found = kept_.quickWidths.constFind(text);
    if (found == kept_.quickWidths.cend()) found = kept_.quickWidths.insert(text, metrics_.horizontalAdvance(text));
    return *found;
}

// The lines of a paragraph as its layout breaks it, from its start; the layout made is kept to
// draw from.
std::vector<TextLine> FontMeasure::LinesOf(const QString& paragraph, double width) {
    const QTextLayout& layout = Paragraph(paragraph, width)->layout;
    std::vector<TextLine> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const double ascent = std::max(Ascent(), line.ascent());
        const double height = std::max(LineSpacing(), line.ascent() + line.descent() + line.leading());
        lines.push_back({0, 0, line.textStart(), line.textLength(), width, ascent, height});
    }
    return lines;
}

// The paragraphs drawn are kept laid out with their glyph runs: a cell's lines are drawn one
// after the other, and texts repeat from row to row and page to page.
std::shared_ptr<FontMeasure::DrawnParagraph> FontMeasure::Paragraph(const QString& paragraph, double width) {
    const QString key = QString::number(width, 'g', 17) + QLatin1Char('\n') + paragraph;
    if (const auto found = drawn_.constFind(key); found != drawn_.cend()) return *found;
    if (drawn_.size() >= kMostDrawn) drawn_.clear();
    auto laid = std::make_shared<DrawnParagraph>(paragraph, font_, device_);
    LayOut(laid->layout, width);
    laid->runs.resize(static_cast<std::size_t>(laid->layout.lineCount()));
    return *drawn_.insert(key, std::move(laid));
}

bool FontMeasure::OwnFaceHasAll(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            if (!c.isHighSurrogate() || i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            if (FaceOf(code) != 0 || BreaksALine(code) || Turns(code) || EmojiRuns::Joins(code)) return false;
            ++i;
            continue;
        }
        if (c.unicode() < 0x80) {
            if (FaceOf(c.unicode()) != 0) return false;
        } else if (FaceOf(c.unicode()) != 0 || BreaksALine(c.unicode()) || Turns(c.unicode()) || EmojiRuns::Joins(c.unicode())) {
            return false;
        }
    }
    return true;
}

// The face that draws a character: 0 the font's own, then the upright faces from 1; -1 when
// none of them has it, for the system to find one.
int FontMeasure::FaceOf(char32_t code) {
    const auto find = [this](char32_t character) {
        if (!ownFace_.isValid()) return -1;
        if (ownFace_.supportsCharacter(character)) return 0;
        for (std::size_t face = 0; face < uprightRaw_.size(); ++face)
            if (uprightRaw_[face].supportsCharacter(character)) return static_cast<int>(face) + 1;
        return -1;
    };
    if (code < asciiFace_.size()) {
        signed char& known = asciiFace_[code];
        if (known == -2) known = static_cast<signed char>(find(code));
        return known;
    }
    auto found = faceOf_.find(code);
    if (found == faceOf_.end()) found = faceOf_.insert(code, find(code));
    return *found;
}

QString FontMeasure::ExpandTabs(QStringView text) {
    if (!text.contains(QLatin1Char('\t'))) return text.toString();
    QString expanded;
    expanded.reserve(text.size() + 8 * kTabStop);
    qsizetype column = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\t')) {
            const qsizetype blanks = kTabStop - column % kTabStop;
            expanded.append(QString(blanks, QLatin1Char(' ')));
            column += blanks;
            continue;
        }
        expanded += c;
        column = c == QLatin1Char('\n') || c == QLatin1Char('\r') ? 0 : column + 1;
    }
    return expanded;
}
