// The people list through its entry function: the grid, Add, Edit, Delete and Notes, their
// messages, and what they leave in the database.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "catalogue/WinPeople.h"
#include "platform/forms/UserNumber.h"
#include "platform/forms/WControls.h"
#include "platform/forms/WGrid.h"
#include "platform/forms/WMenu.h"
#include "tests/catalogue/CatalogueTest.h"
#include "tests/support/RandomReals.h"

namespace {

class WinPeopleTest : public CatalogueTest {
protected:
    // Opens the list, lets the test work it, then closes it with its Close button.
    void WithList(const std::function<void(WForm&)>& work) {
        // The handler is registered before Open shows the modal list; cb_Close is clicked only if
        // the work left the window open.
        ModalTakeOver::Expect("WinPeople", [&](WForm& form) {
            work(form);
            if (form.HasWindow()) Click(form, "cb_Close");
        });
        people.Open(nullptr);
    }
    static WGrid* Grid(WForm& form) { return form.Control<WGrid>("grid_People"); }
    // Returns the name in column 0 of the current row, or an empty string when there is no current
    // row (a negative row).
    static std::string Selected(WForm& form) {
        const long row = Grid(form)->GetCurrentRow();
        return row < 0 ? std::string() : Grid(form)->GetCellText(row, 0);
    }
    static void Select(WForm& form, const std::string& name) { Grid(form)->SetCurrentRow(Grid(form)->FindRow(0, name)); }
    // The editor as the user leaves it without a change.
    static void CancelEditor(std::string* shownName = nullptr) {
        // The lambda copies the pointer because it runs after CancelEditor has returned, when a
        // reference to the parameter would no longer be valid; a null pointer means the caller
        // doesn't want the shown name.
        ModalTakeOver::Expect("WinEditPerson", [=](WForm& form) {
            if (shownName) *shownName = form.Control<WTextBox>("textb_Person")->GetText();
            Click(form, "cb_Cancel");
        });
    }

