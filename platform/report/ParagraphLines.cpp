#include "platform/report/ParagraphLines.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace paragraph_lines {

namespace {

// Whether the piece of the text from `from` to its next break opportunity is wider than a line.
// A prefix twice as long as the line before it is measured first, so that a word of 20,000
// letters costs no more than a short one.
bool StartsAWordTooLong(const QString& text, QTextBoundaryFinder& breaks, int from, int lineLength, double width,
                        const Measure& measure) {
    breaks.setPosition(from);
    qsizetype to = breaks.toNextBoundary();
    if (to < 0) to = text.size();
    while (to > from && text[to - 1].isSpace()) --to;
    if (to <= from) return false;
    const qsizetype prefix = 2 * static_cast<qsizetype>(lineLength) + 16;
    if (to - from > prefix && measure(text.mid(from, prefix)) > width) return true;
    return measure(text.mid(from, to - from)) > width;
}

}  // namespace

void Break(QTextLayout& layout, double width, const Measure& measure) {
    const QString& text = layout.text();
    const QTextOption byWords = layout.textOption();
    QTextOption anywhere = byWords;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    std::optional<QTextBoundaryFinder> breaks;
    int lineLength = 0;   // of the line before, to guess how much of a word to measure
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        const int start = line.textStart();
        if (start > 0 && start < text.size()) {
            if (!breaks) breaks.emplace(QTextBoundaryFinder::Line, text);
            // A line that starts with a word too long for it is cut where it is full; Qt would
            // first look for a break to the end of the word, a cost in its length for each line.
            if (StartsAWordTooLong(text, *breaks, start, lineLength, width, measure)) {
                layout.setTextOption(anywhere);
                line.setLineWidth(width);
                layout.setTextOption(byWords);
                lineLength = line.textLength();
                continue;
            }
        }
        line.setLineWidth(width);
        lineLength = line.textLength();
        const int end = start + line.textLength();
        if (end >= text.size() || line.textLength() == 0) continue;
        if (!breaks) breaks.emplace(QTextBoundaryFinder::Line, text);
        if (!StartsAWordTooLong(text, *breaks, end, lineLength, width, measure)) continue;
        layout.setTextOption(anywhere);
        line.setLineWidth(width);
        layout.setTextOption(byWords);
        lineLength = line.textLength();
    }
}

}  // namespace paragraph_lines
