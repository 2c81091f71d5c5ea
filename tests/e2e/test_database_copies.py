"""Files the program writes or puts back, through the desktop: a database saved while another
program writes or locks it, a damaged copy offered for a restore, a restore while another program
holds the database in write-ahead mode, and a PDF and an export saved onto a full disk. Each is
either whole or refused with a message, and the program keeps its database."""
import contextlib
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest

from kvo_desktop import Desktop, table_cells, wait_for
from test_reports import CHOOSER
from test_trip_main_road import select_row

TRIPS = ("Alpine", "Bay", "Coast")
FILE_ERROR = "Database File Error"
SECOND_WRITER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "second_writer.py")


def add_trips(program_dir):
    with contextlib.closing(sqlite3.connect(os.path.join(program_dir, "Kestavo.db"))) as db:
        for name in TRIPS:
            db.execute("insert into Trips( name, location, trip_date ) values( ?, 'Hills', '2024-07-04' )", (name,))
        db.commit()


@contextlib.contextmanager
def another_program(database, hold):
    """Another SQLite program on the database: "spill" (a write whose pages reached the file),
    "exclusive", "wal" (write-ahead mode with a committed trip not yet written back) or another mode
    of second_writer.py; it lets go when the block ends."""
    writer = subprocess.Popen([sys.executable, SECOND_WRITER, database, hold], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        if writer.stdout.readline().strip() != "ready":
            raise AssertionError(f"the other program could not hold {database}")
        yield writer
    finally:
        writer.stdin.close()
        writer.wait(timeout=30)


def integrity(path):
    """SQLite's verdict on the file: "ok", or what is wrong."""
    try:
        with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as db:
            return db.execute("PRAGMA integrity_check").fetchone()[0]
    except sqlite3.DatabaseError as error:
        return str(error)


def trips_in(path):
    with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as db:
        return sorted(name for (name,) in db.execute("select name from Trips"))


def trips_table(desktop):
    """The main window's trips list, once it shows the three trips."""
    trips = desktop.control(desktop.window("Kestavo"), "table", "Trips:")
    wait_for("the trips", lambda: len(table_cells(trips)) == len(TRIPS))
    return trips


def save_database(desktop, path):
    desktop.menu("File", "Save database...")
    desktop.choose_file("Save Database To File", path)


class SaveWhileAnotherProgramWritesTest(unittest.TestCase):
    def test_the_save_is_refused_while_its_write_is_in_the_file_and_whole_once_it_lets_go(self):
        with Desktop(prepare=add_trips) as desktop, tempfile.TemporaryDirectory(prefix="kvo-save-") as folder:
            desktop.window("Kestavo")
            copy = os.path.join(folder, "mine.db")
            with another_program(desktop.database, "spill"):
                save_database(desktop, copy)
                desktop.answer(FILE_ERROR, "OK", "database is locked")
            self.assertEqual(os.listdir(folder), [])

            save_database(desktop, copy)
            wait_for("the saved copy", lambda: os.path.exists(copy))
            self.assertEqual(integrity(copy), "ok")
            self.assertEqual(trips_in(copy), list(TRIPS))
            self.assertTrue(desktop.running())


class SaveWhileAnotherProgramLocksTest(unittest.TestCase):
    def test_the_program_keeps_its_database_and_its_trips_list(self):
        with Desktop(prepare=add_trips) as desktop, tempfile.TemporaryDirectory(prefix="kvo-save-") as folder:
            trips = trips_table(desktop)
            copy = os.path.join(folder, "mine.db")
            with another_program(desktop.database, "exclusive"):
                save_database(desktop, copy)
                desktop.answer(FILE_ERROR, "OK", "database is locked")
            self.assertFalse(os.path.exists(copy))
            self.assertEqual(len(table_cells(trips)), 3)

            # The database is still the program's: the next save reads it.
            save_database(desktop, copy)
            wait_for("the saved copy", lambda: os.path.exists(copy))
            self.assertEqual(trips_in(copy), list(TRIPS))
            select_row(desktop, trips, "Bay")
            self.assertEqual(len(table_cells(trips)), 3)
            self.assertEqual(len(desktop.rows("select name from Trips")), 3)


def damaged_copy(database, path):
    """The database with the page of its trips made to point past the file's end."""
    with open(database, "rb") as f:
        data = bytearray(f.read())
    with contextlib.closing(sqlite3.connect(database)) as db:
        root = db.execute("select rootpage from sqlite_master where name = 'Trips'").fetchone()[0]
        page_size = db.execute("PRAGMA page_size").fetchone()[0]
    at = (root - 1) * page_size
    data[at] = 0x05
    data[at + 8:at + 12] = b"\x7f\xff\xff\xff"
    with open(path, "wb") as f:
        f.write(data)


class RestoreOfADamagedCopyTest(unittest.TestCase):
    def test_the_damaged_copy_is_refused_and_the_database_stays(self):
        with Desktop(prepare=add_trips) as desktop, tempfile.TemporaryDirectory(prefix="kvo-restore-") as folder:
            main = desktop.window("Kestavo")
            damaged = os.path.join(folder, "damaged.db")
            damaged_copy(desktop.database, damaged)
            self.assertNotEqual(integrity(damaged), "ok")

            desktop.menu("File", "Restore database...")
            desktop.choose_file("Restore Database From File", damaged)
            text = desktop.answer(FILE_ERROR, "OK", "is damaged")
            self.assertIn(damaged, text)

            trips = desktop.control(main, "table", "Trips:")
            wait_for("the trips", lambda: len(table_cells(trips)) == 3)
            self.assertEqual(sorted(name for (name,) in desktop.rows("select name from Trips")), list(TRIPS))
            self.assertEqual(integrity(desktop.database), "ok")
            self.assertTrue(desktop.running())


@contextlib.contextmanager
def full_disk(folder, size="16k"):
    """A file system of its own, of that size, on the folder (root may mount one)."""
    if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                      capture_output=True).returncode != 0:
        raise unittest.SkipTest("no power to mount a file system here")
    try:
        yield folder
    finally:
        subprocess.run(["umount", "-l", folder], capture_output=True)


