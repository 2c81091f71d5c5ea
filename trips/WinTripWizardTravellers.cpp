/*
 * Chooses a trip's travellers between a list of all people and a list preloaded from TripPeople,
 * and keeps the preloaded ids in startingTravellers_. OnAddPerson writes a new person and moves
 * them straight into the travellers list. OK runs SaveTravellers inside one savepoint. In wizard
 * mode it only inserts TripPeople rows. In edit mode it first deletes the trip's TripPeople rows
 * and writes the chosen ones again. It asks whether each newly chosen person should be added as a
 * guest to every stop of the trip. It also removes guest rows on this trip's stops for people who
 * were travellers at load and are no longer chosen.
 */
#include "trips/WinTripWizardTravellers.h"

#include <string>
#include <vector>

#include "shell/WinStart.h"
#include "trips/TripWizardTables.h"

using namespace TripWizardTables;

namespace {

constexpr int kHelpTripTravelers = 123;
constexpr const char* kSavepoint = "trip_travellers";

// Trims only spaces and tabs, so "  ab\t" gives "ab" and an all-blank text gives "".
std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool WinTripWizardTravellers::Show(WWindow* parent, long tripId, bool wizardMode) {
    WinTripWizardTravellers page;
    return page.Open(parent, tripId, wizardMode);
}

bool WinTripWizardTravellers::Open(WWindow* parent, long tripId, bool wizardMode) {
    tripId_ = tripId;
    result_ = false;
    wizardMode_ = wizardMode;
    OpenModal(parent);
    return result_;
}

void WinTripWizardTravellers::LoadTravellers() {
    lb_People->SetSorted(true);
    lb_Travellers->SetSorted(true);
    lb_People->SetDragName("list");
    lb_Travellers->SetDragName("sel");
    lb_People->AcceptDropsFrom("sel");
    lb_Travellers->AcceptDropsFrom("list");
    pictb_1->SetPicture(":/pictures/people.png");

    selData_.Init(false);
    // Cleared so that a reload reflects only the rows read now.
    startingTravellers_.clear();
    for (long row = 0; row < query_People->GetNumRows(); ++row)
        selData_.AddItem(query_People->GetValue(row, 1).AsText(),
                         query_People->GetValue(row, 0).AsLong(), 0, false);
    query_Gen->SetSQL(Sql("select person from %s where trip = %ld", TripPeople(), tripId_));
    if (query_Gen->Open()) {
        for (long row = 0; row < query_Gen->GetNumRows(); ++row) {
            const auto person = query_Gen->GetValue(row, 0).AsLong();
            startingTravellers_.insert(person);
            // Marks each current traveller as chosen, so Fill puts them in the travellers list.
            selData_.AddSelected(person, 0);
        }
    }
    query_Gen->Close();
    selLists_.Fill(lb_Travellers, lb_People, selData_, "person", this, nullptr);
    // In wizard mode the caption from the base class is kept.
    if (!wizardMode_) SetText("Edit Trip Travelers");
}

bool WinTripWizardTravellers::OnListDoubleClick(WEventData& event) {
    selLists_.DoubleClick(event);
    return false;
}

bool WinTripWizardTravellers::OnListBeginDrag(WEventData& event) {
    selLists_.BeginDrag(event);
    return false;
}

bool WinTripWizardTravellers::OnListDragMove(WEventData& event) {
    selLists_.DragMove(event);
    return false;
}

bool WinTripWizardTravellers::OnListDrop(WEventData& event) {
    selLists_.Drop(event);
    return false;
}

bool WinTripWizardTravellers::OnListEndDrag(WEventData& event) {
    selLists_.EndDrag(event);
    return false;
}

bool WinTripWizardTravellers::OnAdd(WEventData&) {
    selLists_.Add();
    return false;
}

bool WinTripWizardTravellers::OnRemove(WEventData&) {
    selLists_.Remove();
    return false;
}

bool WinTripWizardTravellers::OnClearAll(WEventData&) {
    selLists_.ClearAll();
    return false;
}

bool WinTripWizardTravellers::OnAddPerson(WEventData&) {
    const std::string name = TrimBlanks(textb_Person->GetText());
    if (name.empty()) {
        MessageBox(this, "Blank name", "You must specify a name for the person before adding them",
                   WMessageIcon::Stop, WMessageButtons::OK);
        return false;
    }
    WinStart& main = *MainWindow;
    // Compared on the trimmed name. -1 means no person has it yet.
    if (main.FindIdByValue(People(), "name", name, -1) != -1) {
        MessageBox(this, "Name already used", "There already is a person with this name. Enter a different name",
                   WMessageIcon::Stop, WMessageButtons::OK);
        return false;
    }
    std::string escaped = name;
    // Whether the insert went in is known only from the lookup that follows: no id means nothing
    // is added to the lists.
    main.ExecSQL(Sql("insert into %s( name ) values( '%s' )", People(), WinStart::EscapeSQL(escaped).c_str()));
    const long person = main.FindIdByValue(People(), "name", name, -1);
    if (person == -1) return false;

    selData_.AddItem(name, person, 0, false);
    // The new person goes into the available list and is selected there, so the Add that follows
    // moves them to the travellers. They are not in startingTravellers_, so edit mode will ask
    // about making them a guest.
    lb_People->SetSelected(selLists_.AddAvailable(name, MakeSelItemKey(person, 0)));
    selLists_.Add();
    return false;
}

bool WinTripWizardTravellers::OnOK(WEventData&) {
    result_ = SaveTravellers();
    Close();
    return true;
}

std::vector<long> WinTripWizardTravellers::TripStops() {
    std::vector<long> stops;
    // Old parameters are cleared before parameter 1 is bound to the trip id.
    query_DayFoodStops->ClearParameters();
    query_DayFoodStops->SetParameter(1, WDataValue(tripId_));
    if (query_DayFoodStops->Open())
        for (long row = 0; row < query_DayFoodStops->GetNumRows(); ++row)
            stops.push_back(static_cast<long>(query_DayFoodStops->GetValue(row, 0).AsLong()));
    query_DayFoodStops->Close();
    return stops;
}

bool WinTripWizardTravellers::SaveTravellers() {
    WinStart& main = *MainWindow;
    // The old travellers go only when every new row is in: a failure half way would leave the
    // trip with some of its travellers, or guests who are no longer travellers.
    return main.RunAsOneUnit(kSavepoint, [&] {
        // The header places the stops page after this one in the wizard, so wizard mode reads no
        // stops.
        const std::vector<long> stops = wizardMode_ ? std::vector<long>{} : TripStops();
        // Runs delete, write and guest removal in that order, stopping at the first false. A false
        // answer makes RunAsOneUnit take back all three steps.
        return (wizardMode_ || main.ExecSQL(Sql("delete from %s where trip = %ld", TripPeople(), tripId_))) &&
               WriteTravellers(stops) && (wizardMode_ || RemoveFormerTravellersFromGuests(stops));
    });
}

bool WinTripWizardTravellers::WriteTravellers(const std::vector<long>& tripStops) {
    WinStart& main = *MainWindow;
    for (int i = 0; i < selLists_.SelectedCount(); ++i) {
        const long person = selLists_.SelectedId(i);
        if (!main.ExecSQL(Sql("insert into %s( person, trip ) values( %ld, %ld )", TripPeople(), person, tripId_)))
            return false;
        // Only people chosen now who were not travellers at load are asked about, and only in edit
        // mode. If the travellers at load were {5, 7} and {7, 9} are chosen now, only person 9 is
        // asked.
        if (wizardMode_ || startingTravellers_.count(person) || !AskToAddAsGuest(i)) continue;
        // A "yes" gives the person one MealPeople row for each stop of the trip.
        for (long stop : tripStops)
            if (!main.ExecSQL(Sql("insert into %s( person, day_stop ) values( %ld, %ld )", MealPeople(), person,
                                  stop)))
                return false;
    }
    return true;
}

bool WinTripWizardTravellers::AskToAddAsGuest(int chosenIndex) {
    // The name shown at the same index of the travellers list goes into the question.
    const std::string name = lb_Travellers->GetItemText(chosenIndex);
    const std::string text =
        Sql("The %s '%s' is is not yet part of this %s.\r\n\r\nWould you like to add them to every meal in this %s?\r\n",
            "traveller", name.c_str(), "trip", "trip");
    return MessageBox(this, "New trip traveller", text, WMessageIcon::Exclamation, WMessageButtons::YesNo) ==
           WMessageAnswer::Yes;
}

bool WinTripWizardTravellers::RemoveFormerTravellersFromGuests(const std::vector<long>& tripStops) {
    // With no stops there are no guest rows to remove, and the "in ( )" list would be empty.
    if (tripStops.empty()) return true;
    std::string stopList;
    // Stops 4, 8 and 15 give "4, 8, 15".
    for (long stop : tripStops) stopList += (stopList.empty() ? "" : ", ") + std::to_string(stop);
    WinStart& main = *MainWindow;
    // The people still in the available list who were travellers at load are the ones removed. In
    // the example above, that is person 5.
    for (int j = 0; j < selLists_.AvailableCount(); ++j) {
        const long person = selLists_.AvailableId(j);
        if (!startingTravellers_.count(person)) continue;
        // Only this trip's stops: the person stays a guest on other trips.
        if (!main.ExecSQL(Sql("delete from %s where person = %ld and day_stop in ( %s )", MealPeople(), person,
                              stopList.c_str())))
            return false;
    }
    return true;
}

bool WinTripWizardTravellers::OnCancel(WEventData&) {
    Close();
    return true;
}

bool WinTripWizardTravellers::OnHelp(WEventData&) {
    // Without a main window no help is shown, but the event still counts as handled.
    if (MainWindow) MainWindow->ShowHelp(kHelpTripTravelers);
    return true;
}
