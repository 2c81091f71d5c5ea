/*
 * The main window. The constructor creates the child dialogs and publishes itself in MainWindow.
 * SetupMainWindow builds the transaction and queries, binds the trips grid to query_Trips,
 * disables the database commands and posts a user event. Trip commands from the menu, the popup
 * and the buttons funnel into AddTrip, EditSelectedTrip and DeleteTrip, each ending with
 * RefreshTrips to reload the grid and reselect a row. DestroyDataObjects runs from the destroy
 * handler and again from the destructor; it resets each pointer it frees, so the second run finds
 * nulls and does nothing.
 */
#include "shell/WinStart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "catalogue/WinIngredients.h"
#include "exchange/WinClearDB.h"
#include "catalogue/WinConvert.h"
#include "catalogue/WinMeals.h"
#include "catalogue/WinMealCourses.h"
#include "exchange/WinExportTables.h"
#include "catalogue/WinPeople.h"
#include "exchange/WinDownloadFile.h"
#include "exchange/WinUpload.h"
#include "trips/WinEditTrip.h"
#include "platform/forms/UserNumber.h"
#include "shell/CascadeDelete.h"
#include "shell/FormatText.h"
#include "shell/TableSchema.h"
#include "shell/WinAbout.h"
#include "shell/WinFirstHelp.h"
#include "shell/WinOptions.h"
#include "trips/WinTripWizardDetails.h"
#include "trips/WinTripWizardDone.h"
#include "trips/WinTripWizardStops.h"
#include "trips/WinTripWizardTravellers.h"

// These globals are set by the constructor and CreateDataObjects. The destructor clears MainWindow
// and TheOptions only while they still point at this window.
WinStart* MainWindow = nullptr;
WinStart* AppMainForm = nullptr;
StartupOptions* TheOptions = nullptr;
// This points at the versionText member, so it is valid only while the window lives.
const std::string* VersionText = nullptr;
const char* const SupportAddress = "support@kestavo.com";
const char* const MakerWebSite = "https://www.kestavo.com/";

namespace {

std::string MakeVersionText() {
    char text[16];
    // With the two numbers shown, this gives "3.02": %02d pads the second number to two digits.
    std::snprintf(text, sizeof text, "%d.%02d", 3, 2);
    return text;
}

// These are column positions in query_Trips' select list: the trip name is first (0), and id is
// fourth (3), after location and trip date.
constexpr int TripIdColumn = 3;
constexpr int TripNameColumn = 0;

// The commands that touch the database wait for the start-up; Exit, Help topics and Web site
// work at once.
constexpr int DatabaseCommands[] = {1001, 1002, 1003, 1005, 1006, 1008, 1009, 1010, 1012, 1013,
                                    1017, 1018, 1019, 1020, 1022, 1023, 1024, 1025, 1028, 1032,
                                    10000, 10001, 10002, 10003};

}  // namespace

// Each child dialog is created once here and owned by the window through unique_ptr.
WinStart::WinStart()
    : versionText(MakeVersionText()),
      winIngredients(std::make_unique<WinIngredients>()),
      winPeople(std::make_unique<WinPeople>()),
      winEditTrip(std::make_unique<WinEditTrip>()),
      winConvert(std::make_unique<WinConvert>()),
      winMealCourses(std::make_unique<WinMealCourses>()),
      winDownloadFile(std::make_unique<WinDownloadFile>()),
      winUpload(std::make_unique<WinUpload>()),
      winClearDB(std::make_unique<WinClearDB>()),
      winOptions(std::make_unique<WinOptions>()),
      winAbout(std::make_unique<WinAbout>()),
      winFirstHelp(std::make_unique<WinFirstHelp>()) {
    MainWindow = this;
    VersionText = &versionText;
    // Registered after the generated destroy handler, so it runs first: the grid lets go of
    // its query before the controls go, and the connection ends with the window.
    SetEventHandler(DestroyEvent, this, &WinStart::OnDestroy, &destroyTable_);
}

WinStart::~WinStart() {
    // Both searches are waited for, so neither is still running while the rest of the window is
    // torn down.
    zeroCharacterSearch.Wait();
    numberTextSearch.Wait();
    // DestroyDataObjects may already have run from OnDestroy. Calling it again is harmless because
    // each step checks its pointer first.
    RemoveEventHandlers(&destroyTable_);
    DestroyDataObjects();
    if (MainWindow == this) MainWindow = nullptr;
    if (TheOptions == &options) TheOptions = nullptr;
}

