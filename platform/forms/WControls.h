#pragma once
// The simple controls of a form, each over the Qt widget that the dialog template made for it.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "platform/forms/TextInput.h"
#include "platform/forms/WPlainTextEdit.h"
#include "platform/forms/WWindow.h"

class WLabel : public WWindow {
    Q_OBJECT
public:
    WLabel(WForm* form, const std::string& name, QLabel* label);
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    void SetBold(bool bold);

private:
    QLabel* label_;
};

// A push button: ClickEvent when it is clicked, by mouse, Space, Enter (default button) or Esc
// (the form's cancel button).
class WCommandButton : public WWindow {
    Q_OBJECT
public:
    WCommandButton(WForm* form, const std::string& name, QAbstractButton* button);
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    void Click();   // as the user would: nothing when the button is disabled or hidden
    void SetDefault(bool isDefault);
    bool IsDefault() const;

protected:
    QAbstractButton* button_;
};

// A button that shows a picture; it starts unpressed and reports ClickEvent as a command button.
class WPictureButton : public WCommandButton {
    Q_OBJECT
public:
    WPictureButton(WForm* form, const std::string& name, QAbstractButton* button);
    void SetPicture(const std::string& path);   // a file or a Qt resource path
    bool GetPressed() const;
    void SetPressed(bool pressed);
};

// A check box or an option (radio) button: ClickEvent when the user changes its state, whether by
// mouse, keyboard or an assistive tool's toggle action (which checks it without a click); an option
// button raises it only as it is chosen. SetChecked raises nothing.
class WCheckBox : public WCommandButton {
    Q_OBJECT
public:
    WCheckBox(WForm* form, const std::string& name, QAbstractButton* button);
    bool GetChecked() const;
    void SetChecked(bool checked);

private:
    bool setting_ = false;
};
using WOptionButton = WCheckBox;

// A text box, single-line (QLineEdit) or multi-line (WPlainTextEdit). ChangeEvent when the text
// changes, whether typed or set. What comes in passes one rule (TextInput.h): the length limit
// holds for typed and pasted text, cut at once wherever it lands; a longer text set by the
// program stays whole. A box never holds a zero character: typed, pasted, dropped or set, it is
// left out. A multi-line box reads back, character for character, the text it was given until
// it is edited; then every character as it shows, and the line breaks that the edit left alone as
// the text had them.
class WTextBox : public WWindow {
    Q_OBJECT
public:
    WTextBox(WForm* form, const std::string& name, QLineEdit* line);
    WTextBox(WForm* form, const std::string& name, WPlainTextEdit* multi);

    void SetText(const std::string& text) override;
    std::string GetText() const override;
    bool IsMultiLine() const { return multi_ != nullptr; }
    void SetReadOnly(bool readOnly);
    bool GetReadOnly() const;
    void SetMaxLength(int characters);   // 0: no limit
    int GetMaxLength() const { return maxLength_; }
    void SetDigitsOnly(bool digitsOnly);
    // Selection by character positions; start == end puts the caret there with nothing selected.
    void SetSelection(int start, int end);
    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    // Types text at the caret as the user would (replacing the selection), within the limit.
    void Type(const std::string& text);
    // A single-line box that shows one of these texts is never made too narrow for any of them.
    void KeepWidthFor(const std::vector<std::string>& texts);

private:
    void ConnectSignals();
    int Length() const;
    QString Admit(const QString& text, int before, int kept) const;
    QString AdmitAtSelection(QString text) const;
    void KeepInputRule(int position, int removed, int added);

    QLineEdit* line_ = nullptr;
    LineInputRule* lineRule_ = nullptr;   // owned by the line edit
    WPlainTextEdit* multi_ = nullptr;
    int maxLength_ = 0;
    bool limiting_ = false;
    QString given_;       // the multi-line text as set, read back until the user edits it
};

// A static picture (QLabel with a pixmap); LeftButtonDownEvent when it is clicked.
class WPictureBox : public WWindow {
    Q_OBJECT
public:
    WPictureBox(WForm* form, const std::string& name, QLabel* label);
    void SetPicture(const std::string& path);
    bool HasPicture() const;

private:
    QLabel* label_;
};

// A frame around a group of controls.
class WGroupBox : public WWindow {
    Q_OBJECT
public:
    WGroupBox(WForm* form, const std::string& name, QWidget* box);
    void SetText(const std::string& text) override;
    std::string GetText() const override;
};
