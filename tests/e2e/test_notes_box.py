"""The Notes window of an ingredient, with another program's text on the clipboard: a paste of a
megabyte into an empty note is cut to the 15000 characters of the limit at once, and the window
answers; a note with no-break spaces and line ends of every kind, OK'd untouched, stays as stored."""
import contextlib
import os
import sqlite3
import unittest

from kvo_desktop import Desktop, has_focus, text_of, wait_for
from test_catalogue_editors import INGREDIENTS, INGREDIENTS_BUTTON, add_rice_and_salami

NOTES = "Notes for 'Rice'"
NOTES_BOX = "Enter any arbitrary information you want to save with this item:"
LIMIT = 15000
FRENCH_NOTE = "Prix\u00a0: 5\u00a0\u20ac\r\n\u00ab\u00a0bio\u00a0\u00bb\nsec\u2028\u00e0 l'abri\r"


def add_rice_with_a_french_note(program_dir):
    add_rice_and_salami(program_dir)
    with contextlib.closing(sqlite3.connect(os.path.join(program_dir, "Kestavo.db"))) as db:
        db.execute("update Ingredients set notes = ? where name = 'Rice'", (FRENCH_NOTE,))
        db.commit()


def open_rice_notes(desktop):
    main = desktop.window("Kestavo")
    desktop.press(main, INGREDIENTS_BUTTON)
    ingredients = desktop.window(INGREDIENTS)
    desktop.press(ingredients, "Notes...")
    return ingredients, desktop.window(NOTES)


def close_and_exit(test, desktop, ingredients):
    desktop.press(ingredients, "Close")
    desktop.no_window(INGREDIENTS)
    desktop.menu("File", "Exit")
    test.assertEqual(desktop.wait_for_exit(), 0)


class NotesBoxTest(unittest.TestCase):
    def test_a_megabyte_pasted_into_an_empty_note_is_cut_to_the_limit(self):
        pasted = "".join(f"Zeile {i:06d}\u00a0ok\n" for i in range(1000000 // 17))
        with Desktop(prepare=add_rice_and_salami) as desktop:
            desktop.put_on_clipboard(pasted)
            ingredients, notes = open_rice_notes(desktop)
            box = desktop.control(notes, "text", NOTES_BOX)
            desktop.click(box)
            wait_for("the focus in the notes", lambda: has_focus(box))
            desktop.keys("ctrl+v")
            wait_for("the paste cut to the limit", lambda: box.queryText().characterCount == LIMIT)
            desktop.keep_screenshot("notes after a megabyte pasted")
            desktop.keys("ctrl+End")
            desktop.type_text("x")   # a full box takes no more
            desktop.press(notes, "OK")
            desktop.no_window(NOTES)
            self.assertEqual(desktop.rows("select notes from Ingredients where name = 'Rice'"), [(pasted[:LIMIT],)])
            close_and_exit(self, desktop, ingredients)

    def test_an_untouched_note_with_no_break_spaces_stays_as_stored(self):
        with Desktop(prepare=add_rice_with_a_french_note) as desktop:
            ingredients, notes = open_rice_notes(desktop)
            box = desktop.control(notes, "text", NOTES_BOX)
            wait_for("the note shown", lambda: "bio" in text_of(box))
            desktop.press(notes, "OK")
            desktop.no_window(NOTES)
            self.assertEqual(desktop.rows("select notes from Ingredients where name = 'Rice'"), [(FRENCH_NOTE,)])
            close_and_exit(self, desktop, ingredients)


if __name__ == "__main__":
    unittest.main()