void WinStart::CreateDataObjects() {
    CreateReportControl();
    // The transaction is created first because each query below takes its pointer.
    transaction_KVO = std::make_unique<WTransaction>();
    transaction_KVO->SetDataSource("Kestavo", "Kestavo", "TarveMolink");
    WTransaction::Register("WinStart::transaction_KVO", transaction_KVO.get());
    query_Trips = std::make_unique<WQuery>(transaction_KVO.get());
    query_GenQuery = std::make_unique<WQuery>(transaction_KVO.get());
    query_Gen2 = std::make_unique<WQuery>(transaction_KVO.get());
    query_GenQueryNoError = std::make_unique<WQuery>(transaction_KVO.get());
    // Only this query has file-failure reporting turned off; ApplyCookingMeasures runs its update
    // through it.
    query_GenQueryNoError->SetReportsFileFailures(false);
    query_Trips->SetSQL(
        "SELECT  Trips.name Name, Trips.location Location, DATEFORMAT( Trips.trip_date, "
        "'Mmm. dd, YYYY' ) \"Trip date\", id\nFROM Kestavo.Trips Trips\nORDER BY Trips.name\n");
    TheOptions = &options;
}

void WinStart::DestroyDataObjects() {
    ReleaseReportControl();
    // The grid lets go of query_Trips before the queries are closed and destroyed, so it never
    // holds a pointer to a freed query.
    if (grid_Trips) grid_Trips->SetDataSource(nullptr);
    for (auto* query : {&query_Trips, &query_GenQuery, &query_Gen2, &query_GenQueryNoError}) {
        if (*query) (*query)->Close();
        // Resetting each pointer after closing it is what lets a second call skip the work.
        query->reset();
    }
    if (transaction_KVO) {
        // The connection is disconnected before its registration is removed and the object is
        // freed.
        transaction_KVO->Disconnect();
        WTransaction::Unregister("WinStart::transaction_KVO");
        transaction_KVO.reset();
    }
}

bool WinStart::OnDestroy(WEventData&) {
    DestroyDataObjects();
    return false;
}

// The hand-written part of the window's set-up, after the generated controls and menus.
void WinStart::SetupMainWindow() {
    pictbttn_Ingredients->SetPicture(":/pictures/ingredients.png");
    pictbttn_MenuItems->SetPicture(":/pictures/menuitems.png");
    pictbttn_Meals->SetPicture(":/pictures/meals.png");
    pictbttn_People->SetPicture(":/pictures/people.png");
    pictbttn_TripWizard->SetPicture(":/pictures/tripwizard.png");
    label_1->SetBold(true);
    SetIcon(":/pictures/kestavo.png");
    grid_Trips->SetReadOnly(true);
    // The data objects must exist before the grid is bound, or query_Trips would still be null.
    CreateDataObjects();
    grid_Trips->SetDataSource(query_Trips.get());
    // Nothing may touch the database before the start-up has connected it.
    SetCommandsEnabled(false);
    starting_ = true;
    // Posting the event lets set-up return before the next start-up step runs, while the database
    // commands stay disabled.
    PostUserEvent(0);
}

void WinStart::SetCommandsEnabled(bool enabled) {
    for (int command : DatabaseCommands) {
        // FindItem gives null for a command that is not in that menu, and such a command is
        // skipped.
        if (WMenuItem* item = menu_1->FindItem(command)) item->SetItemEnabled(enabled);
        if (WMenuItem* item = popup_Trips->FindItem(command)) item->SetItemEnabled(enabled);
    }
    const std::initializer_list<WWindow*> buttons = {pictbttn_Ingredients, pictbttn_MenuItems, pictbttn_Meals,
                                                     pictbttn_People,      pictbttn_TripWizard, cb_Edit,
                                                     cb_Add,               cb_Delete,           cb_Report};
    for (WWindow* button : buttons) button->SetEnabled(enabled);
}

void WinStart::RefreshTrips(long tripId) {
    query_Trips->Close();
    query_Trips->Open();
    grid_Trips->Refresh();
    // An id of -1 means there is no trip to keep, so the first row is selected if the grid has
    // any. An id not found leaves the selection as the grid sets it.
    if (tripId != -1) {
        const long row = FindRowById(grid_Trips, TripIdColumn, tripId);
        if (row != -1) SelectRow(grid_Trips, row);
    } else if (grid_Trips->GetNumRows() > 0) {
        SelectRow(grid_Trips, 0);
    }
    grid_Trips->Show();
    PostGridRelayout(grid_Trips);
}