class PdfOntoAFullDiskTest(unittest.TestCase):
    def test_save_as_pdf_onto_a_full_disk_is_reported_and_leaves_no_file(self):
        with Desktop(prepare=add_trips) as desktop, tempfile.TemporaryDirectory(prefix="kvo-pdf-") as folder, \
                full_disk(folder):
            main = desktop.window("Kestavo")
            select_row(desktop, desktop.control(main, "table", "Trips:"), "Bay")
            desktop.press(main, "Report...")
            chooser = desktop.window(CHOOSER)
            reports = desktop.control(chooser, "list", "Select the type of report to use for this trip:")
            desktop.click(desktop.control(reports, "list item", "Trip shopping list report"))
            desktop.press(chooser, "OK")
            preview = desktop.window("Trip shopping list")

            path = os.path.join(folder, "bay.pdf")
            desktop.press(preview, "Save as PDF...")
            desktop.choose_file("Save as PDF", path)
            desktop.answer("Report printing error", "OK", "could not be saved")
            self.assertEqual(os.listdir(folder), [])
            self.assertTrue(desktop.running())


class RestoreUnderAnotherProgramsWalTest(unittest.TestCase):
    def test_the_chosen_trips_are_in_place_and_stay_once_the_other_program_ends(self):
        with Desktop(prepare=add_trips) as desktop, tempfile.TemporaryDirectory(prefix="kvo-restore-") as folder:
            trips = trips_table(desktop)
            chosen = os.path.join(folder, "chosen.db")
            with contextlib.closing(sqlite3.connect(desktop.database)) as db, \
                    contextlib.closing(sqlite3.connect(chosen)) as copy:
                db.backup(copy)
                copy.execute("delete from Trips")
                copy.execute("insert into Trips( name ) values( 'Chosen 1' ), ( 'Chosen 2' )")
                copy.commit()

            with another_program(desktop.database, "wal"):
                desktop.menu("File", "Restore database...")
                desktop.choose_file("Restore Database From File", chosen)
                wait_for("the chosen trips", lambda: len(table_cells(trips)) == 2)
                self.assertNotIn(FILE_ERROR, [window.name for window in desktop.windows()])
            # The other program wrote its log back as it ended: the chosen trips stay, whole.
            self.assertEqual(integrity(desktop.database), "ok")
            self.assertEqual(trips_in(desktop.database), ["Chosen 1", "Chosen 2"])
            select_row(desktop, trips, "Chosen 2")
            self.assertTrue(desktop.running())


def add_trips_and_ingredients(program_dir):
    """The trips, and ingredients enough that their export does not fit a small disk."""
    add_trips(program_dir)
    with contextlib.closing(sqlite3.connect(os.path.join(program_dir, "Kestavo.db"))) as db:
        db.executemany("insert into Ingredients( name, def_measure, modified ) values( ?, 10, '2024-01-01 00:00:00' )",
                       [(f"Ingredient {number} of a long name, to fill the file",) for number in range(1000)])
        db.commit()


class ExportOntoAFullDiskTest(unittest.TestCase):
    def test_the_export_is_reported_and_the_earlier_export_stays(self):
        with Desktop(prepare=add_trips_and_ingredients) as desktop, tempfile.TemporaryDirectory(prefix="kvo-export-") as folder, \
                full_disk(folder):
            desktop.window("Kestavo")
            path = os.path.join(folder, "camp.kvo")
            with open(path, "w") as f:
                f.write("earlier export")
            desktop.menu("File", "Export database...")
            desktop.press(desktop.window("Export Database Tables"), "OK")
            dialog = desktop.window("Export Database to File")
            desktop.fill(desktop.control(dialog, "text", "File name:"), path)
            desktop.keys("Return")
            desktop.answer("Export Database to File", "Yes", "already exists")
            text = desktop.answer(FILE_ERROR, "OK", "could not be written completely")
            self.assertIn(path, text)
            self.assertIn("No space left on device", text)
            with open(path) as f:
                self.assertEqual(f.read(), "earlier export")
            self.assertEqual(os.listdir(folder), ["camp.kvo"])
            self.assertTrue(desktop.running())


if __name__ == "__main__":
    unittest.main()
