// The menu-item editor through its entry function: what it shows, the Amount text of its lines,
// the save step of Close and of the line commands (never of the close box), adding a line
// through the find dialog, deleting one, and the notes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "catalogue/WinEditCourse.h"
#include "platform/forms/WGrid.h"
#include "platform/forms/WMenu.h"
#include "tests/catalogue/MenuItemTest.h"

namespace {

// The editor's Close is its default and its cancel button: Enter and Esc click it.
enum class CloseWay { CloseButton, EscapeKey, EnterKey, CloseBox };
// gtest calls this to name each CloseWay in test output; the array is indexed by the enum's
// integer value, so its order must follow the enum's declaration order.
void PrintTo(CloseWay how, std::ostream* os) {
    const char* names[] = {"CloseButton", "EscapeKey", "EnterKey", "CloseBox"};
    *os << names[static_cast<int>(how)];
}

// Each way reaches the editor as a user would, so the editor's own wiring decides the outcome:
// Escape and Return only save if the editor maps them to Close, and CloseBox goes through the
// window's close() without clicking anything.
void CloseEditor(WForm& form, CloseWay how) {
    switch (how) {
    case CloseWay::CloseButton: Click(form, "cb_Close"); break;
    case CloseWay::EscapeKey:
    case CloseWay::EnterKey: {
        // Only a key press is sent, with no release; sendEvent delivers it synchronously, so the
        // editor has acted on it before CloseEditor returns.
        QKeyEvent press(QEvent::KeyPress, how == CloseWay::EscapeKey ? Qt::Key_Escape : Qt::Key_Return,
                        Qt::NoModifier);
        QApplication::sendEvent(form.GetWindow(), &press);
        break;
    }
    // Closing the window directly skips the Close button's handler, which CloseEditorTest expects
    // to leave the menu item unsaved and unstamped.
    case CloseWay::CloseBox: form.GetWindow()->close(); break;
    }
}

class WinEditCourseTest : public MenuItemTest {
protected:
    // OnOpen is called first so the steps are in place when editor.Edit opens its WinEditCourse
    // window; the null argument is the parent passed to the entry function.
    void Edit(long course, std::function<void(WForm&)> steps) {
        OnOpen("WinEditCourse", std::move(steps));
        editor.Edit(nullptr, course);
    }
    // Fills the two fields without saving anything; whatever stores them is the step the test runs
    // afterwards (Close, a line command, or none).
    static void Type(WForm& form, const std::string& name, const std::string& feeds) {
        TypeOver(form, "textb_Name", name);
        form.Control<WComboBox>("combo_Feeds")->SetText(feeds);
    }
    // Reads name and feeds as one 'name|feeds' string; feeds comes back as a real, so typed "2,5"
    // reads "2.5" and an untouched default reads "1.0".
    std::string NameAndFeeds(long course) {
        return Text("select name || '|' || feeds from Courses where id = " + std::to_string(course));
    }
    WinEditCourse editor;
};

// The course is inserted with only a name, so feeds and the recipe label show their defaults; with
// no lines the grid has no current row, which it reports as -1.
TEST_F(WinEditCourseTest, ANewMenuItemShowsItsNameTheDefaultsAndNoLines) {
    Exec("insert into Courses( name ) values( 'new_menu_item' )");
    // The table holds just this one row, so the unfiltered select returns its id.
    const long course = static_cast<long>(Value("select id from Courses").AsLong());
    std::string shown;
    long current = 0;
    Edit(course, [&](WForm& form) {
        shown = form.GetText() + "|" + form.Control<WTextBox>("textb_Name")->GetText() + "|" +
                form.Control<WComboBox>("combo_Feeds")->GetText() + "|" +
                form.Control<WLabel>("label_RecipeFormat")->GetText();
        current = form.Control<WGrid>("grid_Ingredients")->GetCurrentRow();
        form.GetWindow()->close();
    });
    EXPECT_EQ(shown, "Edit Menu Item|new_menu_item|1|text file: no recipe set");
    EXPECT_EQ(current, -1);
}

// One line of a menu item: the ingredient's default measure and portion name, then the line's own
// measure, amount and unit_measure flag, and the Amount text expected after "Salami|".
struct AmountCase {
    const char* name;
    long defMeasure;
    const char* portion;
    long lineMeasure;
    double amount;
    int unitMeasure;
    const char* shown;
};
// Names each instantiated case after its name field, so failures show "InPortions" and not a byte
// dump.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class AmountColumnTest : public WinEditCourseTest, public ::testing::WithParamInterface<AmountCase> {};

// Rows(form, grid, 2) joins the first two columns of each grid row with '|', so a single line
// reads "Salami|" followed by its Amount text.
TEST_P(AmountColumnTest, ReadsAsTheLineCounts) {
    const AmountCase& c = GetParam();
    const long course = AddCourse("Chili");
    // The 20 passed to AddIngredient is the portion weight that the InPortions case shows as "(20
    // g each)".
    AddLine(course, AddIngredient("Salami", c.defMeasure, c.portion, 20), c.lineMeasure, c.amount, c.unitMeasure);
    std::vector<std::string> rows;
    Edit(course, [&](WForm& form) {
        rows = Rows(form, "grid_Ingredients", 2);
        form.GetWindow()->close();
    });
    EXPECT_EQ(rows, (std::vector<std::string>{std::string("Salami|") + c.shown}));
}

// The grid must not carry the first row's format into the second: Apple's whole 2 shows as "2 g"
// and Beans' 0.5 still shows as "0.5 kg".
TEST_F(WinEditCourseTest, AFractionAfterAWholeAmountShowsAsStored) {
    const long course = AddCourse("Chili");
    AddLine(course, AddIngredient("Apple", kGrams, "", 0), kGrams, 2, 0);
    AddLine(course, AddIngredient("Beans", kGrams, "", 0), kKilograms, 0.5, 0);
    std::vector<std::string> rows;
    Edit(course, [&](WForm& form) {
        rows = Rows(form, "grid_Ingredients", 2);
        form.GetWindow()->close();
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"Apple|2 g", "Beans|0.5 kg"}));
}