void WinStart::DeleteTrip() {
    const long row = GetSelectedRow(grid_Trips, "trip");
    if (row == -1) return;
    char text[1024];
    // For a trip named Alps this reads "Are you sure you want to delete the 'Alps' trip?…".
    // snprintf cuts anything past 1024 bytes.
    std::snprintf(text, sizeof text,
                  "Are you sure you want to delete the '%s' %s?\r\nThis will delete all the %ss "
                  "and related records as well\r\n(but not any food, such as meals or menu items).",
                  grid_Trips->GetCellText(row, TripNameColumn).c_str(), "trip", "trip stop");
    if (MessageBox(this, "Remove Trip?", text, WMessageIcon::Question,
                   WMessageButtons::OKCancel) != WMessageAnswer::OK)
        return;
    // The id is read back from the grid's id column as text; strtol gives 0 for text that is not a
    // number.
    const long id = std::strtol(grid_Trips->GetCellText(row, TripIdColumn).c_str(), nullptr, 10);
    CascadeDelete(FindTableSchema("Trips"), 0, id, transaction_KVO.get(), true, false);
    RefreshTrips(-1);
}

void WinStart::AddTrip() {
    // The wizard steps run in order. -1 from the details step means no trip was made. If a later
    // step is not completed, the new trip is cascade-deleted so no half-made trip remains.
    // RefreshTrips still gets the id; a deleted trip is not found, and nothing is reselected.
    const long tripId = WinTripWizardDetails::Show(this);
    if (tripId == -1) return;
    bool completed = WinTripWizardTravellers::Show(this, tripId, true);
    if (completed) completed = WinTripWizardStops::Show(this, tripId);
    if (completed)
        WinTripWizardDone::Show(this);
    else
        CascadeDelete(FindTableSchema("Trips"), 0, tripId, transaction_KVO.get(), true, false);
    RefreshTrips(tripId);
}

bool WinStart::ApplyCookingMeasures() {
    // Columns are indexed by choice: choice 0 sets metric 1 and imperial 1, choice 1 sets metric 1
    // and imperial 0, choice 2 sets metric 0 and imperial 1. Any value outside 0 to 2 is treated
    // as 0, so the arrays are never read out of range.
    static constexpr int Metric[] = {1, 1, 0};
    static constexpr int Imperial[] = {1, 0, 1};
    const int choice = options.cookingMeasure >= 0 && options.cookingMeasure <= 2
                           ? options.cookingMeasure
                           : 0;
    char statement[128];
    std::snprintf(statement, sizeof statement,
                  "update Measures set metric = %d, imperial = %d where cooking_measure = 1",
                  Metric[choice], Imperial[choice]);
    // The user asked for no change here: a file that cannot be written is told of by the first
    // change that is.
    return query_GenQueryNoError && query_GenQueryNoError->Execute(statement);
}

namespace {

// A factor another program stored as text means what the editors would read in it: the look
// beside the start-up stores it as that number only after the converter has taken its own.
double FactorOf(const WDataValue& factor) {
    // Text that ParseUserNumber cannot read gives a factor of 0.
    return factor.IsText() ? ParseUserNumber(factor.AsText()).value_or(0.0) : factor.AsDouble();
}

}  // namespace

void WinStart::LoadConversions() {
    // Each unit is added under its measure id with a label "name (type: description)". Measures of
    // type id 3 are left out.
    query_GenQuery->SetSQL(
        "select Measures.id, Measures.name, description, MeasureTypes.id, MeasureTypes.name  from Measures == "
        "MeasureTypes where MeasureTypes.id != 3 order by Measures.id");
    if (query_GenQuery->Open()) {
        for (long row = 0; row < query_GenQuery->GetNumRows(); ++row)
            winConvert->AddUnit(query_GenQuery->GetValue(row, 0).AsLong(),
                                FormatText("%s (%s: %s)", query_GenQuery->GetValue(row, 1).AsText().c_str(),
                                           query_GenQuery->GetValue(row, 4).AsText().c_str(),
                                           query_GenQuery->GetValue(row, 2).AsText().c_str()));
    }
    // The query is closed after each pass, even when the open failed, before its SQL is replaced.
    query_GenQuery->Close();
    // Rows converting a measure to itself are skipped.
    query_GenQuery->SetSQL("select measure_from, measure_to, factor from MeasureConversions where measure_from != "
                           "measure_to");
    if (query_GenQuery->Open()) {
        for (long row = 0; row < query_GenQuery->GetNumRows(); ++row)
            winConvert->AddConversion(query_GenQuery->GetValue(row, 0).AsLong(),
                                      query_GenQuery->GetValue(row, 1).AsLong(),
                                      FactorOf(query_GenQuery->GetValue(row, 2)));
    }
    query_GenQuery->Close();
}

bool WinStart::OnMenuSaveDatabase(WEventData&) {
    SaveDatabaseCopy(std::nullopt, std::nullopt);
    return false;
}

bool WinStart::OnMenuRestoreDatabase(WEventData&) {
    RestoreDatabase(std::nullopt, true);
    return false;
}

bool WinStart::OnMenuRestoreBackup(WEventData&) {
    // The restore runs only when the user actually chose a file.
    if (const std::optional<std::string> file = ChooseStartupCopy()) RestoreDatabase(*file, true);
    return false;
}

