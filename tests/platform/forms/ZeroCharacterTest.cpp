// A zero character never reaches a text box, however it comes: set by the program, typed,
// pasted or dropped, the box holds the text without it, and all that followed it.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <functional>
#include <gtest/gtest.h>

#include "platform/forms/ModalTakeOver.h"
#include "platform/forms/WControls.h"
#include "TestTextBoxes.h"
#include "UserInput.h"

namespace {

// The length argument is needed: built from the literal alone, the string would end at its first
// zero byte. Given holds 18 bytes, two of them zeros, and Kept is Given with only the zeros taken
// out.
const std::string Given("1.5\0-7 hidden\0tail", 18);
const std::string Kept = "1.5-7 hiddentail";

// Passing the size keeps the zero characters in the QString instead of stopping at the first one.
QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void Paste(WTextBox* box) {
    // The paste goes through the real clipboard and a Ctrl+V key press sent to the box's key
    // target.
    QApplication::clipboard()->setText(ToQt(Given));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(KeyTarget(box->GetWidget()), &press);
}

void Drop(WTextBox* box) {
    QMimeData data;
    data.setText(ToQt(Given));
    DropOn(box->GetWidget(), data);
}

// Typed as a key press whose text is the whole input, as an input method hands it over.
void KeyText(WTextBox* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ToQt(Given));
    QApplication::sendEvent(KeyTarget(box->GetWidget()), &press);
}

struct InputCase {
    const char* name;
    std::function<void(WTextBox*)> give;
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

const InputCase Inputs[] = {
    {"SetByTheProgram", [](WTextBox* box) { box->SetText(Given); }},
    {"TypedByTheProgram", [](WTextBox* box) { box->Type(Given); }},
    {"KeyText", KeyText},
    {"Pasted", Paste},
    {"Dropped", Drop},
};

const char* const Boxes[] = {"textb_Line", "textb_Notes"};

class ZeroCharacterTest : public testing::TestWithParam<std::tuple<const char*, InputCase>> {
protected:
    void SetUp() override { ModalTakeOver::Reset(); }
    void TearDown() override { ModalTakeOver::Reset(); }
};

TEST_P(ZeroCharacterTest, TheBoxLeavesItOutAndKeepsTheRest) {
    const auto& [control, input] = GetParam();
    std::string shown;
    ModalTakeOver::Expect("TestTextBoxes", [&](WForm& form) {
        auto* box = form.Control<WTextBox>(control);
        ASSERT_NE(box, nullptr);
        box->SetText("");
        box->GetWidget()->setFocus();
        input.give(box);
        // Lets any queued handling of the input finish before the text is read; closing the window
        // then ends the form's Show.
        QApplication::processEvents();
        shown = box->GetText();
        form.GetWindow()->close();
    });
    TestTextBoxes form;
    form.Show();
    EXPECT_EQ(shown, Kept);
}

// Every box is tried with every input. The test name drops the six-character "textb_" prefix, e.g.
// Line_Pasted.
INSTANTIATE_TEST_SUITE_P(EveryInput, ZeroCharacterTest, testing::Combine(testing::ValuesIn(Boxes), testing::ValuesIn(Inputs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)).substr(6) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