    WinPeople people;
};

// "ann" sorts before "Ben", so the list is ordered without regard to case; the rows show name,
// appetite, notes and a hidden id, and the first row starts out selected.
TEST_F(WinPeopleTest, ListsEveryoneByNameWithAppetiteAndNotesAndSelectsTheFirst) {
    const long ben = AddPerson("Ben", 1.5);
    const long ann = AddPerson("ann", 0.8);
    Exec("update People set notes = 'vegetarian' where id = ?", {WDataValue(ben)});
    std::vector<std::string> firstRow, secondRow, titles;
    std::string selected;
    bool idHidden = false;
    WithList([&](WForm& form) {
        WGrid* grid = Grid(form);
        for (int c = 0; c < 4; ++c) {
            firstRow.push_back(grid->GetCellText(0, c));
            secondRow.push_back(grid->GetCellText(1, c));
        }
        titles = grid->GetColumnTitles();
        idHidden = grid->IsColumnHidden(3);
        selected = Selected(form);
    });
    // A person without notes shows an empty cell, and the id column holds the row's id as text.
    EXPECT_EQ(firstRow, (std::vector<std::string>{"ann", "0.8", "", std::to_string(ann)}));
    EXPECT_EQ(secondRow, (std::vector<std::string>{"Ben", "1.5", "vegetarian", std::to_string(ben)}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Appetite", "Notes", "id"}));
    EXPECT_TRUE(idHidden);
    EXPECT_EQ(selected, "ann");
}

// The button and pop-up item 10001 both add a person: the second add takes the next free name
// "new_person_01". Cancelling the editor keeps the new row, which starts with appetite 1.0.
TEST_F(WinPeopleTest, AddCreatesNewPersonSelectsItAndOpensTheEditorOnIt) {
    std::string first, second, selected;
    WithList([&](WForm& form) {
        // Each editor handler has to be registered before the click that opens that editor.
        CancelEditor(&first);
        Click(form, "cb_Add");
        CancelEditor(&second);
        form.Control<WGrid>("grid_People")->GetPopupMenu()->FindItem(10001)->Click();
        selected = Selected(form);
    });
    EXPECT_EQ(first, "new_person");
    EXPECT_EQ(second, "new_person_01");
    EXPECT_EQ(selected, "new_person_01");
    EXPECT_EQ(Count("People"), 2);
    EXPECT_EQ(Count("People", "modified is not null"), 0);   // Add stamps nothing
    EXPECT_EQ(Value("select appetite from People where name = 'new_person'").AsDouble(), 1.0);
}

class WinPeopleRefusedInsertTest : public WinPeopleTest {
protected:
    // The trigger script is set in the constructor, which gtest runs before SetUp; it aborts any
    // insert whose name begins with new_person.
    WinPeopleRefusedInsertTest() {
        prepareScript = "create trigger refuse_new_person before insert on People when new.name like 'new_person%' "
                        "begin select raise( abort, 'refused' ); end;";
    }
};

// The editor would otherwise open on the selected person, Ann; with strict take-over an editor
// that opened would be recorded as unexpected.
TEST_F(WinPeopleRefusedInsertTest, AnAddWhoseInsertFailedOpensNoEditor) {
    // When the insert is refused, Add opens no editor on Ann and shows no message.
    AddPerson("Ann");
    WithList([&](WForm& form) { Click(form, "cb_Add"); });
    EXPECT_EQ(Count("People"), 1);
    EXPECT_TRUE(prompter.Messages().empty());
}

struct DeleteCase {
    const char* name;
    bool onTrips;
    WMessageAnswer answer;
    friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
};

class WinPeopleDeleteTest : public WinPeopleTest, public testing::WithParamInterface<DeleteCase> {};

// Cat travels on Lake and Hills and has a meal place on Lake; OK removes the person along with
// those rows, Cancel keeps them all, and after a delete the selection moves to Ann.
TEST_P(WinPeopleDeleteTest, AsksAndRemovesThePersonWithTheirTravelsAndMealPlaces) {
    const DeleteCase& c = GetParam();
    AddPerson("Ann");
    const long cat = AddPerson("Cat");
    if (c.onTrips) {
        const long lake = AddTrip("Lake");
        AddTraveller(lake, cat);
        AddTraveller(AddTrip("Hills"), cat);
        AddGuest(lake, cat);
    }
    prompter.Answer(c.answer);
    std::string selectedAfter;
    WithList([&](WForm& form) {
        Select(form, "Cat");
        Click(form, "cb_Delete");
        selectedAfter = Selected(form);
    });
    const auto shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 1u);
    // Whether Cat is on a trip decides which question is asked: an exclamation naming the trips,
    // or a plain question.
    if (c.onTrips) {
        EXPECT_EQ(shown[0].caption, "Person is active");
        EXPECT_EQ(shown[0].text, "The person 'Cat' is part of one or more trips.\r\n\r\nAre you sure you want to delete "
                                 "this person? If you do,they\r\nwill be removed from all trips that include them.");
        EXPECT_EQ(shown[0].icon, WMessageIcon::Exclamation);
    } else {
        EXPECT_EQ(shown[0].caption, "Remove Person?");
        EXPECT_EQ(shown[0].text, "There are no trips currently including the\r\nperson 'Cat', but are you sure you "
                                 "want to\r\npermanently delete this person?\r\n");
        EXPECT_EQ(shown[0].icon, WMessageIcon::Question);
    }
    EXPECT_EQ(shown[0].buttons, WMessageButtons::OKCancel);
    const bool deleted = c.answer == WMessageAnswer::OK;
    EXPECT_EQ(Count("People", "id = " + std::to_string(cat)), deleted ? 0 : 1);
    // With trips and no delete, the two traveller rows and the one meal place are still there; in
    // every other case there are none.
    EXPECT_EQ(Count("TripPeople"), c.onTrips && !deleted ? 2 : 0);
    EXPECT_EQ(Count("MealPeople"), c.onTrips && !deleted ? 1 : 0);
    EXPECT_EQ(Count("People"), deleted ? 1 : 2);
    EXPECT_EQ(selectedAfter, deleted ? "Ann" : "Cat");
}

INSTANTIATE_TEST_SUITE_P(Answers, WinPeopleDeleteTest, testing::Values(
    DeleteCase{"onNoTripOK", false, WMessageAnswer::OK},
    DeleteCase{"onNoTripCancel", false, WMessageAnswer::Cancel},
    DeleteCase{"onTwoTripsOK", true, WMessageAnswer::OK},
    DeleteCase{"onTwoTripsCancel", true, WMessageAnswer::Cancel}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

class WinPeopleRefusedDeleteTest : public WinPeopleTest {
protected:
    // This trigger aborts every delete on People, not only one person's.
    WinPeopleRefusedDeleteTest() {
        prepareScript = "create trigger keep_people before delete on People "
                        "begin select raise( abort, 'refused' ); end;";
    }
};

// The refused delete of the person also leaves their TripPeople and MealPeople rows in place.
TEST_F(WinPeopleRefusedDeleteTest, ARefusedDeleteOfThePersonLeavesTheirTravelsAndMealPlaces) {
    const long cat = AddPerson("Cat");
    const long lake = AddTrip("Lake");
    AddTraveller(lake, cat);
    AddGuest(lake, cat);
    prompter.Answer(WMessageAnswer::OK);
    WithList([&](WForm& form) { Click(form, "cb_Delete"); });
    EXPECT_EQ(Count("People"), 1);
    EXPECT_EQ(Count("TripPeople"), 1);
    EXPECT_EQ(Count("MealPeople"), 1);
}

struct CommandCase {
    const char* name;
    const char* button;
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class WinPeopleEmptyListTest : public WinPeopleTest, public testing::WithParamInterface<CommandCase> {};

// Edit, Delete and Notes on an empty list each show the same stop message once and do nothing
// else.
TEST_P(WinPeopleEmptyListTest, ACommandOnAnEmptyListShowsTheSelectionError) {
    WithList([&](WForm& form) { Click(form, GetParam().button); });
    const auto shown = prompter.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Selection error");
    EXPECT_EQ(shown[0].text, "You must create and select a person before you can complete this task.\r\n\r\n");
    EXPECT_EQ(shown[0].icon, WMessageIcon::Stop);
}

INSTANTIATE_TEST_SUITE_P(Commands, WinPeopleEmptyListTest, testing::Values(
    CommandCase{"edit", "cb_Edit"}, CommandCase{"delete", "cb_Delete"}, CommandCase{"notes", "cb_Notes"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Renaming Ann to Zoe moves the row to the end of the name order, and the selection follows the
// row to its new place.
TEST_F(WinPeopleTest, AfterEditTheEditedPersonStaysSelectedWhereTheNewNameMovesIt) {
    AddPerson("Ann");
    AddPerson("Ben");
    std::string selected;
    WithList([&](WForm& form) {
        ModalTakeOver::Expect("WinEditPerson", [](WForm& editor) {
            TypeOver(editor, "textb_Person", "Zoe");
            Click(editor, "cb_OK");
        });
        Select(form, "Ann");
        Click(form, "cb_Edit");
        selected = Selected(form);
    });
    EXPECT_EQ(selected, "Zoe");
    // Zoe sorts last by name, so it is the first row of the descending order.
    EXPECT_EQ(Value("select name from People order by name desc").AsText(), "Zoe");
}

TEST_F(WinPeopleTest, ADoubleClickOnTheGridEditsTheSelectedPerson) {
    AddPerson("Ann");
    std::string shown;
    WithList([&](WForm& form) {
        CancelEditor(&shown);
        // The double-click is raised on row 0 and opens the editor on Ann.
        WEventData doubleClick;
        doubleClick.id = DoubleClickEvent;
        doubleClick.row = 0;
        Grid(form)->Raise(doubleClick);
    });
    EXPECT_EQ(shown, "Ann");
}

// Notes are stored and shown in the grid's column 2, but typeof( modified ) stays "null", so no
// stamp was written.
TEST_F(WinPeopleTest, NotesOfAPersonAreSavedWithoutStampingModified) {
    const long ann = AddPerson("Ann");
    std::string caption, notesInGrid;
    WithList([&](WForm& form) {
        ModalTakeOver::Expect("WinNotes", [&](WForm& notes) {
            caption = notes.GetText();
            notes.Control<WTextBox>("textb_Notes")->SetText("no nuts");
            Click(notes, "cb_OK");
        });
        Click(form, "cb_Notes");
        notesInGrid = Grid(form)->GetCellText(0, 2);
    });
    EXPECT_EQ(caption, "Notes for 'Ann'");
    EXPECT_EQ(PersonColumn(ann, "notes"), "no nuts");
    EXPECT_EQ(notesInGrid, "no nuts");
    EXPECT_EQ(PersonColumn(ann, "typeof( modified )"), "null");
}

TEST_F(WinPeopleTest, F1ShowsThePeopleTopic) {
    WithList([](WForm& form) { form.Raise(HelpEvent); });
    ASSERT_EQ(prompter.HelpRequests().size(), 1u);
    // The topic is found by joining the help file path with the people page and anchor.
    EXPECT_EQ(prompter.HelpRequests()[0], main.helpPath + "::/idh_people.htm#IDH_PEOPLE");
}

// The ids are above 2147483647, the largest 32-bit signed value, so finding the trip link and
// removing it both need the full 64-bit id; the "Person is active" caption shows the link was
// found.
TEST_F(WinPeopleTest, DeleteOfAPersonWhoseIdNeeds64BitsFindsTheirTripsAndRemovesThem) {
    RunSqlite("insert into People( id, name ) values( 3000000000, 'Far' );"
              "insert into Trips( id, name ) values( 3000000001, 'North' );"
              "insert into TripPeople( person, trip ) values( 3000000000, 3000000001 );");
    prompter.Answer(WMessageAnswer::OK);
    WithList([&](WForm& form) {
        Select(form, "Far");
        Click(form, "cb_Delete");
    });
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0].caption, "Person is active");
    EXPECT_EQ(Count("People"), 0);
    EXPECT_EQ(Count("TripPeople"), 0);
}

// Random appetites as another program writes them: the list and the editor show each as the
// shortest plain decimal that the editor's own rules read back as SQLite's value, and OK without
// a change leaves it to its last bit.
TEST_F(WinPeopleTest, EveryAppetiteShowsAsItsPlainDecimalAndOkLeavesItAsItWas) {
    // The fixed seed keeps the 24 values the same on every run, and RealKindAt(i) picks which kind
    // of real each person gets.
    std::mt19937_64 random(56);
    std::string script;
    constexpr int People = 24;
    for (int i = 0; i < People; ++i) {
        const std::string literal = RealLiteral(RandomReal(random, RealKindAt(i), false));
        script += "insert into People( id, name, appetite ) values( " + std::to_string(i + 1) + ", 'p" +
                  std::to_string(100 + i) + "', " + literal + " );";
    }
    // RunSqlite writes the literals straight to the database, bypassing the program's own number
    // formatting.
    RunSqlite(script);
    std::vector<std::string> before;
    // quote( appetite ) records the exact stored value, so it can be checked bit for bit after
    // each OK.
    for (int i = 1; i <= People; ++i) before.push_back(Value("select quote( appetite ) from People where id = " + std::to_string(i)).AsText());
    std::vector<std::string> listed, edited;
    WithList([&](WForm& form) {
        for (int i = 0; i < People; ++i) {
            Select(form, "p" + std::to_string(100 + i));
            listed.push_back(Grid(form)->GetCellText(Grid(form)->GetCurrentRow(), 1));
            // A fresh handler is registered for each person just before the Edit click that opens
            // their editor.
            ModalTakeOver::Expect("WinEditPerson", [&](WForm& editor) {
                edited.push_back(editor.Control<WTextBox>("textb_Appetite")->GetText());
                Click(editor, "cb_OK");
            });
            Click(form, "cb_Edit");
        }
    });
    ASSERT_EQ(edited.size(), static_cast<std::size_t>(People));
    for (int i = 0; i < People; ++i) {
        const std::string id = std::to_string(i + 1);
        // An unchanged quote result shows that OK without a change wrote back exactly the same
        // real.
        EXPECT_EQ(Value("select quote( appetite ) from People where id = " + id).AsText(), before[i]) << id;
        const double stored = Value("select appetite from People where id = " + id).AsDouble();
        EXPECT_EQ(listed[i], PlainDecimal(stored)) << id;
        EXPECT_EQ(edited[i], listed[i]) << id;
        // The shown text must parse back, under the editor's own rules, to exactly the stored
        // double.
        const std::optional<double> read = ParseUserQuantity(edited[i]);
        ASSERT_TRUE(read.has_value()) << edited[i];
        EXPECT_EQ(*read, stored) << id;
    }
}

// The appetite column shows each row's own number, whatever the rows above it hold.
class AppetiteColumnTest : public WinPeopleTest, public ::testing::WithParamInterface<const char*> {};

// The first row holds 1, 0 or NULL; Ben's 1.5 in the second row must still show as "1.5".
TEST_P(AppetiteColumnTest, ShowsAFractionAfterAWholeNumberZeroOrNothing) {
    ASSERT_TRUE(Exec(std::string("insert into People( name, appetite ) values( 'Ann', ") + GetParam() + " )"));
    AddPerson("Ben", 1.5);
    std::string shown;
    WithList([&](WForm& form) { shown = Grid(form)->GetCellText(1, 1); });
    EXPECT_EQ(shown, "1.5");
}

// Case names follow the order of the values: Whole, Zero, Null.
INSTANTIATE_TEST_SUITE_P(FirstRows, AppetiteColumnTest, ::testing::Values("1", "0", "NULL"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Whole" : info.index == 1 ? "Zero" : "Null"); });

}  // namespace
