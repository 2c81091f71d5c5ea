/*
 * Adds a stop to a trip. Open clears result_, records the trip and the day to preselect, and shows
 * the form modally. LoadLists fills the day and food stop combo boxes. OK writes the stop and its
 * guest rows inside one unit and keeps the new id in result_, which Open then answers. Only OnOK
 * sets result_, so Cancel and the close box leave -1.
 */
#include "trips/WinNewTripStop.h"

#include "shell/WinStart.h"
#include "trips/TripWizardTables.h"

using namespace TripWizardTables;

namespace {
constexpr int kHelpNewTripStop = 125;
}  // namespace

long WinNewTripStop::Open(WWindow* parent, long tripId, long tripDayId) {
    result_ = -1;
    tripId_ = tripId;
    preselectedDayId_ = tripDayId;
    OpenModal(parent);
    return result_;
}

void WinNewTripStop::LoadLists() {
    query_Trip->SetParameter(1, WDataValue(tripId_));
    binding_Trip->Load();
    LoadDays();
    LoadFoodStops();
    // A stop never lacks a valid day: without one there is nothing to add.
    cb_OK->SetEnabled(combo_Day->GetCount() > 0 && combo_FoodStop->GetCount() > 0);
}

void WinNewTripStop::LoadDays() {
    // Days come in day_num order, and each entry keeps the day's row id as its item data, which
    // OnOK passes to AddStop as the trip_day.
    query_Gen->SetSQL(Sql("select id, day_num from %s where trip = %ld order by day_num", TripDays(), tripId_));
    query_Gen->Open();
    int preselected = -1;
    for (long row = 0; row < query_Gen->GetNumRows(); ++row) {
        const long long dayId = query_Gen->GetValue(row, 0).AsLong();
        const int entry = combo_Day->AddItem(query_Gen->GetValue(row, 1).AsText(), dayId);
        if (dayId == preselectedDayId_) preselected = entry;
    }
    query_Gen->Close();
    // A day that is not one of this trip's leaves the first day current.
    if (preselected < 0 && combo_Day->GetCount() > 0) preselected = 0;
    combo_Day->SetSelected(preselected);
}

void WinNewTripStop::LoadFoodStops() {
    query_Gen->SetSQL(Sql("select id, name from %s order by seq", FoodStops()));
    query_Gen->Open();
    for (long row = 0; row < query_Gen->GetNumRows(); ++row)
        combo_FoodStop->AddItem(query_Gen->GetValue(row, 1).AsText(), query_Gen->GetValue(row, 0).AsLong());
    query_Gen->Close();
    // -1 leaves no entry current when there is no food stop to list.
    combo_FoodStop->SetSelected(combo_FoodStop->GetCount() > 0 ? 0 : -1);
}

bool WinNewTripStop::OnOK(WEventData&) {
    const int day = combo_Day->GetSelected();
    const int foodStop = combo_FoodStop->GetSelected();
    // Without a current day or food stop nothing is written and the form stays open.
    if (day < 0 || foodStop < 0) return true;
    result_ = AddStop(combo_Day->GetItemData(day),
                      combo_FoodStop->GetItemData(foodStop));
    if (result_ != -1) MainWindow->TouchModified(Trips(), tripId_);
    PostClose();
    return true;
}

long WinNewTripStop::AddStop(long tripDayId, long foodStopId) {
    WinStart& main = *MainWindow;
    long stopId = -1;
    const bool added = main.RunAsOneUnit("new_trip_stop", [&] {
        const long next = main.NextId(DayFoodStops());
        // An id below 1 is no usable id: the unit answers false and AddStop gives -1.
        if (next < 1) return false;
        stopId = next;
        return main.ExecSQL(Sql("insert into %s( id, trip_day, food_stop ) values( %ld, %ld, %ld )", DayFoodStops(),
                                stopId, tripDayId, foodStopId)) &&
               AddGuests(stopId);
    });
    // stopId may already hold an id from inside a unit that failed, so the unit's outcome decides
    // what is answered.
    return added ? stopId : -1;
}

bool WinNewTripStop::AddGuests(long stopId) {
    query_Gen->SetSQL(Sql("select person from %s where trip = %ld", TripPeople(), tripId_));
    // A failed read of the travellers skips every insert and makes the unit answer false.
    bool ok = query_Gen->Open();
    for (long row = 0; ok && row < query_Gen->GetNumRows(); ++row)
        ok = MainWindow->ExecSQL(Sql("insert into %s( person, day_stop ) values( %ld, %ld )", MealPeople(),
                                     query_Gen->GetValue(row, 0).AsLong(), stopId));
    query_Gen->Close();
    return ok;
}

bool WinNewTripStop::OnCancel(WEventData&) {
    PostClose();
    return true;
}

bool WinNewTripStop::OnHelp(WEventData&) {
    MainWindow->ShowHelp(kHelpNewTripStop);
    return true;
}
