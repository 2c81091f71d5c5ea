"""A paste with nothing copied and nothing selected, as after a fresh login: Ctrl+V, Shift+Insert
and a middle click in a Notes window leave the typed note as it was, and OK stores it."""
import unittest

from kvo_desktop import Desktop, has_focus, text_of, wait_for
from test_catalogue_editors import INGREDIENTS, INGREDIENTS_BUTTON, add_rice_and_salami

NOTES = "Notes for 'Rice'"
NOTES_BOX = "Enter any arbitrary information you want to save with this item:"


class EmptyClipboardTest(unittest.TestCase):
    def test_pasting_nothing_into_an_ingredients_notes_keeps_the_typed_note(self):
        with Desktop(prepare=add_rice_and_salami) as desktop:
            main = desktop.window("Kestavo")
            desktop.press(main, INGREDIENTS_BUTTON)
            ingredients = desktop.window(INGREDIENTS)
            desktop.press(ingredients, "Notes...")
            notes = desktop.window(NOTES)
            box = desktop.control(notes, "text", NOTES_BOX)
            desktop.click(box)
            wait_for("the focus in the notes", lambda: has_focus(box))
            desktop.type_text("Soak overnight")
            wait_for("the typed note", lambda: text_of(box) == "Soak overnight")
            desktop.keys("ctrl+v", "shift+Insert")
            desktop.xdotool("click", "2")   # the pointer is still over the box
            desktop.type_text(", then boil")
            wait_for("the note typed on after the pastes",
                     lambda: text_of(box) == "Soak overnight, then boil")
            desktop.press(notes, "OK")
            desktop.no_window(NOTES)
            self.assertEqual(desktop.rows("select name, notes from Ingredients order by name"),
                             [("Rice", "Soak overnight, then boil"), ("Salami", None)])
            desktop.press(ingredients, "Close")
            desktop.no_window(INGREDIENTS)
            desktop.menu("File", "Exit")
            self.assertEqual(desktop.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
