#include "platform/forms/WControls.h"

#include <algorithm>

#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/forms/WForm.h"

namespace {
// A text's lines and the line break after each but the last, as a multi-line box splits it:
// at "\r\n", "\n", "\r" and the paragraph separator.
struct Lines {
    QStringList lines;
    QStringList breaks;
};

Lines SplitLines(const QString& text) {
    Lines split;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QChar('\n') && c != QChar('\r') && c != QChar::ParagraphSeparator) continue;
        const qsizetype width = c == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n') ? 2 : 1;
        split.lines << text.mid(start, i - start);
        split.breaks << text.mid(i, width);
        i += width - 1;
        start = i + 1;
    }
    split.lines << text.mid(start);
    return split;
}

// The kind of line break a new line of an edited text gets: the text's first ("\r\n", "\n"
// or "\r"), a line feed when it has none.
QString FirstLineEnd(const Lines& text) {
    for (const QString& end : text.breaks)
        if (end != QChar::ParagraphSeparator) return end;
    return QStringLiteral("\n");
}
}  // namespace

WLabel::WLabel(WForm* form, const std::string& name, QLabel* label)
    : WWindow(label, form, name), label_(label) {
    label_->setTextFormat(Qt::PlainText);
}

void WLabel::SetText(const std::string& text) { label_->setText(ToQt(text)); }
std::string WLabel::GetText() const { return FromQt(label_->text()); }

void WLabel::SetBold(bool bold) {
    QFont font = label_->font();
    font.setBold(bold);
    label_->setFont(font);
}

WCommandButton::WCommandButton(WForm* form, const std::string& name, QAbstractButton* button)
    : WWindow(button, form, name), button_(button) {
    connect(button_, &QAbstractButton::clicked, this, [this] { Raise(ClickEvent); });
}

void WCommandButton::SetText(const std::string& text) { button_->setText(ToQt(text)); }
std::string WCommandButton::GetText() const { return FromQt(button_->text()); }

void WCommandButton::Click() {
    if (button_->isEnabled() && button_->isVisibleTo(button_->window())) button_->click();
}

void WCommandButton::SetDefault(bool isDefault) {
    if (auto* push = qobject_cast<QPushButton*>(button_)) push->setDefault(isDefault);
}

bool WCommandButton::IsDefault() const {
    auto* push = qobject_cast<QPushButton*>(button_);
    return push && push->isDefault();
}

WPictureButton::WPictureButton(WForm* form, const std::string& name, QAbstractButton* button)
    : WCommandButton(form, name, button) {
    button_->setChecked(false);
}

void WPictureButton::SetPicture(const std::string& path) {
    const QIcon icon(ToQt(path));
    button_->setIcon(icon);
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) button_->setIconSize(icon.availableSizes().first());
}

bool WPictureButton::GetPressed() const { return button_->isChecked() || button_->isDown(); }
void WPictureButton::SetPressed(bool pressed) {
    if (button_->isCheckable()) button_->setChecked(pressed);
}

WCheckBox::WCheckBox(WForm* form, const std::string& name, QAbstractButton* button)
    : WCommandButton(form, name, button) {
    // The state, not the click: an accessibility toggle changes it without clicked().
    disconnect(button_, &QAbstractButton::clicked, this, nullptr);
    const bool option = qobject_cast<QRadioButton*>(button_) != nullptr;
    connect(button_, &QAbstractButton::toggled, this, [this, option](bool checked) {
        if (setting_ || (option && !checked)) return;
        Raise(ClickEvent);
    });
}

bool WCheckBox::GetChecked() const { return button_->isChecked(); }

void WCheckBox::SetChecked(bool checked) {
    setting_ = true;
    button_->setChecked(checked);
    setting_ = false;
}

WTextBox::WTextBox(WForm* form, const std::string& name, QLineEdit* line)
    : WWindow(line, form, name), line_(line) {
    // A limit the template gives holds as one set in code does (Qt's default means none).
    if (line->maxLength() != LineEditLargest) maxLength_ = line->maxLength();
    ConnectSignals();
}

WTextBox::WTextBox(WForm* form, const std::string& name, WPlainTextEdit* multi)
    : WWindow(multi, form, name), multi_(multi) {
    multi_->setTabChangesFocus(true);
    ConnectSignals();
}

void WTextBox::ConnectSignals() {
    if (line_) {
        lineRule_ = new LineInputRule(line_);
        lineRule_->SetLimit(maxLength_);
        connect(line_, &QLineEdit::textChanged, this, [this] { Raise(ChangeEvent); });
        return;
    }
    multi_->SetInputRule([this](const QString& text) { return AdmitAtSelection(text); });
    connect(multi_->document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        if (!limiting_) KeepInputRule(position, removed, added);
    });
    connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
        if (!limiting_) Raise(ChangeEvent);
    });
}

int WTextBox::Length() const { return multi_->document()->characterCount() - 1; }

// The limit holds for what the user types or pastes, as an edit control's does: a longer text
// set by the program (a stored note) stays whole, and typing cannot make it longer still.
// before: the length before the input; kept: what stays of it beside the input.
QString WTextBox::Admit(const QString& text, int before, int kept) const {
    return AdmittedText(text, maxLength_ > 0 ? std::max(maxLength_, before) - kept : -1);
}

// A paste, a drop or Type: the text replaces the selection. The box holds line feeds between
// its lines, so that "\r\n" counts as the one line break it shows.
QString WTextBox::AdmitAtSelection(QString text) const {
    const QTextCursor cursor = multi_->textCursor();
    const int length = Length();
    return Admit(text.replace("\r\n", "\n"), length, length - (cursor.selectionEnd() - cursor.selectionStart()));
}

