#include "platform/report/ParagraphLines.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace paragraph_lines {

namespace {

// A blank that a line may break after: not a no-break space.
bool BreaksAfter(QChar c) {
    return c.isSpace() && c.unicode() != 0xa0 && c.unicode() != 0x2007 && c.unicode() != 0x202f;
}

// Whether the piece of the text from `from` to its next break opportunity is wider than a line.
// A word that ends at a blank within the characters a line surely holds is short enough without
// asking (no character is wider than twice the font's size); else the text is sought for a break
// and measured only as far as twice the line before it, then twice as far each time, so that
// each line costs what it holds whatever the length of the word.
bool StartsAWordTooLong(const QString& text, std::optional<QTextBoundaryFinder>& breaks, int from, int lineLength,
                        double width, int fontSize, const Wider& wider) {
    const qsizetype size = text.size();
    if (fontSize > 0) {
        const qsizetype sure = static_cast<qsizetype>(std::min(width / (2.0 * fontSize), static_cast<double>(size)));
        qsizetype blank = from;
        while (blank < size && blank - from < sure && !BreaksAfter(text[blank])) ++blank;
        if (blank - from < sure) return false;
    }
    if (!breaks) breaks.emplace(QTextBoundaryFinder::Line, text);
    for (qsizetype reach = 2 * static_cast<qsizetype>(lineLength) + 16;; reach *= 2) {
        const qsizetype limit = std::min<qsizetype>(size, from + reach);
        qsizetype to = from + 1;
        while (to < limit) {
            breaks->setPosition(to);
            if (breaks->isAtBoundary()) break;
            ++to;
        }
        if (to >= limit && limit < size) {
            if (wider(text.mid(from, limit - from), width)) return true;
            continue;
        }
        while (to > from && text[to - 1].isSpace()) --to;
        return to > from && wider(text.mid(from, to - from), width);
    }
}

}  // namespace

void Break(QTextLayout& layout, double width, const Wider& wider) {
    const QString& text = layout.text();
    const int fontSize = layout.font().pixelSize();
    const QTextOption byWords = layout.textOption();
    QTextOption anywhere = byWords;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    std::optional<QTextBoundaryFinder> breaks;
    int lineLength = 0;   // of the line before, to guess how much of a word to measure
    // A line's end is the next line's start: the answer for it is asked once.
    int askedAt = -1;
    bool tooLong = false;
    const auto startsAWordTooLong = [&](int at) {
        if (at != askedAt) {
            askedAt = at;
            tooLong = StartsAWordTooLong(text, breaks, at, lineLength, width, fontSize, wider);
        }
        return tooLong;
    };
    const auto layOutAnywhere = [&](QTextLine& line) {
        layout.setTextOption(anywhere);
        line.setLineWidth(width);
        layout.setTextOption(byWords);
        lineLength = line.textLength();
    };
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        const int start = line.textStart();
        // A line that starts with a word too long for it is cut where it is full; Qt would first
        // look for a break to the end of the word, a cost in its length for each line.
        if (start > 0 && start < text.size() && startsAWordTooLong(start)) {
            layOutAnywhere(line);
            continue;
        }
        line.setLineWidth(width);
        lineLength = line.textLength();
        const int end = start + line.textLength();
        if (end >= text.size() || line.textLength() == 0) continue;
        if (startsAWordTooLong(end)) layOutAnywhere(line);
    }
}

}  // namespace paragraph_lines
