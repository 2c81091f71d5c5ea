#pragma once
// The widget of every multi-line text box (WTextBox): a QPlainTextEdit that takes only text from
// a paste or a drop. Data without text, or with nothing at all (an empty clipboard or selection,
// the usual state after a fresh login), is ignored and the box keeps its text: Debian's Qt 6.4
// reads the first format of pasted data without looking whether it has one, and ended the
// program on Ctrl+V, Shift+Insert or a middle click with nothing copied. A dialog template names
// this class for its multi-line boxes (see README.md); uic builds it as a QPlainTextEdit.
//
// Every paste and drop (Ctrl+V, Shift+Insert, a middle click, the context menu, a drop) comes in
// here: its text passes the owner's input rule as a whole and goes in as one edit.

#include <QPlainTextEdit>
#include <functional>

class WPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit WPlainTextEdit(QWidget* parent = nullptr);
    // What a pasted or dropped text becomes before it replaces the selection; none: as it came.
    void SetInputRule(std::function<QString(const QString&)> rule) { rule_ = std::move(rule); }

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::function<QString(const QString&)> rule_;
};