// Typing and an input method reach the document without the paste's rule: the same rule then
// mends the change, in one edit. A change that reaches the end of the document counts its
// closing paragraph mark, which holds no text, among both the removed and the added.
void WTextBox::KeepInputRule(int position, int removed, int added) {
    const int length = Length();
    const int end = std::min(position + added, length);
    const int inserted = end - position;
    if (inserted <= 0) return;
    const int kept = length - inserted;
    const int before = kept + std::max(0, removed - (added - inserted));
    QTextCursor cursor(multi_->document());
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString input = cursor.selectedText();
    const QString admitted = Admit(input, before, kept);
    if (admitted.size() == input.size()) return;   // the rule only ever leaves out
    limiting_ = true;
    cursor.insertText(admitted);
    limiting_ = false;
}

void WTextBox::SetText(const std::string& text) {
    if (line_) {
        lineRule_->SetText(ToQt(text));
        return;
    }
    const QString value = AdmittedText(ToQt(text), -1);
    // The box shows line feeds; the text it was given is what it reads back until it is edited.
    given_ = value;
    QString plain = value;
    plain.replace("\r\n", "\n");
    limiting_ = true;
    multi_->setPlainText(plain);
    multi_->document()->setModified(false);
    limiting_ = false;
    Raise(ChangeEvent);
}

std::string WTextBox::GetText() const {
    if (line_) return FromQt(line_->text());
    if (!multi_->document()->isModified()) return FromQt(given_);
    // The raw text keeps every character (toPlainText makes a no-break space a space and a line
    // separator a line feed); between lines it holds a paragraph separator. The lines the edit
    // left alone at either end keep the line breaks they were given with, the others get the
    // text's first kind.
    const Lines given = SplitLines(given_);
    const QStringList shown = multi_->document()->toRawText().split(QChar::ParagraphSeparator);
    const qsizetype common = std::min(given.lines.size(), shown.size());
    qsizetype head = 0, tail = 0;
    while (head < common && given.lines[head] == shown[head]) ++head;
    while (tail < common - head && given.lines[given.lines.size() - 1 - tail] == shown[shown.size() - 1 - tail]) ++tail;
    const QString newLineEnd = FirstLineEnd(given);
    QString text = shown[0];
    for (qsizetype line = 1; line < shown.size(); ++line) {
        const qsizetype fromEnd = shown.size() - line;
        QString end = newLineEnd;
        if (line - 1 < std::min(head, given.breaks.size())) end = given.breaks[line - 1];
        else if (fromEnd <= std::min(tail, given.breaks.size())) end = given.breaks[given.breaks.size() - fromEnd];
        text += end + shown[line];
    }
    return FromQt(text);
}

void WTextBox::SetReadOnly(bool readOnly) {
    if (line_) line_->setReadOnly(readOnly);
    else multi_->setReadOnly(readOnly);
}

bool WTextBox::GetReadOnly() const { return line_ ? line_->isReadOnly() : multi_->isReadOnly(); }

void WTextBox::SetMaxLength(int characters) {
    maxLength_ = std::max(0, characters);
    if (lineRule_) lineRule_->SetLimit(maxLength_);
}

void WTextBox::SetDigitsOnly(bool digitsOnly) {
    if (!line_) return;
    if (!digitsOnly) {
        line_->setValidator(nullptr);
        return;
    }
    line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
}

void WTextBox::SetSelection(int start, int end) {
    if (line_) {
        line_->setSelection(start, end - start);
        if (start == end) line_->setCursorPosition(start);
        return;
    }
    QTextCursor cursor = multi_->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    multi_->setTextCursor(cursor);
}

int WTextBox::GetSelectionStart() const {
    if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    return multi_->textCursor().selectionStart();
}

int WTextBox::GetSelectionEnd() const {
    if (line_) return line_->hasSelectedText() ? line_->selectionEnd() : line_->cursorPosition();
    return multi_->textCursor().selectionEnd();
}

void WTextBox::Type(const std::string& text) {
    if (line_) lineRule_->Insert(ToQt(text));
    else multi_->insertPlainText(AdmitAtSelection(ToQt(text)));
}

WPictureBox::WPictureBox(WForm* form, const std::string& name, QLabel* label)
    : WWindow(label, form, name), label_(label) {
    WatchMouse();
}

void WPictureBox::SetPicture(const std::string& path) { label_->setPixmap(QPixmap(ToQt(path))); }

bool WPictureBox::HasPicture() const { return !label_->pixmap().isNull(); }

WGroupBox::WGroupBox(WForm* form, const std::string& name, QWidget* box) : WWindow(box, form, name) {}

void WGroupBox::SetText(const std::string& text) {
    if (auto* group = qobject_cast<QGroupBox*>(GetWidget())) group->setTitle(ToQt(text));
}

std::string WGroupBox::GetText() const {
    auto* group = qobject_cast<QGroupBox*>(GetWidget());
    return group ? FromQt(group->title()) : std::string();
}

void WTextBox::KeepWidthFor(const std::vector<std::string>& texts) {
    if (!line_) return;
    const QFontMetrics metrics(line_->font());
    int widest = 0;
    for (const std::string& text : texts) widest = std::max(widest, metrics.horizontalAdvance(ToQt(text)));
    // As QLineEdit sizes itself: the text, its fixed side margin of 2 on each side, the text and
    // contents margins, then the frame the style draws around it.
    constexpr int kSideMargin = 2;
    const QMargins text = line_->textMargins(), contents = line_->contentsMargins();
    const int inner = widest + 2 * kSideMargin + text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(line_);
    option.lineWidth = line_->hasFrame() ? line_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line_) : 0;
    option.features = QStyleOptionFrame::None;
    const QSize size = line_->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, line_->sizeHint().height()), line_);
    line_->setMinimumWidth(size.width());
}