bool WinStart::OnMenuExit(WEventData&) {
    Close();
    return false;
}

bool WinStart::OnMenuAddTrip(WEventData&) {
    AddTrip();
    return false;
}

bool WinStart::OnPopupAddTrip(WEventData&) {
    AddTrip();
    return false;
}

bool WinStart::OnAddButton(WEventData&) {
    AddTrip();
    return false;
}

bool WinStart::OnTripWizardButton(WEventData&) {
    AddTrip();
    return false;
}

bool WinStart::OnMenuMenuItems(WEventData&) {
    winMealCourses->Open(this, false);
    return false;
}

bool WinStart::OnMenuItemsButton(WEventData&) {
    winMealCourses->Open(this, false);
    return false;
}

bool WinStart::OnMenuDeleteTrip(WEventData&) {
    DeleteTrip();
    return false;
}

bool WinStart::OnPopupDeleteTrip(WEventData&) {
    DeleteTrip();
    return false;
}

bool WinStart::OnDeleteButton(WEventData&) {
    DeleteTrip();
    return false;
}

bool WinStart::OnMenuIngredients(WEventData&) {
    winIngredients->Open(this);
    return false;
}

bool WinStart::OnIngredientsButton(WEventData&) {
    winIngredients->Open(this);
    return false;
}

void WinStart::EditSelectedTrip() {
    const long row = GetSelectedRow(grid_Trips, "trip");
    if (row == -1) return;
    const long tripId = std::strtol(grid_Trips->GetCellText(row, TripIdColumn).c_str(), nullptr, 10);
    winEditTrip->Edit(this, tripId);
    RefreshTrips(tripId);
}

bool WinStart::OnEditButton(WEventData&) {
    EditSelectedTrip();
    return false;
}

bool WinStart::OnMenuEditTrip(WEventData&) {
    EditSelectedTrip();
    return false;
}

bool WinStart::OnPopupEditTrip(WEventData&) {
    EditSelectedTrip();
    return false;
}

bool WinStart::OnTripsDoubleClick(WEventData& event) {
    // Only a double click that lands on a row opens the editor.
    if (event.row != kNoRow) EditSelectedTrip();
    return false;
}

bool WinStart::OnMenuPeople(WEventData&) {
    winPeople->Open(this);
    return false;
}

bool WinStart::OnPeopleButton(WEventData&) {
    winPeople->Open(this);
    return false;
}

bool WinStart::OnMenuHelpTopics(WEventData&) {
    ShowHelp(100);
    return false;
}

bool WinStart::OnMenuConvert(WEventData&) {
    winConvert->Show(this);
    return false;
}

bool WinStart::OnMenuDownloadUpdate(WEventData&) {
    DownloadFoodUpdate();
    return false;
}

bool WinStart::OnMenuUpload(WEventData&) {
    winUpload->Open(this);
    return false;
}

bool WinStart::OnMenuClearDatabase(WEventData&) {
    // The trip list is reloaded only when the clear dialog reports true.
    if (winClearDB->Run(this)) RefreshTrips(-1);
    return false;
}

bool WinStart::OnMenuOptions(WEventData&) {
    // Cooking measures are reapplied to the Measures table only when the options dialog reports
    // true.
    if (winOptions->Run(this)) ApplyCookingMeasures();
    return false;
}

bool WinStart::OnMenuQuickHelp(WEventData&) {
    // startupHelp is set in options, which StartupOptions::Save writes to the options file.
    options.startupHelp = true;
    winFirstHelp->Show(this);
    return false;
}

bool WinStart::OnMenuAbout(WEventData&) {
    winAbout->Open(this);
    return false;
}

bool WinStart::OnMenuMeals(WEventData&) {
    WinMeals::Open(this);
    return false;
}

bool WinStart::OnMealsButton(WEventData&) {
    WinMeals::Open(this);
    return false;
}

bool WinStart::OnHelp(WEventData&) {
    ShowHelp(100);
    // Like the other OnHelp handlers, this one answers true, while the command handlers here
    // answer false.
    return true;
}

bool WinStart::OpenWebSite(WEventData&) {
    LaunchRegisteredProgram(".html", MakerWebSite, true, false);
    return false;
}

bool WinStart::OnTripsLeftButtonUp(WEventData&) {
    PostGridRelayout(grid_Trips);
    return false;
}

bool WinStart::OnTripsRightButtonUp(WEventData& event) {
    // A right click first selects the row under the pointer, so GetSelectedRow then reads that
    // row.
    SelectRowAtPoint(grid_Trips, event);
    return false;
}

bool WinStart::OnTripsUserEvent(WEventData&) {
    UpdateGridScrollBar(grid_Trips);
    return false;
}
