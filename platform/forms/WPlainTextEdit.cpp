#include "platform/forms/WPlainTextEdit.h"

#include <QMimeData>

namespace {

bool HoldsText(const QMimeData* source) {
    return source && !source->formats().isEmpty() && source->hasText();
}

}  // namespace

WPlainTextEdit::WPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool WPlainTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return HoldsText(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void WPlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!HoldsText(source)) return;
    if (!rule_) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Qt inserts what it is handed, caret, scrolling and undo step as for any paste.
    QMimeData admitted;
    admitted.setText(rule_(source->text()));
    QPlainTextEdit::insertFromMimeData(&admitted);
}
