/*
 * Edits which of a trip's travellers eat at one stop. Edit clears saved_, stores the stop id and
 * opens the form modally. LoadLists loads the stop's row to learn its trip, then fills both lists
 * from that trip's travellers and the stop's stored guests. OK replaces the stop's guest rows
 * inside one unit. saved_ is set only by OnOK, so Edit answers true only after OK with a write
 * that went through.
 */
#include "trips/WinMealGuests.h"

#include "shell/WinStart.h"
#include "trips/TripWizardTables.h"

using namespace TripWizardTables;

namespace {
constexpr int kHelpMealGuests = 133;
}  // namespace

bool WinMealGuests::Edit(WWindow* parent, long stopId) {
    saved_ = false;
    stopId_ = stopId;
    OpenModal(parent);
    return saved_;
}

void WinMealGuests::LoadLists() {
    query_MealGuests->SetParameter(1, WDataValue(stopId_));
    binding_MealGuests->Load();
    // The trip id comes from the stop's own row and is needed before AddTravellers, which lists
    // that trip's travellers.
    tripId_ = query_MealGuests->GetValue(0, "TripID").AsLong();

    selData_.Init(false);
    AddTravellers();
    selLists_.Fill(lb_MealGuests, lb_Travellers, selData_, TableNouns[17], this, nullptr);
    selLists_.BindControls(lb_MealGuests, lb_Travellers, cb_Add, cb_Remove, cb_ClearAll);
}

// Every traveller of the trip is a candidate; the stop's guests are the chosen ones.
void WinMealGuests::AddTravellers() {
    query_Gen->SetSQL(Sql("select People.name, People.id from TripPeople == People where TripPeople.trip = %ld", tripId_));
    query_Gen->Open();
    const bool anyTraveller = query_Gen->GetNumRows() > 0;
    for (long row = 0; row < query_Gen->GetNumRows(); ++row)
        selData_.AddItem(query_Gen->GetValue(row, 0).AsText(), query_Gen->GetValue(row, 1).AsLong(),
                         0, false);
    query_Gen->Close();
    // With no traveller there is nothing to mark as chosen, so the stop's stored guests are not
    // read.
    if (!anyTraveller) return;

    query_Gen->SetSQL(Sql("select person from MealPeople where day_stop = %ld", stopId_));
    query_Gen->Open();
    for (long row = 0; row < query_Gen->GetNumRows(); ++row)
        selData_.AddSelected(query_Gen->GetValue(row, 0).AsLong(), 0);
    query_Gen->Close();
}

bool WinMealGuests::OnOK(WEventData&) {
    saved_ = SaveGuests();
    // The trip is stamped as modified only when every guest row was written.
    if (saved_) MainWindow->TouchModified(Trips(), tripId_);
    PostClose();
    return true;
}

// The old guests go only when every new one is in.
bool WinMealGuests::SaveGuests() {
    WinStart& main = *MainWindow;
    return main.RunAsOneUnit("meal_guests", [&] {
        bool ok = main.ExecSQL(Sql("delete from %s where day_stop = %ld", MealPeople(), stopId_));
        // The loop stops at the first statement that fails, and the lambda then answers false for
        // the whole unit.
        for (int i = 0; ok && i < selLists_.SelectedCount(); ++i)
            ok = main.ExecSQL(Sql("insert into %s( day_stop, person ) values( %ld, %ld )", MealPeople(), stopId_,
                                  selLists_.SelectedId(i)));
        return ok;
    });
}

bool WinMealGuests::OnCancel(WEventData&) {
    PostClose();
    return true;
}

bool WinMealGuests::OnHelp(WEventData&) {
    MainWindow->ShowHelp(kHelpMealGuests);
    return true;
}
