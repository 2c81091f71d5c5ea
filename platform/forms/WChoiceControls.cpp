/*
 * Wraps a Qt combo box and spin box as form controls that raise form events. WComboBox stores a
 * 64-bit value with each item, raises SelectEvent with the row when an item is chosen, and raises
 * ChangeEvent on every text change. WUpDown shows only the spin arrows and keeps a buddy text box
 * in step both ways: a spin change writes the number into the buddy, and a valid typed number
 * moves the spin without echoing back. The buddy pointer is cleared when the buddy is destroyed,
 * and the handlers are removed when the buddy changes or the control ends.
 */
#include "platform/forms/WChoiceControls.h"

#include <QLineEdit>
#include <charconv>

#include "platform/forms/TextInput.h"
#include "platform/forms/WControls.h"

WComboBox::WComboBox(WForm* form, const std::string& name, QComboBox* combo)
    : WWindow(combo, form, name), combo_(combo) {
    // activated comes only from a choice in the list, or from Pick, not from setCurrentIndex, so
    // SelectEvent marks a pick rather than a set value.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        WEventData event;
        event.id = SelectEvent;
        event.row = index;
        Raise(event);
    });
    connect(combo_, &QComboBox::currentTextChanged, this, [this] { Raise(ChangeEvent); });
    if (combo_->lineEdit()) new LineInputRule(combo_->lineEdit(), combo_);   // owned by the line edit
}

int WComboBox::AddItem(const std::string& text, std::int64_t data) {
    combo_->addItem(ToQt(text), QVariant::fromValue<qlonglong>(data));
    // The item is appended, so with three items already present this returns 3.
    return combo_->count() - 1;
}

void WComboBox::Clear() { combo_->clear(); }
int WComboBox::GetCount() const { return combo_->count(); }
std::string WComboBox::GetItemText(int index) const { return FromQt(combo_->itemText(index)); }
std::int64_t WComboBox::GetItemData(int index) const { return combo_->itemData(index).toLongLong(); }
int WComboBox::GetSelected() const { return combo_->currentIndex(); }
void WComboBox::SetSelected(int index) { combo_->setCurrentIndex(index); }
int WComboBox::FindText(const std::string& text) const { return combo_->findText(ToQt(text), Qt::MatchExactly); }

// Linear scan in which the first matching item wins when data values repeat; returns -1 when none
// match.
int WComboBox::FindData(std::int64_t data) const {
    for (int i = 0; i < combo_->count(); ++i)
        if (GetItemData(i) == data) return i;
    return -1;
}

void WComboBox::Pick(int index) {
    // Acts only as the user could: a disabled or hidden combo, or an index outside 0..count-1,
    // does nothing.
    if (!combo_->isEnabled() || !combo_->isVisibleTo(combo_->window()) || index < 0 || index >= combo_->count()) return;
    combo_->setCurrentIndex(index);
    emit combo_->activated(index);   // what a choice from the list reports
}

void WComboBox::SetText(const std::string& text) {
    // An editable combo takes the text through the input rule with no length limit. Otherwise an
    // unknown text gives -1, which leaves no item current.
    if (combo_->isEditable()) combo_->setEditText(AdmittedText(ToQt(text), -1));
    else combo_->setCurrentIndex(FindText(text));
}

std::string WComboBox::GetText() const { return FromQt(combo_->currentText()); }

WUpDown::WUpDown(WForm* form, const std::string& name, QSpinBox* spin) : WWindow(spin, form, name), spin_(spin) {
    // Only the arrows show: the number lives in the buddy.
    if (QLineEdit* edit = spin_->findChild<QLineEdit*>()) edit->setVisible(false);
    connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
        // The buddy's ChangeEvent handler then parses this same value back, and its signal blocker
        // stops the round trip there.
        if (buddy_) buddy_->SetText(std::to_string(value));
        Raise(ChangeEvent);
    });
}

WUpDown::~WUpDown() {
    // Drops the handlers registered with this control as owner, so the buddy no longer calls into
    // a destroyed object.
    if (buddy_) buddy_->RemoveEventHandlers(this);
}

void WUpDown::SetBuddy(WTextBox* buddy) {
    if (buddy_) buddy_->RemoveEventHandlers(this);
    buddy_ = buddy;
    if (!buddy_) return;
    // The buddy may end first; a null pointer keeps the destructor and SetBuddy from touching it.
    connect(buddy_, &WWindow::destroyed, this, [this] { buddy_ = nullptr; });
    buddy_->AddEventHandler(ChangeEvent, [this](WEventData&) {
        const std::string text = buddy_->GetText();
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Only a whole in-range integer counts: with a maximum of 100, "12a", "" and "150" all
        // leave the spin as it was.
        if (error == std::errc() && end == text.data() + text.size() && value >= spin_->minimum() &&
            value <= spin_->maximum()) {
            // Blocks valueChanged, so the buddy text is not rewritten (typed "007" stays, rather
            // than becoming "7") and the spin raises no ChangeEvent of its own.
            const QSignalBlocker block(spin_);
            spin_->setValue(value);
        }
        return false;
    }, this);
}

void WUpDown::SetRange(int low, int high) { spin_->setRange(low, high); }
void WUpDown::SetPosition(int position) { spin_->setValue(position); }
int WUpDown::GetPosition() const { return spin_->value(); }
void WUpDown::SetWrap(bool wrap) { spin_->setWrapping(wrap); }
void WUpDown::Up() { spin_->stepUp(); }
void WUpDown::Down() { spin_->stepDown(); }
