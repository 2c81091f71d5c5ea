#include "platform/forms/TextInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

QString AdmittedText(QString text, qsizetype room) {
    text.remove(QChar(0));
    if (room < 0 || text.size() <= room) return text;
    if (room > 0 && text.at(room - 1).isHighSurrogate()) --room;
    text.truncate(std::max<qsizetype>(room, 0));
    return text;
}

LineInputRule::LineInputRule(QLineEdit* line, QWidget* keys) : QObject(line), line_(line), current_(line->text()) {
    line_->setMaxLength(LineEditLargest);
    // Qt reports an edit before the change, and the change with the text as edited even when
    // the edit's handler has mended it since: the line edit's own text is the one to keep.
    connect(line_, &QLineEdit::textChanged, this, [this] { current_ = line_->text(); });
    connect(line_, &QLineEdit::textEdited, this, &LineInputRule::Mend);
    line_->installEventFilter(this);
    if (keys) keys->installEventFilter(this);
}

// Qt's line edit pastes the clipboard on these keys, and the selection on a middle button's
// release (having put the caret under the pointer at the press).
bool LineInputRule::eventFilter(QObject* watched, QEvent* event) {
    if (line_->isReadOnly() || !watched->isWidgetType()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        Insert(clipboard->text(QClipboard::Clipboard));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
        clipboard->supportsSelection()) {
        line_->deselect();
        Insert(clipboard->text(QClipboard::Selection));
        return true;
    }
    return false;
}

// What an insert may add: up to the limit (a longer text set by the program stays whole), and
// never past what the line edit itself takes.
qsizetype LineInputRule::Room(qsizetype before, qsizetype kept) const {
    const qsizetype room = std::max<qsizetype>(0, line_->maxLength() - kept);
    return limit_ > 0 ? std::min(room, std::max<qsizetype>(limit_, before) - kept) : room;
}

void LineInputRule::Insert(const QString& text) {
    if (text.isEmpty() && !line_->hasSelectedText()) return;   // as Qt's paste: nothing to do
    const qsizetype length = line_->text().size();
    line_->insert(AdmittedText(text, Room(length, length - line_->selectedText().size())));
}

void LineInputRule::SetText(const QString& text) {
    const QString value = AdmittedText(text, -1);
    line_->setMaxLength(std::max(LineEditLargest, static_cast<int>(value.size())));
    line_->setText(value);
}

// The edit put its text before the caret in place of what was there: the text after the caret
// is what it kept of the end (an edit elsewhere, an undo, is found by comparing both ends).
void LineInputRule::Mend(const QString& edited) {
    const QString before = current_;
    qsizetype tail = edited.size() - line_->cursorPosition();
    if (tail < 0 || tail > before.size() || QStringView(before).right(tail) != QStringView(edited).right(tail)) {
        tail = 0;
        while (tail < std::min(before.size(), edited.size()) && before[before.size() - 1 - tail] == edited[edited.size() - 1 - tail])
            ++tail;
    }
    qsizetype head = 0;
    const qsizetype headLimit = std::min(before.size(), edited.size()) - tail;
    while (head < headLimit && before[head] == edited[head]) ++head;
    const QString inserted = edited.mid(head, edited.size() - head - tail);
    const qsizetype kept = head + tail;
    QString admitted = AdmittedText(inserted, Room(before.size(), kept));
    // Qt's cap may have cut the insert between the halves of a character.
    if (!admitted.isEmpty() && admitted.back().isHighSurrogate()) admitted.chop(1);
    if (admitted.size() == inserted.size()) return;   // the rule only ever leaves out
    line_->setText(edited.left(head) + admitted + edited.right(tail));
    line_->setCursorPosition(static_cast<int>(head + admitted.size()));
}
