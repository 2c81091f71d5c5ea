/*
 * Lets the user move food stops from query_MealStops into the list of chosen stops, through
 * SelLists' double-click, drag and button handlers. The available list accepts drops only from the
 * chosen list, and the chosen list only from the available one. On OK, SaveStops works inside one
 * savepoint. For every day row of the trip it adds one DayFoodStops row per chosen food stop, then
 * one MealPeople guest row for each traveller that TripPeople holds for the trip. Show answers
 * whether that whole write succeeded.
 */
#include "trips/WinTripWizardStops.h"

#include <string>
#include <vector>

#include "shell/WinStart.h"
#include "trips/TripWizardTables.h"

using namespace TripWizardTables;

namespace {
constexpr int kHelpTripWizard = 119;
constexpr const char* kSavepoint = "trip_wizard_stops";
}  // namespace

bool WinTripWizardStops::Show(WWindow* parent, long tripId) {
    WinTripWizardStops page;
    return page.Open(parent, tripId);
}

bool WinTripWizardStops::Open(WWindow* parent, long tripId) {
    tripId_ = tripId;
    result_ = false;
    OpenModal(parent);
    return result_;
}

void WinTripWizardStops::LoadStops() {
    lb_MealStops->SetSorted(true);
    lb_TripStops->SetSorted(true);
    lb_MealStops->SetDragName("list");
    lb_TripStops->SetDragName("sel");
    // The drag names pair the lists, so an item dragged onto the list it came from is not
    // accepted.
    lb_MealStops->AcceptDropsFrom("sel");
    lb_TripStops->AcceptDropsFrom("list");
    pictb_1->SetPicture(":/pictures/meals.png");

    // Rebuilt on each load, so no items from an earlier fill remain.
    selData_.Init(false);
    // The position prefix keeps the sorted lists in the order of the day.
    std::vector<std::string> shown;
    for (long row = 0; row < query_MealStops->GetNumRows(); ++row) {
        const std::string name = query_MealStops->GetValue(row, 1).AsText();
        // Row 3 is shown as "03) " followed by its name. With the zero-padded prefix, text sorting
        // keeps query order up to 99 rows.
        shown.push_back(Sql("%02d) %s", static_cast<int>(row + 1), name.c_str()));
        // Column 0 holds the food stop id that SelectedId later answers.
        selData_.AddItem(shown.back(), query_MealStops->GetValue(row, 0).AsLong(), 0, false);
    }
    selLists_.Fill(lb_TripStops, lb_MealStops, selData_, "food stop", this, nullptr);
    // The food stops are few and fixed: either list shows each of them whole.
    lb_TripStops->KeepWidthFor(shown);
    lb_MealStops->KeepWidthFor(shown);
}

bool WinTripWizardStops::OnListDoubleClick(WEventData& event) {
    // Returning false lets the list's default handling go on after SelLists has acted.
    selLists_.DoubleClick(event);
    return false;
}

bool WinTripWizardStops::OnListBeginDrag(WEventData& event) {
    selLists_.BeginDrag(event);
    return false;
}

bool WinTripWizardStops::OnListDragMove(WEventData& event) {
    selLists_.DragMove(event);
    return false;
}

bool WinTripWizardStops::OnListDrop(WEventData& event) {
    selLists_.Drop(event);
    return false;
}

bool WinTripWizardStops::OnListEndDrag(WEventData& event) {
    selLists_.EndDrag(event);
    return false;
}

bool WinTripWizardStops::OnAdd(WEventData&) {
    selLists_.Add();
    return false;
}

bool WinTripWizardStops::OnRemove(WEventData&) {
    selLists_.Remove();
    return false;
}

bool WinTripWizardStops::OnClearAll(WEventData&) {
    selLists_.ClearAll();
    return false;
}

bool WinTripWizardStops::OnOK(WEventData&) {
    // result_ is true only when every row went in. The page closes either way.
    result_ = SaveStops();
    Close();
    return true;
}

bool WinTripWizardStops::SaveStops() {
    WinStart& main = *MainWindow;
    // A trip whose stops went in only in part is no finished trip: all of them or none.
    return main.RunAsOneUnit(kSavepoint, [&] {
        query_TripDays->SetSQL(Sql("select id from %s where trip = %ld", TripDays(), tripId_));
        // If the day query fails to open, ok is false and nothing is written.
        bool ok = query_TripDays->Open();
        for (long day = 0; ok && day < query_TripDays->GetNumRows(); ++day) {
            const long dayId = static_cast<long>(query_TripDays->GetValue(day, 0).AsLong());
            // A 3-day trip with 2 chosen food stops makes 6 AddStop calls. The first failure stops
            // both loops.
            for (int i = 0; ok && i < selLists_.SelectedCount(); ++i) ok = AddStop(dayId, selLists_.SelectedId(i));
        }
        query_TripDays->Close();
        return ok;
    });
}

bool WinTripWizardStops::AddStop(long dayId, long foodStopId) {
    WinStart& main = *MainWindow;
    const long day = dayId;
    if (!main.ExecSQL(Sql("insert into %s( trip_day, food_stop ) values( %ld, %ld )", DayFoodStops(), day, foodStopId)))
        return false;
    // The id of the new row is read back by its day and food stop. If no row is found, the unit
    // fails.
    query_Gen->SetSQL(Sql("select id from %s where trip_day = %ld and food_stop = %ld", DayFoodStops(), day, foodStopId));
    const bool found = query_Gen->Open() && query_Gen->GetNumRows() > 0;
    const long stopId = found ? query_Gen->GetValue(0, 0).AsLong() : -1;
    query_Gen->Close();
    if (!found) return false;

    // Each of the trip's travellers becomes a guest of the new stop. A failed query or insert
    // makes AddStop answer false.
    query_Gen->SetSQL(Sql("select person from %s where trip = %ld", TripPeople(), tripId_));
    bool ok = query_Gen->Open();
    for (long row = 0; ok && row < query_Gen->GetNumRows(); ++row)
        ok = main.ExecSQL(Sql("insert into %s( person, day_stop ) values( %ld, %ld )", MealPeople(),
                              query_Gen->GetValue(row, 0).AsLong(), stopId));
    query_Gen->Close();
    return ok;
}

bool WinTripWizardStops::OnCancel(WEventData&) {
    Close();
    return true;
}

bool WinTripWizardStops::OnHelp(WEventData&) {
    if (MainWindow) MainWindow->ShowHelp(kHelpTripWizard);
    return true;
}
