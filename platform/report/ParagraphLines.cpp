#include "platform/report/ParagraphLines.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace paragraph_lines {

namespace {

// Whether the piece of the text from `from` to its next break opportunity is wider than a line.
// A word of few characters up to the next blank is short enough without asking (no character is
// wider than twice the font's size); else the piece is sought and measured only as far as twice
// the line before it, so that a word of 20,000 letters costs no more than a short one.
bool StartsAWordTooLong(const QString& text, std::optional<QTextBoundaryFinder>& breaks, int from, int lineLength,
                        double width, int fontSize, const Measure& measure) {
    if (fontSize > 0) {
        qsizetype blank = from;
        while (blank < text.size() && !text[blank].isSpace()) ++blank;
        if (static_cast<double>(blank - from) * 2 * fontSize < width) return false;
    }
    if (!breaks) breaks.emplace(QTextBoundaryFinder::Line, text);
    const qsizetype limit = std::min<qsizetype>(text.size(), from + 2 * static_cast<qsizetype>(lineLength) + 16);
    qsizetype to = from + 1;
    for (; to < limit; ++to) {
        breaks->setPosition(to);
        if (breaks->isAtBoundary()) break;
    }
    if (to >= limit && limit < text.size()) {
        if (measure(text.mid(from, limit - from)) > width) return true;
        breaks->setPosition(limit);
        to = breaks->toNextBoundary();
        if (to < 0) to = text.size();
    }
    while (to > from && text[to - 1].isSpace()) --to;
    return to > from && measure(text.mid(from, to - from)) > width;
}

}  // namespace

void Break(QTextLayout& layout, double width, const Measure& measure) {
    const QString& text = layout.text();
    const int fontSize = layout.font().pixelSize();
    const QTextOption byWords = layout.textOption();
    QTextOption anywhere = byWords;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    std::optional<QTextBoundaryFinder> breaks;
    int lineLength = 0;   // of the line before, to guess how much of a word to measure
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
        if (start > 0 && start < text.size() &&
            StartsAWordTooLong(text, breaks, start, lineLength, width, fontSize, measure)) {
            layOutAnywhere(line);
            continue;
        }
        line.setLineWidth(width);
        lineLength = line.textLength();
        const int end = start + line.textLength();
        if (end >= text.size() || line.textLength() == 0) continue;
        if (StartsAWordTooLong(text, breaks, end, lineLength, width, fontSize, measure)) layOutAnywhere(line);
    }
}

}  // namespace paragraph_lines