// InPortions sets unit_measure 1 with a "slices" portion of 20 g, so amount 3 reads "3 slices (20
// g each)"; InAMeasure stores a kilogram line for a grams ingredient; the units-only ingredient
// shows "2 units" even though its line was stored in grams.
INSTANTIATE_TEST_SUITE_P(
    Lines, AmountColumnTest,
    ::testing::Values(AmountCase{"InPortions", kGrams, "slices", kGrams, 3, 1, "3 slices (20 g each)"},
                      AmountCase{"InAMeasure", kGrams, "", kKilograms, 0.5, 0, "0.5 kg"},
                      AmountCase{"UnitsOnlyIngredientShowsUnits", kUnits, "", kGrams, 2, 0, "2 units"}),
    [](const auto& info) { return std::string(info.param.name); });

class CloseEditorTest : public WinEditCourseTest, public ::testing::WithParamInterface<CloseWay> {};

// Close, Enter and Escape all store the typed "Chili verde" with feeds "2,5" read as 2.5 and set
// the stamp; the close box stores neither, leaving "Chili|1.0".
TEST_P(CloseEditorTest, CloseEnterAndEscapeSaveAndStampTheCloseBoxNeither) {
    const long course = AddCourse("Chili");
    // The lambda needs no capture to call GetParam, because gtest declares GetParam static.
    Edit(course, [](WForm& form) {
        Type(form, "Chili verde", "2,5");
        CloseEditor(form, GetParam());
    });
    if (GetParam() == CloseWay::CloseBox) {
        EXPECT_EQ(NameAndFeeds(course), "Chili|1.0");
        EXPECT_FALSE(Stamped(course));
    } else {
        EXPECT_EQ(NameAndFeeds(course), "Chili verde|2.5");
        EXPECT_TRUE(Stamped(course));
    }
}

