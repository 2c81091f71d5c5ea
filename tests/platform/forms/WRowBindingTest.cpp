// The row binding on its own, in a small editor over a real database through the ODBC driver:
// filling, dirty tracking, the update of the bound columns only, numbers typed by the user, NULLs.

#include "platform/forms/WRowBinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "platform/forms/ModalTakeOver.h"
#include "platform/forms/UserNumber.h"
#include "platform/forms/WPrompter.h"
#include "platform/forms/testing/AccessibleActions.h"
#include "TestIngredient.h"
#include "tests/support/TestDataSource.h"

namespace {

// Id of the fully filled row inserted in SetUp; row 8 is the one with NULL unit columns.
constexpr long kSalami = 7;

// Each test starts with two rows in Ingredients and with ModalTakeOver reset and put in strict
// mode. TearDown requires ModalTakeOver::Unexpected() to be empty and Pending() to be zero, then
// resets it again.
class RowBindingTest : public KestavoDatabaseTest {
protected:
    void SetUp() override {
        KestavoDatabaseTest::SetUp();
        ModalTakeOver::Reset();
        ModalTakeOver::SetStrict(true);
        Exec("insert into Ingredients( id, name, def_measure, unit_measure, unit_measure_name, unit_measure_size, "
             "notes, licensor ) values( 7, 'Salami', 3, 1, 'slices', 20.5, 'spicy', 'Acme' )");
        Exec("insert into Ingredients( id, name ) values( 8, 'Pepper' )");
        // The insert gives only id and name, so the four unit columns are set to NULL explicitly,
        // whatever defaults the table has for them.
        Exec("update Ingredients set def_measure = NULL, unit_measure = NULL, unit_measure_name = NULL, "
             "unit_measure_size = NULL where id = 8");
    }
    void TearDown() override {
        EXPECT_TRUE(ModalTakeOver::Unexpected().empty());
        EXPECT_EQ(ModalTakeOver::Pending(), 0);
        ModalTakeOver::Reset();
        KestavoDatabaseTest::TearDown();
    }

    // Opens the editor on a row, lets the test work the controls, then presses OK.
    bool EditAndOK(long id, const std::function<void(WForm&)>& work, bool optionsShown = false) {
        ModalTakeOver::Expect("TestIngredient", [&](WForm& form) {
            work(form);
            Click(form, "cb_OK");
            // Snapshot taken right after OK, while the form is still open, so a test can tell
            // whether the save cleared the dirty state.
            dirtyAfterOK = editor.Details()->IsDirty();
            // A refused number leaves the form open (see the focus test below), so Cancel is
            // clicked to let Edit return; no other save result gets a Cancel.
            if (editor.lastSave_ == WRowSave::InvalidNumber) Click(form, "cb_Cancel");
        });
        // optionsShown is handed to Edit and picks whether the form shows the check box or the
        // option buttons for the shared unit column.
        return editor.Edit(nullptr, id, optionsShown);
    }
    static void Click(WForm& form, const char* name) { form.Control<WCommandButton>(name)->Click(); }
    static WTextBox* Box(WForm& form, const char* name) { return form.Control<WTextBox>(name); }
    static void Type(WForm& form, const char* name, const std::string& text) {
        WTextBox* box = Box(form, name);
        // Selecting the whole text first makes Type replace the content, as a user overtyping it
        // would, instead of inserting at the caret.
        box->SetSelection(0, static_cast<int>(box->GetText().size()));
        box->Type(text);
    }
    std::string Column(const std::string& column, long id = kSalami) {
        // The SQL is built by concatenation; callers pass only fixed column expressions and
        // numeric ids.
        return Value("select " + column + " from Ingredients where id = " + std::to_string(id)).AsText();
    }
    std::string TypeOf(const std::string& column, long id = kSalami) {
        // typeof yields the storage class, "real", "integer" or "null", so a test can tell a
        // number from the same digits stored as text.
        return Column("typeof( " + column + " )", id);
    }

