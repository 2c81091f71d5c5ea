#include "platform/forms/WPlainTextEdit.h"

#include <QMimeData>

namespace {

// Text under either name that QMimeData::text() reads; a program may offer only the first.
bool HoldsText(const QMimeData* source) {
    return source && (source->hasFormat("text/plain;charset=utf-8") || source->hasText());
}

}  // namespace

WPlainTextEdit::WPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool WPlainTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return HoldsText(source) && !source->text().isEmpty();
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
