// Every report shows the number each row holds, whatever the rows before it gave: a column of an
// expression whose first row is a whole number, a zero or nothing must still show a later
// row's fraction. The catalogue below puts such a row first in every report that shows numbers.
//
// Apple snack (feeds 0: counted as 1) sorts before Bean stew (feeds 1.5); the meal Breakfast box
// serves both; Cocoa feeds nothing set. The trip Hike has two days: day 1's breakfast serves
// nothing, day 2's serves Bean stew to Ann (appetite 1) and Bo (0.75), eaters 1.75.
// Bean stew: beans 100 g (x 1.75 / 1.5 = 116.67 g) and salt 0.5 pinches of 2.5 g (rounded up to
// 1 on the shopping list); Apple snack: beans 2 g.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/report/ReportPreview.h"
#include "platform/report/WReportControl.h"
#include "tests/support/TestDataSource.h"

namespace {

const char* const Fixture[] = {
    "insert into People( id, name, appetite ) values( 1, 'Ann', 1 ), ( 2, 'Bo', 0.75 )",
    "insert into Ingredients( id, name, def_measure, unit_measure, unit_measure_name, unit_measure_size ) values"
    " ( 1, 'Beans', 10, 0, '', 1 ), ( 2, 'Salt', 10, 1, 'pinches', 2.5 ), ( 3, 'Apple', 10, 1, 'pieces', 100 ),"
    " ( 4, 'Zest', 10, 1, 'jars', 123456.789 )",
    "insert into Courses( id, name, feeds ) values( 1, 'Apple snack', 0 ), ( 2, 'Bean stew', 1.5 ), ( 3, 'Cocoa', NULL )",
    "insert into CourseIngredients( course, ingredient, measure, amount, unit_measure ) values"
    " ( 1, 1, 10, 2, 0 ), ( 2, 1, 10, 100, 0 ), ( 2, 2, 10, 0.5, 1 )",
    "insert into Meals( id, name ) values( 1, 'Breakfast box' )",
    "insert into MealCourses( meal, course ) values( 1, 1 ), ( 1, 2 )",
    "insert into Trips( id, name, location, trip_date ) values( 1, 'Hike', 'Hills', '2024-07-04' )",
    "insert into TripDays( id, trip, day_num ) values( 1, 1, 1 ), ( 2, 1, 2 )",
    "insert into DayFoodStops( id, trip_day, food_stop ) values( 1, 1, 1 ), ( 2, 2, 1 )",
    "insert into DayCourses( day_stop, course ) values( 2, 2 )",
    "insert into MealPeople( person, day_stop ) values( 1, 1 ), ( 2, 1 ), ( 1, 2 ), ( 2, 2 )",
    "insert into TripPeople( person, trip ) values( 1, 1 ), ( 2, 1 )",
};

struct ReportCase {
    std::string name;
    std::string file;
    int trip;
    int veryDetailed;
    std::vector<std::string> shown;   // lines of the report, blanks squeezed
};

std::ostream& operator<<(std::ostream& out, const ReportCase& c) { return out << c.name; }

// The summary trip plan shows no number of a row. A report's text puts each cell on a line of its own: "a|b" is a cell and the one after it.
const ReportCase Cases[] = {
    {"MenuItems", "report_courses.rpt", -1, 0,
     {"Apple snack: feeds 1", "Bean stew: feeds 1.5", "Salt|0.5|pinches (2.5 g each)"}},
    {"MenuItemsOfTheTrip", "report_courses.rpt", 1, 0, {"Bean stew: feeds 1.5"}},
    {"Meals", "report_meals.rpt", -1, 0, {"Apple snack|1", "Bean stew|1.5"}},
    {"Ingredients", "report_ingredients.rpt", -1, 0, {"Salt|g (grams)|pinches of 2.5 g", "Zest|g (grams)|jars of 123456.79 g"}},
    {"TripPlanDetailed", "report_trip_plan_detailed.rpt", 1, 0, {"Bean stew (feeds 1.5)", "Beans|116.67|g"}},
    {"TripPlanVeryDetailed", "report_trip_plan_detailed.rpt", 1, 1, {"Bean stew (feeds 1.5)", "Beans|116.67|g"}},
    {"ShoppingList", "report_shopping_list.rpt", 1, 0, {"Beans|116.67|g", "Salt|1|pinches"}},
};

std::vector<std::string> SqueezedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, squeezed;
        while (words >> word) squeezed += (squeezed.empty() ? "" : " ") + word;
        if (!squeezed.empty()) lines.push_back(squeezed);
    }
    return lines;
}

class ReportNumbersTest : public KestavoDatabaseTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportNumbersTest, ShowsEachRowsFractionAfterAWholeNumberZeroOrNothing) {
    for (const char* statement : Fixture) ASSERT_TRUE(Exec(statement)) << statement;
    const ReportCase& c = GetParam();
    WReportControl control("WinStart::transaction_KVO");
    control.SetReportFileName(std::string(KVO_REPORTS_DIR) + "/" + c.file);
    const std::vector<std::string> parameters = {
        "Trip id; " + std::to_string(c.trip) + "; TRUE", "version; 3.02; TRUE", "unit_type; 0; TRUE",
        "ingredient_units; 1; TRUE", "trip_very_detailed; " + std::to_string(c.veryDetailed) + "; TRUE"};
    for (std::size_t i = 0; i < parameters.size(); ++i) control.SetParameterField(static_cast<int>(i), parameters[i]);
    ASSERT_EQ(control.PrintReport(), 0) << control.GetLastErrorString();
    ASSERT_FALSE(control.Previews().empty());
    const std::vector<std::string> lines = SqueezedLines(control.Previews().back()->Document().PlainText());
    std::string all = "|";
    for (const std::string& line : lines) all += line + "|";
    for (const std::string& expected : c.shown)
        EXPECT_NE(all.find("|" + expected + "|"), std::string::npos) << expected << "\n" << all;
}

INSTANTIATE_TEST_SUITE_P(EveryReport, ReportNumbersTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