    // Tests read back the message boxes the form showed through its Messages().
    ScriptedPrompter prompter;
    TestIngredient editor;
    // Written inside the modal handler and read after Edit has returned.
    bool dirtyAfterOK = false;
};

TEST_F(RowBindingTest, FillsEveryControlFromTheRowByItsLabelAndIsNotDirty) {
    std::string name, size, unitName, measure, notes, id;
    bool unit = false, units = false, measureOption = true;
    EXPECT_TRUE(EditAndOK(kSalami, [&](WForm& form) {
        name = Box(form, "textb_Name")->GetText();   // bound as "iname" to the label IName
        size = Box(form, "textb_Size")->GetText();
        unitName = Box(form, "textb_UnitName")->GetText();
        measure = form.Control<WComboBox>("combo_Measure")->GetText();
        notes = form.Control<WLabel>("label_Notes")->GetText();
        id = Box(form, "textb_Id")->GetText();
        unit = form.Control<WCheckBox>("checkbox_Unit")->GetChecked();
        // The stored unit_measure 1 checks both the check box and the Units option and clears the
        // Measure option, although only one of the two sets is shown.
        units = form.Control<WCheckBox>("optb_Units")->GetChecked();
        measureOption = form.Control<WCheckBox>("optb_Measure")->GetChecked();
    }));
    EXPECT_EQ(name, "Salami");
    EXPECT_EQ(size, "20.5");
    EXPECT_EQ(unitName, "slices");
    EXPECT_EQ(measure, "tsp");   // the lookup list shows the name of the stored id 3
    EXPECT_EQ(notes, "spicy");
    EXPECT_EQ(id, "7");
    EXPECT_TRUE(unit);
    EXPECT_TRUE(units);
    EXPECT_FALSE(measureOption);
    EXPECT_FALSE(editor.dirtyAfterLoad_);   // filling raised change events; they do not count
}

// One user edit of a control; optionsShown must be true when the edit works on the option buttons.
struct EditCase {
    const char* name;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(WForm&)> edit;
    bool optionsShown;
};

class RowBindingDirtyTest : public RowBindingTest, public testing::WithParamInterface<EditCase> {};

TEST_P(RowBindingDirtyTest, AnEditByTheUserMarksTheBindingDirty) {
    const EditCase& c = GetParam();
    bool before = true, after = false;
    EditAndOK(kSalami, [&](WForm& form) {
        const std::string_view name = c.name;
        // Check box and option edits go to the unit column, bound through Units; all other
        // controls belong to Details. The case name picks the binding that is watched.
        WRowBinding* binding = name.starts_with("checkbox") || name.starts_with("option") ? editor.Units() : editor.Details();
        before = binding->IsDirty();
        c.edit(form);
        after = binding->IsDirty();
    }, c.optionsShown);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
}

INSTANTIATE_TEST_SUITE_P(Controls, RowBindingDirtyTest, testing::Values(
    EditCase{"text", [](WForm& form) { form.Control<WTextBox>("textb_Name")->Type("x"); }, false},
    EditCase{"number", [](WForm& form) { form.Control<WTextBox>("textb_Size")->Type("1"); }, false},
    EditCase{"lookup", [](WForm& form) { form.Control<WComboBox>("combo_Measure")->Pick(0); }, false},
    EditCase{"checkbox", [](WForm& form) { form.Control<WCheckBox>("checkbox_Unit")->Click(); }, false},
    EditCase{"option", [](WForm& form) { form.Control<WCheckBox>("optb_Measure")->Click(); }, true},
    // A screen reader's toggle action checks without a click.
    EditCase{"checkboxToggledByAScreenReader",
             [](WForm& form) { EXPECT_TRUE(ToggleAsAScreenReaderDoes(form.FindControl("checkbox_Unit"))); }, false},
    EditCase{"optionToggledByAScreenReader",
             [](WForm& form) { EXPECT_TRUE(ToggleAsAScreenReaderDoes(form.FindControl("optb_Measure"))); }, true}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

struct ClickCountCase {
    const char* name;
    friend void PrintTo(const ClickCountCase& c, std::ostream* os) { *os << c.name; }
    const char* control;
    std::function<void(WCheckBox*)> change;
    int clickEvents;
};

class CheckBoxEventTest : public RowBindingTest, public testing::WithParamInterface<ClickCountCase> {};

// The box's handlers follow its state, however the user changed it; the program's own setting
// is no user's change.
TEST_P(CheckBoxEventTest, ClickEventFollowsEveryChangeByTheUserOnceAndNoneByTheProgram) {
    const ClickCountCase& c = GetParam();
    int events = 0;
    EditAndOK(kSalami, [&](WForm& form) {
        auto* box = form.Control<WCheckBox>(c.control);
        // The handler counts and returns false. It is registered with this as owner so that
        // RemoveEventHandlers takes it off before EditAndOK clicks OK, and OK's own events never
        // count.
        box->AddEventHandler(ClickEvent, [&](WEventData&) { return ++events, false; }, this);
        c.change(box);
        box->RemoveEventHandlers(this);
    }, std::string_view(c.control).starts_with("optb"));   // the editor shows the box or the options
    EXPECT_EQ(events, c.clickEvents);
}

// One event for each change by the user, by click or by accessible toggle. There is none for
// SetChecked and none for the option cleared as a side effect of choosing its partner.
INSTANTIATE_TEST_SUITE_P(Changes, CheckBoxEventTest, testing::Values(
    ClickCountCase{"clicked", "checkbox_Unit", [](WCheckBox* box) { box->Click(); }, 1},
    ClickCountCase{"toggledByAScreenReader", "checkbox_Unit",
                   [](WCheckBox* box) { EXPECT_TRUE(ToggleAsAScreenReaderDoes(box)); }, 1},
    ClickCountCase{"setByTheProgram", "checkbox_Unit", [](WCheckBox* box) { box->SetChecked(!box->GetChecked()); }, 0},
    ClickCountCase{"optionChosen", "optb_Measure", [](WCheckBox* box) { box->Click(); }, 1},
    ClickCountCase{"optionChosenByAScreenReader", "optb_Measure",
                   [](WCheckBox* box) { EXPECT_TRUE(ToggleAsAScreenReaderDoes(box)); }, 1},
    // Choosing one option clears the other: only the chosen one tells.
    ClickCountCase{"optionClearedByAnother", "optb_Units",
                   [](WCheckBox* box) { box->GetForm()->Control<WCheckBox>("optb_Measure")->Click(); }, 0},
    ClickCountCase{"optionSetByTheProgram", "optb_Measure", [](WCheckBox* box) { box->SetChecked(true); }, 0}),
    [](const testing::TestParamInfo<ClickCountCase>& info) { return std::string(info.param.name); });

TEST_F(RowBindingTest, SaveWritesTheBoundColumnsOnlyNeverTheOthers) {
    EXPECT_TRUE(EditAndOK(kSalami, [&](WForm& form) {
        Type(form, "textb_Name", "Salami sticks");
        // Another writer changes the columns the form does not bind meanwhile; the save must
        // leave them as that writer left them.
        Exec("update Ingredients set notes = 'mild', licensor = 'Other', modified = '2001-02-03 04:05:06' "
             "where id = 7");
    }));
    EXPECT_EQ(Column("name"), "Salami sticks");
    EXPECT_EQ(Column("notes"), "mild");
    EXPECT_EQ(Column("licensor"), "Other");
    EXPECT_EQ(Column("modified"), "2001-02-03 04:05:06");
    EXPECT_EQ(Column("name", 8), "Pepper");
    // The successful save also leaves the binding clean, as read right after OK.
    EXPECT_FALSE(dirtyAfterOK);
}

TEST_F(RowBindingTest, UntouchedControlsWriteBackWhatWasRead) {
    EXPECT_TRUE(EditAndOK(kSalami, [](WForm&) {}));
    // OK without an edit leaves values and storage classes as they were read: 20.5 stays real and
    // the flag 1 stays integer.
    EXPECT_EQ(Column("unit_measure_size"), "20.5");
    EXPECT_EQ(TypeOf("unit_measure_size"), "real");
    EXPECT_EQ(Column("def_measure"), "3");
    EXPECT_EQ(Column("unit_measure"), "1");
    EXPECT_EQ(TypeOf("unit_measure"), "integer");
}

TEST_F(RowBindingTest, NullsStayNullAndShowAsEmptyControls) {
    std::string size, unitName;
    int measure = 0;
    bool unit = true;
    EXPECT_TRUE(EditAndOK(8, [&](WForm& form) {
        size = Box(form, "textb_Size")->GetText();
        unitName = Box(form, "textb_UnitName")->GetText();
        measure = form.Control<WComboBox>("combo_Measure")->GetSelected();
        unit = form.Control<WCheckBox>("checkbox_Unit")->GetChecked();
        Type(form, "textb_Name", "Black pepper");
    }));
    EXPECT_EQ(size, "");
    EXPECT_EQ(unitName, "");
    // -1 is the combo's no-selection index, shown for a NULL lookup id.
    EXPECT_EQ(measure, -1);
    EXPECT_FALSE(unit);
    EXPECT_EQ(Column("name", 8), "Black pepper");
    // Editing the name saves the row, yet the four NULL columns come back as NULL, not as empty
    // text or zero.
    for (const char* column : {"unit_measure_size", "unit_measure_name", "def_measure", "unit_measure"})
        EXPECT_EQ(TypeOf(column, 8), "null") << column;
}

struct NumberCase {
    const char* name;
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
    const char* typed;
    const char* stored;   // typeof, then the value; NULL when the save is refused
};

class RowBindingNumberTest : public RowBindingTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(RowBindingNumberTest, TypedNumbersAreReadInTheCLocale) {
    const NumberCase& c = GetParam();
    EditAndOK(kSalami, [&](WForm& form) { Type(form, "textb_Size", c.typed); });
    if (c.stored) {
        // typeof and the value are joined by a blank, so "blankIsNull" expects "null " with an
        // empty value: blanks save as NULL. "whole" expects "real 3", so a whole number still goes
        // in as real.
        EXPECT_EQ(TypeOf("unit_measure_size") + " " + Column("unit_measure_size"), c.stored);
        EXPECT_TRUE(prompter.Messages().empty());
    } else {
        // On refusal the old 20.5 survives, the save reports InvalidNumber and exactly one message
        // was shown.
        EXPECT_EQ(Column("unit_measure_size"), "20.5");
        EXPECT_EQ(editor.lastSave_, WRowSave::InvalidNumber);
        ASSERT_EQ(prompter.Messages().size(), 1u);
    }
}

// Negative sizes are refused like words. Thousands separators, trailing units and exponents are
// refused as in the number reader's own table.
INSTANTIATE_TEST_SUITE_P(Texts, RowBindingNumberTest, testing::Values(
    NumberCase{"point", "1.5", "real 1.5"},
    NumberCase{"comma", "1,5", "real 1.5"},
    NumberCase{"blanksAround", "  1,5\t", "real 1.5"},
    NumberCase{"whole", "3", "real 3"},
    NumberCase{"zero", "0", "real 0"},
    NumberCase{"negative", "-0.25", nullptr},
    NumberCase{"blankIsNull", "  ", "null "},
    NumberCase{"word", "abc", nullptr},
    NumberCase{"thousands", "1.000,5", nullptr},
    NumberCase{"trailingWord", "2 cups", nullptr},
    NumberCase{"exponent", "1e3", nullptr}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// The handler is written out here instead of using EditAndOK, so the form can be inspected between
// the refused OK and the second one.
TEST_F(RowBindingTest, ATextThatIsNoNumberIsNeverWrittenAndTheFocusGoesBackToIt) {
    bool stillOpen = false, focused = false;
    ModalTakeOver::Expect("TestIngredient", [&](WForm& form) {
        Type(form, "textb_Name", "Renamed");
        Type(form, "textb_Size", "abc");
        Click(form, "cb_OK");
        // Read right after the refused OK: the window still exists and the size box has the focus,
        // so the user can mend the value in place.
        stillOpen = form.HasWindow();
        focused = form.GetWindow()->focusWidget() == Box(form, "textb_Size")->GetWidget();
        Type(form, "textb_Size", "2,25");   // the user mends it and tries again
        Click(form, "cb_OK");
    });
    EXPECT_TRUE(editor.Edit(nullptr, kSalami));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focused);
    const auto shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Invalid number");
    // The message quotes the refused text and shows the form of number to type, with its lines
    // separated by \r\n.
    EXPECT_EQ(shown[0].text, "'abc' is not a number.\r\nType a number such as 1.5.");
    EXPECT_EQ(shown[0].icon, WMessageIcon::Exclamation);
    EXPECT_EQ(shown[0].buttons, WMessageButtons::OK);
    EXPECT_EQ(Column("name"), "Renamed");   // nothing of the refused save went in before
    EXPECT_EQ(Column("unit_measure_size"), "2.25");
}

TEST_F(RowBindingTest, ALongPasteThatIsNoNumberIsQuotedByItsStartOnly) {
    std::string pasted;
    // Builds more than 100000 characters of lines, each ending with a number, so the whole is
    // long, spans many lines and is no number.
    for (int line = 0; pasted.size() < 100000; ++line) pasted += "line " + std::to_string(line) + " ; 1.5\n";
    ModalTakeOver::Expect("TestIngredient", [&](WForm& form) {
        // SetText puts the whole paste in at once instead of typing it character by character.
        Box(form, "textb_Size")->SetText(pasted);
        Click(form, "cb_OK");
        Box(form, "textb_Size")->SetText("2");
        Click(form, "cb_OK");
    });
    EXPECT_TRUE(editor.Edit(nullptr, kSalami));
    const auto shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 1u);
    // Only the start of the first line is quoted, ended by "...", so the message stays short
    // whatever was pasted.
    EXPECT_EQ(shown[0].text, "'line 0 ; 1.5...' is not a number.\r\nType a number such as 1.5.");
}

TEST_F(RowBindingTest, ARefusedNumberWritesNoColumnOfTheRow) {
    // EditAndOK clicks Cancel after the refused OK, so the name typed along with the bad size must
    // not be written either.
    EditAndOK(kSalami, [&](WForm& form) {
        Type(form, "textb_Name", "Renamed");
        Type(form, "textb_Size", "abc");
    });
    EXPECT_EQ(Column("name"), "Salami");
    EXPECT_EQ(Column("unit_measure_size"), "20.5");
}

// Each value as another program wrote it: OK without a change writes nothing at all, so the row
// keeps it to its last bit; the field shows it as a plain decimal the field itself takes.
struct UnchangedCase {
    const char* name;
    friend void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.name; }
    const char* stored;   // SQL for unit_measure_size
    std::string shown;
    bool number;          // the field's own rules read what it shows as the stored number
};

class RowBindingUnchangedTest : public RowBindingTest, public testing::WithParamInterface<UnchangedCase> {};

TEST_P(RowBindingUnchangedTest, OkWithoutAChangeWritesNothingAndTheFieldShowsWhatItTakes) {
    const UnchangedCase& c = GetParam();
    // stored goes in as SQL, so 1.0 / 3 and 1e-300 are computed by the database as doubles, and
    // '1,5 cups' is stored as text.
    Exec(std::string("update Ingredients set unit_measure_size = ") + c.stored + " where id = 7");
    Exec("create table UpdateLog( n )");
    // The trigger adds a row for each update of Ingredients, so an empty UpdateLog proves OK ran
    // no update at all, not merely one that rewrote equal values.
    Exec("create trigger LogUpdate after update on Ingredients begin insert into UpdateLog values( 1 ); end");
    // quote() gives the exact literal, storage class included, to compare before and after.
    const std::string before = Column("quote( unit_measure_size )");
    std::string shown;
    EXPECT_TRUE(EditAndOK(kSalami, [&](WForm& form) { shown = Box(form, "textb_Size")->GetText(); }));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(editor.lastSave_, WRowSave::Saved);
    EXPECT_EQ(Value("select count(*) from UpdateLog").AsLong(), 0);
    EXPECT_EQ(Column("quote( unit_measure_size )"), before);
    // For numbers, the shown text read by the quantity reader and printed by PlainDecimal must
    // equal the stored value in SQL. The field therefore shows enough digits to give back the
    // double, e.g. 0.3333333333333333 for 1.0 / 3.
    if (c.number)
        EXPECT_EQ(Value(std::string("select ") + c.stored + " = " + PlainDecimal(*ParseUserQuantity(shown))).AsLong(), 1)
            << shown;
}

// Tiny is written out in full, 299 zeros after the point and then 1, because the field takes no
// exponent. NegativeZero shows as 0, and another program's text shows as it stands.
INSTANTIATE_TEST_SUITE_P(Values, RowBindingUnchangedTest, testing::Values(
    UnchangedCase{"Null", "NULL", "", false},
    UnchangedCase{"OneThird", "1.0 / 3", "0.3333333333333333", true},
    UnchangedCase{"SixteenDigits", "123456.7890123456", "123456.7890123456", true},
    UnchangedCase{"TwoToTheFiftyThird", "9007199254740992.0", "9007199254740992", true},
    UnchangedCase{"SmallFraction", "0.0005", "0.0005", true},
    UnchangedCase{"RoundNumber", "100000.0", "100000", true},
    UnchangedCase{"Tiny", "1e-300", "0." + std::string(299, '0') + "1", true},
    UnchangedCase{"NegativeZero", "-0.0", "0", true},
    UnchangedCase{"TextOfAnotherProgram", "'1,5 cups'", "1,5 cups", false}),
    [](const testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

TEST_F(RowBindingTest, AChangedFieldWritesWhatItShowsAndNothingElse) {
    Exec("update Ingredients set unit_measure_size = 1.0 / 3 where id = 7");
    Exec("create table UpdateLog( n )");
    Exec("create trigger LogUpdate after update on Ingredients begin insert into UpdateLog values( 1 ); end");
    EXPECT_TRUE(EditAndOK(kSalami, [&](WForm& form) { Type(form, "textb_Name", "Renamed"); }));
    // Changing only the name runs exactly one update, and the size still equals 1.0 / 3 exactly
    // afterwards.
    EXPECT_EQ(Value("select count(*) from UpdateLog").AsLong(), 1);
    EXPECT_EQ(Column("name"), "Renamed");
    EXPECT_EQ(Value("select unit_measure_size = 1.0 / 3 from Ingredients where id = 7").AsLong(), 1);
    // A size typed with a decimal comma is stored as the real 0.0005.
    EXPECT_TRUE(EditAndOK(kSalami, [&](WForm& form) { Type(form, "textb_Size", "0,0005"); }));
    EXPECT_EQ(TypeOf("unit_measure_size"), "real");
    EXPECT_EQ(Value("select unit_measure_size = 0.0005 from Ingredients where id = 7").AsLong(), 1);
}

TEST_F(RowBindingTest, ALookupPickStoresTheIdOfTheChosenEntry) {
    EXPECT_TRUE(EditAndOK(kSalami, [](WForm& form) {
        auto* combo = form.Control<WComboBox>("combo_Measure");
        // The combo is searched by its shown text; what gets stored is the lookup id behind that
        // entry, 5 for cups.
        combo->Pick(combo->FindText("cups"));
    }));
    EXPECT_EQ(Column("def_measure"), "5");
}

struct FlagCase {
    const char* name;
    friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }
    bool optionsShown;
    std::function<void(WForm&)> edit;
    const char* stored;
};

class RowBindingFlagTest : public RowBindingTest, public testing::WithParamInterface<FlagCase> {};

// The check box and the option buttons share one column; the shown ones decide.
TEST_P(RowBindingFlagTest, TheShownControlsOfASharedColumnDecideItsValue) {
    const FlagCase& c = GetParam();
    EXPECT_TRUE(EditAndOK(kSalami, c.edit, c.optionsShown));
    EXPECT_EQ(Column("unit_measure"), c.stored);
}

// stored is the column's text. The fill test shows that 1 checks the box and the Units option, and
// choosing Measure or clearing the box gives 0. In the hidden cases the changed control is not
// shown, so the shown one sets the value.
INSTANTIATE_TEST_SUITE_P(Flags, RowBindingFlagTest, testing::Values(
    FlagCase{"checkBoxCleared", false, [](WForm& f) { f.Control<WCheckBox>("checkbox_Unit")->Click(); }, "0"},
    FlagCase{"optionChosen", true, [](WForm& f) { f.Control<WCheckBox>("optb_Measure")->Click(); }, "0"},
    FlagCase{"hiddenOptionLosesToTheShownBox", false,
             [](WForm& f) { f.Control<WCheckBox>("optb_Measure")->SetChecked(true); }, "1"},
    FlagCase{"hiddenBoxLosesToTheShownOptions", true,
             [](WForm& f) {
                 f.Control<WCheckBox>("checkbox_Unit")->SetChecked(false);
                 f.Control<WCheckBox>("optb_Units")->Click();
             }, "1"}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST_F(RowBindingTest, ARowThatIsGoneFillsEmptyControlsAndSavesNothing) {
    std::string name;
    // No row has id 99: the form opens with empty controls and OK saves nothing, reporting NoRow.
    EditAndOK(99, [&](WForm& form) {
        name = Box(form, "textb_Name")->GetText();
        Type(form, "textb_Name", "ghost");
    });
    EXPECT_EQ(name, "");
    EXPECT_EQ(editor.lastSave_, WRowSave::NoRow);
    EXPECT_EQ(Value("select count(*) from Ingredients where name = 'ghost'").AsLong(), 0);
}

TEST_F(RowBindingTest, AnUpdateTheDatabaseRefusesIsReportedToTheForm) {
    // The trigger aborts any update of name, so the save fails inside the database.
    Exec("create trigger refuse_rename before update of name on Ingredients "
         "begin select raise( abort, 'refused' ); end");
    EditAndOK(kSalami, [&](WForm& form) { Type(form, "textb_Name", "Chorizo"); });
    EXPECT_EQ(editor.lastSave_, WRowSave::Failed);
    // A failed save leaves the binding dirty and the stored name as it was.
    EXPECT_TRUE(dirtyAfterOK);
    EXPECT_EQ(Column("name"), "Salami");
}

}  // namespace
