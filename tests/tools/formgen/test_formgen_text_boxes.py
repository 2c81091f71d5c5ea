"""tools/formgen/formgen.py on a template of one box: Qt's own multi-line boxes, on which a paste
of nothing ends the program, are refused wherever they stand; the platform's is a text box."""
import os
import subprocess
import tempfile
import unittest

FORMGEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "formgen", "formgen.py")

TEMPLATE = """<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>ID_TestBox</class>
 <widget class="QDialog" name="ID_TestBox">
  <layout class="QVBoxLayout" name="layout">
   <item>
    <widget class="{qt_class}" name="textb_Notes">{item_id}</widget>
   </item>
  </layout>
 </widget>
</ui>
"""
ITEM_ID = '<property name="itemId" stdset="0"><number>101</number></property>'


def generate(folder, qt_class, item_id=ITEM_ID):
    ui = os.path.join(folder, "ID_TestBox.ui")
    with open(ui, "w") as f:
        f.write(TEMPLATE.format(qt_class=qt_class, item_id=item_id))
    return subprocess.run(["/usr/bin/python3", FORMGEN, "--form", "TestBox", "--ui", ui,
                           "--spec", os.path.join(folder, "none.json"), "--out", folder],
                          capture_output=True, text=True, timeout=30)


class MultiLineBoxTest(unittest.TestCase):
    def test_qts_own_multi_line_boxes_are_refused(self):
        for qt_class in ("QPlainTextEdit", "QTextEdit"):
            for item_id in (ITEM_ID, ""):   # a control, and a widget that is none
                with self.subTest(qt_class=qt_class, control=bool(item_id)), tempfile.TemporaryDirectory() as folder:
                    run = generate(folder, qt_class, item_id)
                    self.assertNotEqual(run.returncode, 0)
                    self.assertIn(f"a multi-line box is a WPlainTextEdit (a custom widget extending {qt_class})",
                                  run.stderr)
                    self.assertFalse(os.path.exists(os.path.join(folder, "__TestBox_Base.cpp")))

    def test_the_platforms_multi_line_box_is_a_text_box(self):
        with tempfile.TemporaryDirectory() as folder:
            run = generate(folder, "WPlainTextEdit")
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(os.path.join(folder, "__TestBox_Base.cpp")) as f:
                self.assertIn('new WTextBox(this, "textb_Notes", static_cast<WPlainTextEdit*>(ui_->textb_Notes))',
                              f.read())


if __name__ == "__main__":
    unittest.main()
