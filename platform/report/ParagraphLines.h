#pragma once
// Where a paragraph's lines break: Qt's own line breaking (the Unicode rules: a soft hyphen breaks
// and shows a hyphen, a zero-width space breaks, nothing breaks before a closing mark or a small
// kana, trailing blanks hang), with one change: a word too long for any line starts on the line
// it comes to and is cut there between graphemes, instead of leaving that line half empty.

#include <QString>
#include <functional>

class QTextLayout;

namespace paragraph_lines {

// Whether a piece of text on one line is wider than the width.
using Wider = std::function<bool(const QString& piece, double width)>;

// Breaks the layout's text (between beginLayout and endLayout) into lines no wider than `width`.
void Break(QTextLayout& layout, double width, const Wider& wider);

}  // namespace paragraph_lines
