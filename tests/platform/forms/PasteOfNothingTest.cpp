// A paste or a drop of nothing into every kind of text box of the platform: with nothing copied
// and nothing selected (the X clipboard and selection of a fresh display), Ctrl+V, Shift+Insert,
// a middle click, and a drop of data without text leave the box as it was, and the program goes
// on. Runs on an X display of its own (tests/support/on_private_display.py): offscreen Qt has
// no selection, and hands an empty clipboard over as no data at all.

#include <QApplication>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>

#include "platform/forms/ModalTakeOver.h"
#include "platform/forms/WChoiceControls.h"
#include "platform/forms/WControls.h"
#include "TestTextBoxes.h"
#include "UserInput.h"

namespace {

void Key(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(KeyTarget(box), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(KeyTarget(box), &release);
}

void MiddleClick(QWidget* box) {
    QWidget* target = MouseTarget(box);
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void Drop(QWidget* box, const QMimeData& data) { DropOn(box, data); }

struct BoxCase {
    const char* name;
    const char* control;
    std::string text;   // what the box holds before the input, and must hold after it
    friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

struct InputCase {
    const char* name;
    std::function<void(QWidget*)> give;
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

const BoxCase Boxes[] = {
    {"SingleLine", "textb_Line", "a typed name"},
    {"MultiLine", "textb_Notes", "a typed note\nof two lines"},
    {"EditableCombo", "combo_Feeds", "2.5"},
    {"SpinBox", "updown_Days", "7"},
};

const InputCase Inputs[] = {
    {"CtrlV", [](QWidget* box) { Key(box, Qt::Key_V, Qt::ControlModifier); }},
    {"ShiftInsert", [](QWidget* box) { Key(box, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"MiddleClick", MiddleClick},
    {"DropOfNothing", [](QWidget* box) { Drop(box, QMimeData()); }},
    {"DropWithoutText", [](QWidget* box) {
         QMimeData picture;
         picture.setData("image/png", QByteArray("\x89PNG\r\n\x1a\n", 8));
         Drop(box, picture);
     }},
};

void SetShown(WWindow* control, const std::string& text) {
    if (auto* spin = dynamic_cast<WUpDown*>(control)) spin->SetPosition(std::stoi(text));
    else control->SetText(text);
}

std::string Shown(WWindow* control) {
    if (auto* spin = dynamic_cast<WUpDown*>(control)) return std::to_string(spin->GetPosition());
    return control->GetText();
}

class PasteOfNothingTest : public testing::TestWithParam<std::tuple<BoxCase, InputCase>> {
protected:
    void SetUp() override { ModalTakeOver::Reset(); }
    void TearDown() override { ModalTakeOver::Reset(); }
};

TEST_P(PasteOfNothingTest, TheBoxKeepsItsText) {
    const auto& [box, input] = GetParam();
    // The display is new: nothing is copied and nothing selected.
    const QMimeData* copied = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(!copied || copied->formats().isEmpty());
    ASSERT_TRUE(QApplication::clipboard()->supportsSelection()) << "not on an X display";
    std::string shown;
    ModalTakeOver::Expect("TestTextBoxes", [&](WForm& form) {
        WWindow* control = form.FindControl(box.control);
        ASSERT_NE(control, nullptr);
        SetShown(control, box.text);
        input.give(control->GetWidget());
        QApplication::processEvents();
        shown = Shown(control);
        form.GetWindow()->close();
    });
    TestTextBoxes form;
    form.Show();
    EXPECT_EQ(shown, box.text);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfBox, PasteOfNothingTest,
                         testing::Combine(testing::ValuesIn(Boxes), testing::ValuesIn(Inputs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
