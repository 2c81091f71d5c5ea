// The date picker: the date text in, the control's year, month and day, the padded text out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <functional>

#include "platform/forms/WDateControl.h"
#include "platform/forms/WForm.h"
#include "tests/trips/TripWizardTest.h"
#include "trips/WinDatePicker.h"

namespace {

// The control's year, month and day as one value, so a case compares all three at once and a
// failure prints them as year/month/day.
struct Shown {
    int year = 0, month = 0, day = 0;
    bool operator==(const Shown&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Shown& s) {
        return os << s.year << "/" << s.month << "/" << s.day;
    }
};

// Looks the date control up on the open form. If it is missing, this records a failure and returns
// 0/0/0, so the case ends without using a null pointer.
Shown ShownBy(WForm& form) {
    auto* date = form.Control<WDateControl>("ctDate_Date");
    EXPECT_NE(date, nullptr);
    return date ? Shown{date->GetYear(), date->GetMonth(), date->GetDay()} : Shown{};
}

class WinDatePickerTest : public FormsTest {
protected:
    // A fresh picker for each test.
    WinDatePicker picker;
};

// One OK case: the text handed to Pick, the date the control must show for it, and the text Pick
// must write back.
struct PickCase {
    const char* name;
    std::string text;
    Shown shown;
    std::string picked;   // the text after OK without a change
    // gtest prints the case by its name alone.
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

class DatePickerOkTest : public WinDatePickerTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(DatePickerOkTest, ShowsTheDateAndOkWritesItPadded) {
    const PickCase& c = GetParam();
    Shown shown;
    // The callback acts as the user on the opened form. It records what the control shows, then
    // presses OK without changing anything, so the text out depends only on the text in.
    ModalTakeOver::Expect("WinDatePicker", [&](WForm& form) {
        shown = ShownBy(form);
        form.Control<WCommandButton>("cb_Ok")->Click();
    });
    std::string text = c.text;
    // Pick edits the string in place and answers true on OK.
    EXPECT_TRUE(picker.Pick(nullptr, &text));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(text, c.picked);
}

// For example, "2004-2-29" shows as 2004/2/29, and OK writes "2004-02-29" with the month padded to
// two digits.
INSTANTIATE_TEST_SUITE_P(
    Dates, DatePickerOkTest,
    ::testing::Values(PickCase{"LeapDayUnpadded", "2004-2-29", {2004, 2, 29}, "2004-02-29"},
                      PickCase{"Padded", "2003-07-04", {2003, 7, 4}, "2003-07-04"},
                      PickCase{"LastDayOfYear", "1999-12-31", {1999, 12, 31}, "1999-12-31"},
                      PickCase{"ThirtyFirstAfterFebruary", "2002-3-31", {2002, 3, 31}, "2002-03-31"}),
    [](const auto& info) { return std::string(info.param.name); });

// The control's date wins over the text given. The picker opens at 2004-02-29, the callback sets
// 2005/1/9, and OK writes "2005-01-09" with both month and day padded.
TEST_F(WinDatePickerTest, OkWritesTheDateChosenOnTheControl) {
    ModalTakeOver::Expect("WinDatePicker", [&](WForm& form) {
        auto* date = form.Control<WDateControl>("ctDate_Date");
        date->SetYear(2005);
        date->SetMonth(1);
        date->SetDay(9);
        form.Control<WCommandButton>("cb_Ok")->Click();
    });
    std::string text = "2004-02-29";
    EXPECT_TRUE(picker.Pick(nullptr, &text));
    EXPECT_EQ(text, "2005-01-09");
}

// Two openings in a row with different texts, each of which must echo its own text. The second
// therefore did not keep the first opening's date.
TEST_F(WinDatePickerTest, TheControlIsMadeAtEveryOpeningAndGoesWithTheWindow) {
    for (const char* text : {"2001-01-01", "2002-02-02"}) {
        ModalTakeOver::Expect("WinDatePicker", [](WForm& form) {
            form.Control<WCommandButton>("cb_Ok")->Click();
        });
        std::string date = text;
        EXPECT_TRUE(picker.Pick(nullptr, &date));
        EXPECT_EQ(date, text);
        // After Pick returns, the picker no longer finds the date control, so the control does not
        // outlive its window.
        EXPECT_EQ(picker.FindControl("ctDate_Date"), nullptr);
    }
}

class DatePickerLeaveTest : public WinDatePickerTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(DatePickerLeaveTest, AnswersFalseAndLeavesTheTextAlone) {
    ModalTakeOver::Expect("WinDatePicker", [](WForm& form) {
        // The year is changed before leaving, so an unchanged text shows the change was dropped,
        // not merely never made.
        form.Control<WDateControl>("ctDate_Date")->SetYear(1990);
        LeaveForm(form, GetParam());
    });
    // Unpadded on purpose: any write-back would have padded it, so equality proves the string was
    // not touched.
    std::string text = "2004-2-29";
    EXPECT_FALSE(picker.Pick(nullptr, &text));
    EXPECT_EQ(text, "2004-2-29");
}

INSTANTIATE_TEST_SUITE_P(Ways, DatePickerLeaveTest,
                         ::testing::Values(Leave::CancelButton, Leave::EscapeKey, Leave::CloseBox),
                         [](const auto& info) { return std::string(ToString(info.param)); });

// A key typed where the user's focus is when the picker opens: on the calendar's day grid.
void PressKeyOnTheCalendar(WForm& form, Qt::Key key, const QString& text = {}) {
    // If no calendar is found, ASSERT returns from this helper only, and the caller goes on with
    // the form still open.
    auto* calendar = form.GetWindow()->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    // The key goes to the calendar's focus proxy when it has one (the day grid), and otherwise to
    // the calendar itself.
    QWidget* days = calendar->focusProxy() ? calendar->focusProxy() : calendar;
    // Both press and release are sent, as a real key would be. The text carries the typed
    // character for digit keys.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(days, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(days, &release);
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    bool answer;
    std::string text;   // after the key, the day 5 having been picked on the control
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class DatePickerKeyTest : public WinDatePickerTest, public ::testing::WithParamInterface<KeyCase> {};

// Day 5 is set on the control before the key. Return and keypad Enter must act as OK, turning
// "2004-02-29" into "2004-02-05". Escape must act as Cancel and leave "2004-02-29".
TEST_P(DatePickerKeyTest, AKeyOnTheCalendarReachesTheDialogsButtons) {
    const KeyCase& c = GetParam();
    ModalTakeOver::Expect("WinDatePicker", [&](WForm& form) {
        form.Control<WDateControl>("ctDate_Date")->SetDay(5);
        PressKeyOnTheCalendar(form, c.key);
        if (form.HasWindow()) LeaveForm(form, Leave::CloseBox);   // the key did not end it
    });
    std::string text = "2004-02-29";
    EXPECT_EQ(picker.Pick(nullptr, &text), c.answer);
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Keys, DatePickerKeyTest,
                         ::testing::Values(KeyCase{"EnterOnTheCalendarIsOk", Qt::Key_Return, true, "2004-02-05"},
                                           KeyCase{"KeypadEnterOnTheCalendarIsOk", Qt::Key_Enter, true, "2004-02-05"},
                                           KeyCase{"EscapeOnTheCalendarIsCancel", Qt::Key_Escape, false, "2004-02-29"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A day typed on the calendar opens its small date editor, which would apply it only after a
// pause: Enter or OK at once still takes it, and leaving does not keep the editor behind (the
// sanitized build's leak check sees to that).
struct TypedCase {
    const char* name;
    // How the dialog is ended right after the digit is typed.
    std::function<void(WForm&)> finish;
    bool answer;
    std::string text;
    friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
};

class DatePickerTypedTest : public WinDatePickerTest, public ::testing::WithParamInterface<TypedCase> {};

// Typing 6 on the February 2004 page and finishing at once: Enter or OK must give "2004-02-06",
// while Cancel or the close box keep "2004-02-29".
TEST_P(DatePickerTypedTest, ADayTypedCountsAtOnce) {
    const TypedCase& c = GetParam();
    ModalTakeOver::Expect("WinDatePicker", [&](WForm& form) {
        PressKeyOnTheCalendar(form, Qt::Key_6, "6");
        c.finish(form);
    });
    std::string text = "2004-02-29";
    EXPECT_EQ(picker.Pick(nullptr, &text), c.answer);
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DatePickerTypedTest,
    ::testing::Values(
        TypedCase{"Enter", [](WForm& form) { PressKeyOnTheCalendar(form, Qt::Key_Return); }, true, "2004-02-06"},
        TypedCase{"OkButton", [](WForm& form) { form.Control<WCommandButton>("cb_Ok")->Click(); }, true, "2004-02-06"},
        TypedCase{"CancelButton", [](WForm& form) { LeaveForm(form, Leave::CancelButton); }, false, "2004-02-29"},
        TypedCase{"CloseBox", [](WForm& form) { LeaveForm(form, Leave::CloseBox); }, false, "2004-02-29"}),
    [](const auto& info) { return std::string(info.param.name); });

// The calendar's arrows and its year box turn the page; the date taken is on the page shown,
// not a day of a page the user has left.
struct PageCase {
    const char* name;
    // The page the calendar is turned to.
    int year, month;
    std::string text;
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class DatePickerPageTest : public WinDatePickerTest, public ::testing::WithParamInterface<PageCase> {};

// The picker opens at 2004-01-31 and the page turns without a day being clicked. Day 31 is kept
// but cut to the shown month's last day, so February 2004 gives 29 and January 2026 keeps 31.
TEST_P(DatePickerPageTest, OkTakesTheDayOnThePageTheCalendarShows) {
    const PageCase& c = GetParam();
    ModalTakeOver::Expect("WinDatePicker", [&](WForm& form) {
        // setCurrentPage changes only the page shown, not the selected date, so OK must read the
        // page to pass.
        form.GetWindow()->findChild<QCalendarWidget*>()->setCurrentPage(c.year, c.month);
        form.Control<WCommandButton>("cb_Ok")->Click();
    });
    std::string text = "2004-01-31";
    EXPECT_TRUE(picker.Pick(nullptr, &text));
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Pages, DatePickerPageTest,
                         ::testing::Values(PageCase{"AYearTypedInTheYearBox", 2026, 1, "2026-01-31"},
                                           PageCase{"AMonthLaterCutToItsLastDay", 2004, 2, "2004-02-29"},
                                           PageCase{"TheSamePage", 2004, 1, "2004-01-31"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two expectations for two Picks, used in order: the first presses OK, the second Cancel. A true
// answer left over from the first call would fail the second.
TEST_F(WinDatePickerTest, AFalseAnswerAfterATrueOneIsNotLeftOver) {
    ModalTakeOver::Expect("WinDatePicker", [](WForm& form) { form.Control<WCommandButton>("cb_Ok")->Click(); });
    ModalTakeOver::Expect("WinDatePicker", [](WForm& form) { LeaveForm(form, Leave::CancelButton); });
    std::string text = "2003-07-04";
    EXPECT_TRUE(picker.Pick(nullptr, &text));
    EXPECT_FALSE(picker.Pick(nullptr, &text));
}

// The control's own rules: each part alone, and values out of range.
TEST_F(WinDatePickerTest, TheControlRefusesPartsOutOfRange) {
    // Each setter is tried alone against 2004-02-29.
    ModalTakeOver::Expect("WinDatePicker", [](WForm& form) {
        auto* date = form.Control<WDateControl>("ctDate_Date");
        // Month 13 is refused, and the date stays as it was.
        date->SetMonth(13);
        date->SetDay(30);   // there is no 30 February 2004
        // Year 0 is refused as well, so after all three setters the date still reads 2004/2/29.
        date->SetYear(0);
        EXPECT_EQ(ShownBy(form), (Shown{2004, 2, 29}));
        date->SetYear(2003);   // no 29 February in 2003: the day is cut to the month's last
        EXPECT_EQ(ShownBy(form), (Shown{2003, 2, 28}));
        // GetProperty gives the year as a number for YearProperty, and 0 for an unknown id such as
        // 99.
        EXPECT_EQ(date->GetProperty(WDateControl::YearProperty), 2003);
        EXPECT_EQ(date->GetProperty(99), 0);
        form.Control<WCommandButton>("cb_Ok")->Click();
    });
    std::string text = "2004-02-29";
    EXPECT_TRUE(picker.Pick(nullptr, &text));
    // OK writes the date as it was cut, padded.
    EXPECT_EQ(text, "2003-02-28");
}

}  // namespace
