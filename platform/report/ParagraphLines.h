#pragma once
// Where a paragraph's lines break: Qt's own line breaking (the Unicode rules: a soft hyphen breaks
// and shows a hyphen, a zero-width space breaks, nothing breaks before a closing mark or a small
// kana, trailing blanks hang), with one change: a word too long for any line starts on the line
// it comes to and is cut there between graphemes, instead of leaving that line half empty.

#include <QString>
#include <functional>

class QTextLayout;

namespace paragraph_lines {

// How wide a piece of text is on one line.
using Measure = std::function<double(const QString&)>;

// Breaks the layout's text (between beginLayout and endLayout) into lines no wider than `width`.
void Break(QTextLayout& layout, double width, const Measure& measure);

}  // namespace paragraph_lines