// The test-name generator reuses PrintTo, so each instantiated case gets the same name as its enum
// value.
INSTANTIATE_TEST_SUITE_P(Ways, CloseEditorTest,
                         ::testing::Values(CloseWay::CloseButton, CloseWay::EscapeKey, CloseWay::EnterKey,
                                           CloseWay::CloseBox),
                         [](const auto& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// The name check ignores case: "CHILI" collides with "Chili", "chili_01" is also taken, so the
// first free suffix is 02, and the typed capitals are kept in "CHILI_02".
TEST_F(WinEditCourseTest, ARenameToATakenNameBecomesItsFirstFreeNumberedForm) {
    AddCourse("Chili");
    AddCourse("chili_01");
    const long stew = AddCourse("Stew");
    Edit(stew, [](WForm& form) {
        Type(form, "CHILI", "1");
        Click(form, "cb_Close");
    });
    // Exactly one message is shown, and it names the new form of the name.
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Name already exists");
    EXPECT_EQ(prompter.Messages()[0].text,
              "A menu item with this same name already exists.\r\nThe name has been changed to 'CHILI_02'.");
    EXPECT_EQ(NameAndFeeds(stew), "CHILI_02|1.0");
}

// When feeds cannot be read, Close reports it, keeps the window open and stores nothing at all:
// the name also stays "Chili" and feeds stays 2.0.
TEST_F(WinEditCourseTest, FeedsThatAreNoNumberAreNeverStoredAndTheEditorStaysOpen) {
    const long course = AddCourse("Chili", 2);
    bool stillOpen = false;
    Edit(course, [&](WForm& form) {
        Type(form, "Chili verde", "abc");
        Click(form, "cb_Close");
        // HasWindow is checked first, since the window may already be gone after Close; the test
        // then closes the window itself.
        stillOpen = form.HasWindow() && form.GetWindow()->isVisible();
        form.GetWindow()->close();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Invalid number");
    EXPECT_EQ(prompter.Messages()[0].text, "'abc' is not a number.\r\nType a number such as 1.5.");
    EXPECT_EQ(NameAndFeeds(course), "Chili|2.0");
    EXPECT_FALSE(Stamped(course));
}

// Flour already has a line of 5 kg in the menu item; adding Flour again opens the line editor on
// the new line, never on the old one.
TEST_F(WinEditCourseTest, AddLineOpensTheLineEditorOnItsOwnNewLine) {
    // Flour is added a second time after typing "flo" in the find dialog; the old 5 kg line keeps
    // its stored values and a new line is written.
    const long course = AddCourse("Bread");
    const long flour = AddIngredient("Flour", kGrams);
    AddIngredient("Salt", kGrams);
    const long oldLine = AddLine(course, flour, kKilograms, 5);
    std::string findCaption, lineShown;
    OnOpen("WinFindValue", [&](WForm& form) {
        findCaption = form.GetText();
        form.Control<WTextBox>("textb_Match")->SetText("flo");
        Click(form, "cb_OK");
    });
    OnOpen("WinEditCourseIngredient", [&](WForm& form) {
        lineShown = form.Control<WTextBox>("textb_Ingredient")->GetText() + "|" +
                    form.Control<WTextBox>("textb_Amount")->GetText() + "|" +
                    form.Control<WComboBox>("combo_Measures")->GetText();
        // Cancelling the line editor does not undo the insert: the new line stays, which is why
        // the grid ends with two rows.
        Click(form, "cb_Cancel");
    });
    std::vector<std::string> rows;
    std::string selectedId;
    Edit(course, [&](WForm& form) {
        Click(form, "cb_Add");
        auto* grid = form.Control<WGrid>("grid_Ingredients");
        rows = Rows(form, "grid_Ingredients", 2);
        // Column 2 holds the line's id, which is why it can be compared with the newest id in
        // CourseIngredients.
        selectedId = grid->GetCellText(grid->GetCurrentRow(), 2);
        form.GetWindow()->close();
    });
    EXPECT_EQ(findCaption, "Add ingredient");
    EXPECT_EQ(lineShown, "Flour|1|g (weight: grams)");
    // The largest id is the line just inserted; comparing it with oldLine rules out the editor
    // having opened on the existing line.
    const long newLine = static_cast<long>(Value("select max( id ) from CourseIngredients").AsLong());
    EXPECT_NE(newLine, oldLine);
    EXPECT_EQ(selectedId, std::to_string(newLine));
    // The new line starts with the stored defaults "1.0 10 0" for amount, measure and
    // unit_measure, and the old line still reads "5.0 11".
    EXPECT_EQ(Text("select amount || ' ' || measure || ' ' || unit_measure from CourseIngredients where id = " +
                   std::to_string(newLine)),
              "1.0 10 0");
    EXPECT_EQ(Text("select amount || ' ' || measure from CourseIngredients where id = " + std::to_string(oldLine)),
              "5.0 11");
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(WinEditCourseTest, ALineThatCannotBeInsertedOpensNoLineEditor) {
    const long course = AddCourse("Bread");
    const long flour = AddIngredient("Flour", kGrams);
    // With def_measure null, the insert of the new line fails; the count of 0 at the end confirms
    // that no line was written.
    Exec("update Ingredients set def_measure = null where id = " + std::to_string(flour));
    OnOpen("WinFindValue", [](WForm& form) { Click(form, "cb_OK"); });
    Edit(course, [](WForm& form) {
        Click(form, "cb_Add");   // strict take-over: a line editor opening here is recorded
        form.GetWindow()->close();
    });
    EXPECT_EQ(Count("CourseIngredients"), 0);
}

// Opening the line editor first stores the typed name and feeds, so the line editor already shows
// "Rye bread" and the table holds 6.0.
TEST_F(WinEditCourseTest, LineCommandsSaveTheMenuItemFirst) {
    const long course = AddCourse("Bread");
    AddLine(course, AddIngredient("Flour", kGrams), kGrams, 500);
    std::string shownCourse;
    OnOpen("WinEditCourseIngredient", [&](WForm& form) {
        shownCourse = form.Control<WTextBox>("textb_MealCourse")->GetText();
        Click(form, "cb_Cancel");
    });
    Edit(course, [](WForm& form) {
        Type(form, "Rye bread", "6");
        Click(form, "cb_EditIngredient");
        form.GetWindow()->close();
    });
    EXPECT_EQ(shownCourse, "Rye bread");
    EXPECT_EQ(NameAndFeeds(course), "Rye bread|6.0");
    // The values were saved but not stamped: the stamp only comes from the editor's Close path,
    // and here the editor was closed through its box.
    EXPECT_FALSE(Stamped(course));   // the line editor was cancelled and the editor closed by its box
}

// Picks how the delete is started (pop-up item 10002 or the Delete button) and which answer the
// prompter gives to the confirmation.
struct DeleteLineCase {
    const char* name;
    bool popup;
    WMessageAnswer answer;
};
void PrintTo(const DeleteLineCase& c, std::ostream* os) { *os << c.name; }

class DeleteLineTest : public WinEditCourseTest, public ::testing::WithParamInterface<DeleteLineCase> {};

// The pop-up's "Delete..." removes the selected line as the button does.
TEST_P(DeleteLineTest, AsksAndRemovesTheSelectedLineOnOK) {
    const DeleteLineCase& c = GetParam();
    const long course = AddCourse("Bread");
    AddLine(course, AddIngredient("Flour", kGrams), kGrams, 500);
    AddLine(course, AddIngredient("Salt", kGrams), kGrams, 5);
    // The answer is queued before the editor opens, so it is ready when the confirmation is asked.
    prompter.Answer(c.answer);
    std::vector<std::string> rows;
    Edit(course, [&](WForm& form) {
        auto* grid = form.Control<WGrid>("grid_Ingredients");
        // FindRow searches column 0, the ingredient name, so the selection is Salt and not the
        // first row.
        grid->SetCurrentRow(grid->FindRow(0, "Salt"));
        if (c.popup)
            grid->GetPopupMenu()->FindItem(10002)->Click();
        else
            Click(form, "cb_Delete");
        rows = Rows(form, "grid_Ingredients", 1);
        form.GetWindow()->close();
    });
    // Both the button and the pop-up item ask exactly once with the same OK/Cancel question; only
    // OK removes Salt from both the grid and the table.
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Remove Menu Item Ingredient?");
    EXPECT_EQ(prompter.Messages()[0].text, "Are you sure you want to remove the 'Salt'\r\ningredient from this menu item?");
    EXPECT_EQ(prompter.Messages()[0].icon, WMessageIcon::Question);
    EXPECT_EQ(prompter.Messages()[0].buttons, WMessageButtons::OKCancel);
    if (c.answer == WMessageAnswer::OK) {
        EXPECT_EQ(rows, (std::vector<std::string>{"Flour"}));
        EXPECT_EQ(Count("CourseIngredients"), 1);
    } else {
        EXPECT_EQ(rows, (std::vector<std::string>{"Flour", "Salt"}));
        EXPECT_EQ(Count("CourseIngredients"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, DeleteLineTest,
                         ::testing::Values(DeleteLineCase{"ButtonOK", false, WMessageAnswer::OK},
                                           DeleteLineCase{"ButtonCancel", false, WMessageAnswer::Cancel},
                                           DeleteLineCase{"PopupOK", true, WMessageAnswer::OK},
                                           DeleteLineCase{"PopupCancel", true, WMessageAnswer::Cancel}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinEditCourseTest, NotesStampsTheMenuItemButDoesNotSaveTheTypedName) {
    const long course = AddCourse("Bread");
    std::string caption;
    OnOpen("WinNotes", [&](WForm& form) {
        caption = form.GetText();
        Click(form, "cb_OK");
    });
    Edit(course, [](WForm& form) {
        Type(form, "Rye bread", "1");
        Click(form, "cb_Notes");
        form.GetWindow()->close();
    });
    EXPECT_EQ(caption, "Notes for 'Rye bread'");
    EXPECT_EQ(NameAndFeeds(course), "Bread|1.0");
    EXPECT_TRUE(Stamped(course));
}

}  // namespace
