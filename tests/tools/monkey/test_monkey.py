"""The monkey's checks each fail when their fault is put back on purpose: a stand-in program
(MonkeyStandIn.cpp) takes the program's place and, at the first key or click, crashes, prints a
sanitizer report, hangs, ends File > Exit with another code, damages the database or writes
outside its private folder. The same stand-in without a fault passes."""
import os
import pwd
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest
import uuid

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
MONKEY = os.path.join(SOURCE, "tools", "monkey", "monkey.py")
BUILD = os.environ.get("KVO_BUILD_DIR") or os.path.join(SOURCE, "build")
STAND_IN = os.environ.get("KVO_MONKEY_STAND_IN") or os.path.join(BUILD, "tests", "tools", "monkey",
                                                                 "kvo_monkey_stand_in")
PYTHON = os.environ.get("KVO_E2E_PYTHON") or "/usr/bin/python3"
sys.path.insert(0, os.path.dirname(MONKEY))
import monkey  # noqa: E402

SEED = 5


class MonkeyTest(unittest.TestCase):
    def run_monkey(self, fault):
        """Runs the monkey on the stand-in; answers its exit code, its output and the evidence."""
        evidence = tempfile.mkdtemp(prefix="kvo-monkey-test-")
        self.addCleanup(subprocess.run, ["rm", "-rf", evidence])
        done = subprocess.run([PYTHON, MONKEY, "--seconds", "4", "--build", BUILD, "--evidence", evidence,
                               "--stand-in", STAND_IN, "--fault", fault, str(SEED)],
                              capture_output=True, text=True, timeout=360)
        return done.returncode, done.stdout + done.stderr, os.path.join(evidence, f"seed-{SEED}")

    def assert_found(self, fault, finding):
        """finding: the words the verdict must hold, or a tuple of which it must hold one."""
        code, output, evidence = self.run_monkey(fault)
        self.assertEqual(code, 1, output)
        findings = (finding,) if isinstance(finding, str) else finding
        with open(os.path.join(evidence, "verdict.txt")) as f:
            verdict = f.read()
        self.assertTrue(any(words in verdict for words in findings), verdict + output)
        with open(os.path.join(evidence, "actions.txt")) as f:
            actions = f.read().splitlines()
        self.assertTrue(actions[0].startswith(f"seed {SEED},"), actions)
        self.assertRegex(actions[1], r"^00001 ", actions)
        picture = os.path.join(evidence, "last-window.png")
        self.assertTrue(os.path.exists(picture), os.listdir(evidence))
        with open(picture, "rb") as f:
            self.assertIn(b"PNG", f.read(8))
        # Which window took the last action depends on timing (the stand-in's menus are windows too).
        with open(os.path.join(evidence, "last-window.txt")) as f:
            self.assertRegex(f.readline(), r"^\w[\w ]* '", output)
        self.assertTrue(os.path.exists(os.path.join(evidence, "program.log")))
        return output

    def assert_write_trapped(self, path):
        self.assert_found("write " + path, "written outside the private folder: " + path)
        self.assertFalse(os.path.exists(path), "the write reached the real folder")

    def test_the_stand_in_without_a_fault_passes(self):
        code, output, evidence = self.run_monkey("none")
        self.assertEqual(code, 0, output)
        self.assertFalse(os.path.exists(evidence))

    def test_a_crash_fails_the_run(self):
        # A sanitized build's own handler reports the SEGV and ends the program with exit code 1.
        self.assert_found("crash", ("the program ended during the run, killed by signal 11",
                                    "the program ended during the run, with exit code 1"))

    def test_a_sanitizer_report_fails_a_run_that_ends_well(self):
        self.assert_found("sanitizer", "sanitizer report in program.log: ")

    def test_a_hang_fails_the_run(self):
        self.assert_found("hang", "the main window did not answer within 30 s")

    def test_another_exit_code_of_file_exit_fails_the_run(self):
        self.assert_found("exit-code", "after File > Exit the program ended with exit code 3")

    def test_a_damaged_database_fails_the_run(self):
        self.assert_found("damage", "integrity_check")

    def test_a_write_to_tmp_fails_the_run(self):
        self.assert_write_trapped(f"/tmp/kvo-planted-{uuid.uuid4().hex}")

    def test_a_write_to_the_real_home_fails_the_run(self):
        self.assert_write_trapped(os.path.join(pwd.getpwuid(os.getuid()).pw_dir, f"kvo-planted-{uuid.uuid4().hex}"))

    def test_a_write_to_the_staged_program_folder_fails_the_run(self):
        self.assert_write_trapped(os.path.join(BUILD, "Kestavo", f"kvo-planted-{uuid.uuid4().hex}"))

    def test_the_watched_folders_are_the_outer_ones(self):
        home = pwd.getpwuid(os.getuid()).pw_dir
        folders = monkey.watched_folders(os.path.join(SOURCE, "build-somewhere"))
        self.assertIn("/tmp", folders)
        self.assertIn(os.path.realpath(home), folders)
        for folder in folders:
            self.assertFalse([f for f in folders if f.startswith(folder + "/")], folders)
        self.assertTrue(any(os.path.realpath(SOURCE) == f or os.path.realpath(SOURCE).startswith(f + "/")
                            for f in folders), folders)

    def test_typed_text_has_the_awkward_kinds_and_never_a_slash(self):
        rng = monkey.random.Random(1)
        texts = [monkey.random_text(rng) for _ in range(2000)]
        self.assertFalse([t for t in texts if "/" in t])
        joined = "".join(texts)
        for kind in ("é", "日本茶", "'", '"', "\\", ":"):
            self.assertIn(kind, joined)
        self.assertTrue(any(len(t) >= 200 for t in texts))

    def sample_database(self):
        """A copy of the empty template with the monkey's catalogue and trips, beside the
        collation; answers its folder and path."""
        folder = tempfile.mkdtemp(prefix="kvo-monkey-test-")
        self.addCleanup(shutil.rmtree, folder)
        for name in ("KestavoEmpty.db", "libkvocollate.so"):
            shutil.copy(os.path.join(BUILD, "Kestavo", name), folder)
        database = os.path.join(folder, "Kestavo.db")
        shutil.copy(os.path.join(folder, "KestavoEmpty.db"), database)
        monkey.put_sample_trip(folder)
        return folder, database

    def test_the_database_check_names_a_broken_reference(self):
        folder, database = self.sample_database()
        self.assertEqual(monkey.database_faults(folder, database), [])
        with sqlite3.connect(database) as db:
            db.execute("INSERT INTO TripDays (id, trip, day_num) VALUES (99, 4242, 1)")
        self.assertEqual(monkey.database_faults(folder, database),
                         ["foreign_key_check: row 99 of TripDays refers to a missing row of Trips"])

    def test_the_database_check_reads_the_name_indexes_in_the_programs_order(self):
        # SQLite's own NOCASE orders accented names otherwise: "Éclair" among the E's, as the
        # program's index has it, is out of order to it.
        folder, database = self.sample_database()
        monkey.sqlite(folder, database, "INSERT INTO Ingredients (name) VALUES ('Éclair'), ('éclair 2'), ('Ezo');")
        self.assertEqual(monkey.database_faults(folder, database), [])
        with sqlite3.connect(database) as db:
            self.assertNotEqual([row[0] for row in db.execute("PRAGMA integrity_check")], ["ok"])

if __name__ == "__main__":
    unittest.main()
