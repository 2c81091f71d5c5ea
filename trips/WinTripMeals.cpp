/*
 * Lists the stops of one trip, or of one day of it when tripDayId_ is not -1, in a grid filled by
 * query_TripMeals, and runs the edit, add, delete and notes commands on the current row. Open
 * stores the trip and day ids before the modal run, since LoadTrip, Refresh and every command read
 * them. Each command finds its stop through SelectedStop, which reads the id from the grid's
 * stop-id column. After a change it calls Refresh with that id, so the same stop stays current.
 */
#include "trips/WinTripMeals.h"

#include <cstdlib>
#include <string>

#include "shell/CascadeDelete.h"
#include "shell/WinStart.h"
#include "trips/TripWizardTables.h"

using namespace TripWizardTables;

namespace {

constexpr int kHelpTripStops = 121;
// Columns of the grid that the commands read.
constexpr int kFoodStopColumn = 1;
// Must match the grid's column order, since SelectedStop and Refresh both read stop ids from this
// column.
constexpr int kStopIdColumn = 4;

const char* StopNoun() { return TableNouns[13]; }

}  // namespace

void WinTripMeals::Open(WWindow* parent, long tripId, long tripDayId) {
    tripId_ = tripId;
    tripDayId_ = tripDayId;
    OpenModal(parent);
}

void WinTripMeals::LoadTrip() {
    pictb_1->SetPicture(":/pictures/meals.png");
    // Binds the trip id as parameter 1 before the binding loads, so the form shows this trip's
    // row.
    query_Trip->SetParameter(1, WDataValue(tripId_));
    binding_Trip->Load();
    Refresh(-1);
    // Only a one-day list names its day in the caption.
    if (tripDayId_ != -1) ShowDayInCaption();
}

void WinTripMeals::ShowDayInCaption() {
    query_Gen->SetSQL(Sql("select day_num from %s where id = %ld", TripDays(), tripDayId_));
    query_Gen->Open();
    const long day = query_Gen->GetValue(0, "day_num").AsLong();
    // Appends to the caption already there, so a caption "X" becomes "X for day 3" when day_num is
    // 3.
    SetText(Sql("%s for day %ld", GetText().c_str(), day));
    query_Gen->Close();
}

void WinTripMeals::Refresh(long stopId) {
    // Empty for the whole trip; for day 12 it adds " and TripDayID = 12 " to the where clause.
    const std::string dayFilter = tripDayId_ == -1 ? std::string() : Sql(" and TripDayID = %ld ", tripDayId_);
    query_TripMeals->SetSQL(
        Sql("select  * from TripMeals where TripID = %ld %s order by day_num, seq, Travelers ", tripId_, dayFilter.c_str()));
    // Closing first makes Open run the new SQL even when the query was already open.
    query_TripMeals->Close();
    query_TripMeals->Open();
    grid_TripMeals->Refresh();
    if (stopId != -1) {
        // If the stop is no longer listed, FindRowById answers -1 and no row is made current.
        const long row = MainWindow->FindRowById(grid_TripMeals, kStopIdColumn, stopId);
        if (row != -1) MainWindow->SelectRow(grid_TripMeals, row);
    } else if (grid_TripMeals->GetNumRows() > 0) {
        MainWindow->SelectRow(grid_TripMeals, 0);
    }
}

long WinTripMeals::SelectedStop(long* row) {
    const long current = MainWindow->GetSelectedRow(grid_TripMeals, StopNoun());
    // The row is written even when it is -1, so a caller can always read it.
    if (row) *row = current;
    if (current == -1) return -1;
    // Base-10 parse of the cell text; a cell without a number reads as 0.
    return std::strtol(grid_TripMeals->GetCellText(current, kStopIdColumn).c_str(), nullptr, 10);
}

void WinTripMeals::EditStop() {
    const long stopId = SelectedStop();
    if (stopId == -1) return;
    editDayMeal_.Edit(this, stopId);
    Refresh(stopId);
}

// The new stop opens in the stop editor at once, as the new-stop form tells the user: its food
// is chosen there.
void WinTripMeals::AddStop() {
    const long stopId = newTripStop_.Open(this, tripId_, tripDayId_);
    if (stopId == -1) return;
    // The first Refresh puts the new row in the grid and makes it current. The second shows
    // whatever the editor changed.
    Refresh(stopId);
    editDayMeal_.Edit(this, stopId);
    Refresh(stopId);
}

void WinTripMeals::DeleteStop() {
    long row = -1;
    const long stopId = SelectedStop(&row);
    if (stopId == -1) return;
    // The food stop's name from column 1 goes into the question.
    const std::string foodStop = grid_TripMeals->GetCellText(row, kFoodStopColumn);
    if (MessageBox(this, "Remove Trip Meal?",
                   Sql("Are you sure you want to remove a %s %s from the trip?", foodStop.c_str(), StopNoun()),
                   WMessageIcon::Question, WMessageButtons::OKCancel) != WMessageAnswer::OK)
        return;
    WinStart& main = *MainWindow;
    // The stop's meals, menu items and guests go with it, all or none.
    const bool deleted =
        CascadeDelete(main.FindTableSchema(DayFoodStops()), 0, stopId, main.GetTransaction(), true, false);
    // Runs whether or not the delete went through, making the first row current. Only a successful
    // delete marks the trip as changed.
    Refresh(-1);
    if (deleted) main.TouchModified(Trips(), tripId_);
}

void WinTripMeals::EditNotes() {
    const long stopId = SelectedStop();
    if (stopId == -1) return;
    notes_.Edit(this, DayFoodStops(), stopId, StopNoun(), false, false);
}

bool WinTripMeals::OnGridLeftButtonUp(WEventData&) {
    // Returning false lets the grid's own handling go on after the relayout is posted.
    MainWindow->PostGridRelayout(grid_TripMeals);
    return false;
}

// Left unhandled, so that the pop-up menu opens on the row under the pointer.
bool WinTripMeals::OnGridRightButtonUp(WEventData& event) {
    MainWindow->SelectRowAtPoint(grid_TripMeals, event);
    return false;
}

bool WinTripMeals::OnGridUserEvent(WEventData&) {
    MainWindow->UpdateGridScrollBar(grid_TripMeals);
    return false;
}

bool WinTripMeals::OnClose(WEventData&) {
    // Posts the close instead of closing at once, then reports the event as handled.
    PostClose();
    return true;
}

bool WinTripMeals::OnEdit(WEventData&) {
    EditStop();
    return true;
}

bool WinTripMeals::OnAdd(WEventData&) {
    AddStop();
    return true;
}

bool WinTripMeals::OnDelete(WEventData&) {
    DeleteStop();
    return true;
}

bool WinTripMeals::OnNotes(WEventData&) {
    EditNotes();
    return true;
}

bool WinTripMeals::OnHelp(WEventData&) {
    MainWindow->ShowHelp(kHelpTripStops);
    return true;
}
