"""Numbers as another program wrote them, worked from the desktop: a trip whose id needs 64 bits
opens full in its editor and takes a change, a menu item is copied beside one whose id needs 64
bits, and an amount of 0.0005 g shows plain in the menu item's lines."""
import contextlib
import os
import sqlite3
import unittest

from kvo_desktop import Desktop, table_cells, text_of, wait_for
from test_catalogue_editors import MENU_ITEM, MENU_ITEMS, MENU_ITEMS_LIST
from test_trip_main_road import FAKE_NOW, select_row
from test_trips_faults import open_trip_editor

FAR_TRIP = 3000000000
FAR_ITEM = 5000000000


def add_far_rows(program_dir):
    """A trip and a menu item with ids beyond 32 bits, and an ordinary menu item of 0.0005 g rice."""
    with contextlib.closing(sqlite3.connect(os.path.join(program_dir, "Kestavo.db"))) as db:
        db.executescript(f"""
            insert into Trips( id, name, location, trip_date ) values ( {FAR_TRIP}, 'Far North', 'Arctic', '2024-07-04' );
            insert into TripDays( id, day_num, trip ) values ( {FAR_TRIP + 1}, 1, {FAR_TRIP} );
            insert into Ingredients( id, name, def_measure ) values ( 1, 'Rice', 10 );
            insert into Courses( id, name, feeds ) values ( {FAR_ITEM}, 'Far stew', 2 ), ( 1, 'Oat bowl', 1 );
            insert into CourseIngredients( course, ingredient, measure, amount, unit_measure )
                values ( 1, 1, 10, 0.0005, 0 );
        """)
        db.commit()


class SixtyFourBitIdTest(unittest.TestCase):
    def test_a_trip_with_a_64_bit_id_opens_full_and_takes_a_change(self):
        with Desktop(prepare=add_far_rows, fake_time=FAKE_NOW) as desktop:
            trips, editor = open_trip_editor(desktop, "Far North")
            location = desktop.control(editor, "text", "Location:")
            wait_for("the trip's location in its editor", lambda: text_of(location) == "Arctic")
            self.assertEqual(text_of(desktop.control(editor, "text", "Name:")), "Far North")
            desktop.fill(location, "Tundra")
            desktop.press(editor, "Close")
            desktop.no_window("Edit Trip")
            wait_for("the new location in the trips list", lambda: table_cells(trips)[0][:2] == ["Far North", "Tundra"])
            self.assertEqual(desktop.rows("select id, location from Trips"), [(FAR_TRIP, "Tundra")])

    def test_a_menu_item_is_copied_beside_one_with_a_64_bit_id_and_its_tiny_amount_shows_plain(self):
        with Desktop(prepare=add_far_rows) as desktop:
            desktop.menu("Edit", "Edit menu items...")
            items = desktop.window(MENU_ITEMS)
            courses = desktop.control(items, "table", MENU_ITEMS_LIST)
            select_row(desktop, courses, "Oat bowl")
            desktop.press(items, "Copy")
            wait_for("the copy in the list", lambda: len(table_cells(courses)) == 3)
            copies = desktop.rows("select id, name from Courses where id not in ( 1, ? ) order by id", (FAR_ITEM,))
            self.assertEqual(len(copies), 1)
            self.assertGreater(copies[0][0], FAR_ITEM)
            self.assertEqual(desktop.rows("select amount from CourseIngredients where course = ?", (copies[0][0],)),
                             [(0.0005,)])

            select_row(desktop, courses, "Oat bowl")
            desktop.press(items, "Edit...")
            editor = desktop.window(MENU_ITEM)
            grid = desktop.control(editor, "table", "Ingredients:")
            wait_for("the line shown plain", lambda: [row[:2] for row in table_cells(grid)] == [["Rice", "0.0005 g"]])
            desktop.keep_screenshot("menu item editor with a tiny amount")
            desktop.press(editor, "Close")
            desktop.no_window(MENU_ITEM)
            desktop.press(items, "Close")
            desktop.no_window(MENU_ITEMS)
            # What the user left alone keeps its value.
            self.assertEqual(desktop.rows("select amount, typeof( amount ) from CourseIngredients where course = 1"),
                             [(0.0005, "real")])
            self.assertEqual(desktop.rows("select name, feeds from Courses where id = 1"), [("Oat bowl", 1.0)])


if __name__ == "__main__":
    unittest.main()
