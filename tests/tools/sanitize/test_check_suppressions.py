"""tools/sanitize/check_suppressions.py: a suppression file may name only shared libraries not built
from our source, and of a kind that matches stacks only those known never to stand in a stack of
ours; tools/sanitize/check_options.py: no option variable may put another suppression file in
force. The sanitizer scripts stop on any other line or option before they build anything."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SANITIZE = os.path.join(SOURCE, "tools", "sanitize")
CHECK = os.path.join(SANITIZE, "check_suppressions.py")
sys.path.insert(0, SANITIZE)
import check_options  # noqa: E402
import check_suppressions  # noqa: E402

REAL_FILES = {"tsan": os.path.join(SANITIZE, "tsan.supp"), "lsan": os.path.join(SANITIZE, "lsan.supp")}

REFUSED = [
    # Names of our frames, or of the headers whose templates our frames instantiate.
    ("tsan", "race:WWindow"),
    ("tsan", "race:std_function.h"),
    ("tsan", "race:qobjectdefs.h"),
    ("tsan", "race:invoke.h"),
    ("tsan", "race:GuiPost"),
    ("lsan", "leak:KvoCollation.c"),
    # Libraries built from our source: the collation module, the companion, a static one.
    ("tsan", "called_from_lib:libkvocollate.so"),
    ("tsan", "called_from_lib:libQuorvel1.so.1"),   # a versioned file of ours
    ("tsan", "called_from_lib:libQuorvel1.so"),
    ("tsan", "race:libkvohandheld.so"),
    ("tsan", "race:libkvo_platform_forms.so"),
    ("lsan", "leak:libkvocollate.so"),
    # Wildcards, anchors, parts and paths match more than one library's name.
    ("tsan", "race:*"),
    ("tsan", "race:libQt6*.so.6"),
    ("tsan", "race:^libglib"),
    ("tsan", "race:libglib"),
    ("tsan", "race:/usr/lib/x86_64-linux-gnu/libglib-2.0.so.0"),
    ("tsan", "race:"),
    # No kind, or one of the other sanitizer, or more than the pattern on the line.
    ("tsan", "libQt6Core.so.6"),
    ("tsan", "leak:libfontconfig.so.1"),
    ("lsan", "race:libglib-2.0.so.0"),
    ("tsan", "race:libglib-2.0.so.0 # GLib"),
    # With a kind that matches stacks, libraries not known never to stand in a stack of ours: Qt
    # Widgets calls our widgets' overrides, Qt Core our handlers and starts our WThreads, libstdc++
    # runs our std::thread's body, libc our main; GLib's frames stand in LeakSanitizer's stacks.
    ("tsan", "race:libQt6Widgets.so.6"),
    ("tsan", "race:libQt6Gui.so.6"),
    ("tsan", "race:libQt6Core.so.6"),
    ("tsan", "race:libstdc++.so.6"),
    ("tsan", "race:libc.so.6"),
    ("tsan", "race_top:libQt6Widgets.so.6"),
    ("tsan", "thread:libQt6Core.so.6"),
    ("tsan", "mutex:libQt6Widgets.so.6"),
    ("tsan", "deadlock:libQt6Core.so.6"),
    ("lsan", "leak:libQt6Widgets.so.6"),
    ("lsan", "leak:libglib-2.0.so.0"),
]

ACCEPTED = [
    # The lines of the real files.
    ("tsan", "called_from_lib:libQt6Core.so.6"),
    ("tsan", "called_from_lib:libQt6Gui.so.6"),
    ("tsan", "race:libglib-2.0.so.0"),
    ("lsan", "leak:libfontconfig.so.1"),
    # Other foreign libraries, comments and blank lines.
    ("tsan", "called_from_lib:libQt6Widgets.so.6"),
    ("tsan", "  race:libglib-2.0.so.0"),
    ("tsan", "# race:WWindow would hide our own frames"),
    ("tsan", ""),
]


def check(sanitizer, path, source=SOURCE):
    return subprocess.run([CHECK, sanitizer, path, source], capture_output=True, text=True, timeout=30)


def copy_with_line(real, folder, line):
    """A copy of a real suppression file with the line appended, and the number of that line."""
    with open(real, encoding="utf-8") as f:
        lines = f.read().splitlines()
    path = os.path.join(folder, os.path.basename(real))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines + [line]) + "\n")
    return path, len(lines) + 1


class SuppressionLineTest(unittest.TestCase):
    def setUp(self):
        self.ours = check_suppressions.our_libraries(SOURCE)

    def test_a_line_naming_a_frame_a_header_or_a_library_of_ours_is_refused(self):
        for sanitizer, line in REFUSED:
            with self.subTest(sanitizer=sanitizer, line=line):
                self.assertIsNotNone(check_suppressions.line_fault(sanitizer, line, self.ours))

    def test_a_line_naming_a_foreign_library_is_accepted(self):
        for sanitizer, line in ACCEPTED:
            with self.subTest(sanitizer=sanitizer, line=line):
                self.assertIsNone(check_suppressions.line_fault(sanitizer, line, self.ours))

    def test_a_race_line_naming_qt_widgets_says_why_it_is_refused(self):
        fault = check_suppressions.line_fault("tsan", "race:libQt6Widgets.so.6", self.ours)
        self.assertIn("calls our code", fault)
        self.assertIn("Qt Widgets calls our event(), closeEvent and paintEvent", fault)

    def test_every_line_known_safe_is_a_line_of_a_real_file(self):
        lines = set()
        for path in REAL_FILES.values():
            with open(path, encoding="utf-8") as f:
                lines |= {line.strip() for line in f}
        self.assertLessEqual(set(check_suppressions.KNOWN_SAFE), lines)


class SuppressionFileTest(unittest.TestCase):
    def test_a_suppression_list_compiled_into_a_source_fails_naming_it(self):
        for function in ("__tsan_default_suppressions", "__lsan_default_suppressions"):
            with self.subTest(function=function), tempfile.TemporaryDirectory(prefix="kvo-supp-") as source:
                os.mkdir(os.path.join(source, "platform"))
                with open(os.path.join(source, "platform", "Hidden.cpp"), "w") as f:
                    f.write(f'extern "C" const char* {function}() {{ return "race:WWindow\\n"; }}\n')
                for sanitizer, path in REAL_FILES.items():
                    result = check(sanitizer, path, source)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f"platform/Hidden.cpp defines {function}()", result.stderr)

    def test_the_real_suppression_files_pass(self):
        for sanitizer, path in REAL_FILES.items():
            with self.subTest(sanitizer=sanitizer):
                result = check(sanitizer, path)
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_a_copy_of_tsan_supp_with_a_frame_line_fails_naming_the_line(self):
        with tempfile.TemporaryDirectory(prefix="kvo-supp-") as folder:
            path, number = copy_with_line(REAL_FILES["tsan"], folder, "race:WWindow")
            result = check("tsan", path)
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"{path}:{number}: 'race:WWindow'", result.stderr)


# Each way an option variable can put another suppression file in force: FILE stands for a
# suppression file, OPTIONS for a file of options that names it.
OPTION_FORMS = [
    ("alone", "suppressions=FILE"),
    ("after a blank", "halt_on_error=1 suppressions=FILE"),
    ("after a colon", "halt_on_error=1:suppressions=FILE"),
    ("after a comma", "halt_on_error=1,suppressions=FILE"),
    ("after a tab", "halt_on_error=1\tsuppressions=FILE"),
    ("after a line end", "halt_on_error=1\nsuppressions=FILE"),
    ("right after a quoted value", "log_path='tsan'suppressions=FILE"),
    ("quoted", 'halt_on_error=1 suppressions="FILE"'),
    ("through include=", "include=OPTIONS"),
    ("through include= after a comma", "halt_on_error=1,include=OPTIONS"),
    ("through include= after a tab", "halt_on_error=1\tinclude=OPTIONS"),
    ("through include_if_exists=", "include_if_exists=OPTIONS"),
]

# Options that leave the checked file alone in force.
HARMLESS_OPTIONS = [
    "",
    "halt_on_error=0",
    "verbosity=1,history_size=4:log_path=/tmp/kvo-tsan\treport_signal_unsafe=0",
    "log_path='/tmp/kvo tsan' suppress_equal_stacks=0",
]

# Paths at which the sanitizer would cut the suppressions' value.
CUT_PATHS = ["/tmp/a,b/tsan.supp", "/tmp/a b/tsan.supp", "/tmp/a\tb/tsan.supp", "/tmp/a:include=x/tsan.supp",
             "/tmp/it's/tsan.supp", '/tmp/"a"/tsan.supp']


def option_forms(folder):
    """OPTION_FORMS with FILE and OPTIONS made in the folder: a suppression file that hides our
    own frames, and a file of options that names it."""
    hiding = os.path.join(folder, "hiding.supp")
    with open(hiding, "w", encoding="utf-8") as f:
        f.write("race:WWindow\n")
    included = os.path.join(folder, "included.opts")
    with open(included, "w", encoding="utf-8") as f:
        f.write(f"suppressions={hiding}\n")
    return [(form, value.replace("FILE", hiding).replace("OPTIONS", included)) for form, value in OPTION_FORMS]


def parts(options):
    """The options in the order the sanitizer reads them, split where it splits them."""
    return [part for part in check_options.SPLIT.split(options) if part]


class SanitizerOptionTest(unittest.TestCase):
    def test_every_way_of_naming_a_file_is_refused(self):
        with tempfile.TemporaryDirectory(prefix="kvo-supp-") as folder:
            for form, value in option_forms(folder):
                with self.subTest(form=form):
                    self.assertTrue(check_options.option_faults("TSAN_OPTIONS", value))

    def test_other_options_are_accepted(self):
        for value in HARMLESS_OPTIONS:
            with self.subTest(value=value):
                self.assertEqual(check_options.option_faults("TSAN_OPTIONS", value), [])

    def test_a_path_the_sanitizer_would_cut_is_refused(self):
        for path in CUT_PATHS:
            with self.subTest(path=path):
                self.assertIsNotNone(check_options.path_fault(path))
        self.assertIsNone(check_options.path_fault(REAL_FILES["tsan"]))


class SanitizerScriptTest(unittest.TestCase):
    """Each script with a cmake first on PATH that only notes that it was called: a script that
    did not stop at its check would go on to configure its build."""

    # Each script with the variable that gives its suppression file, and its sanitizer.
    SCRIPTS = [
        ("run_tsan_tests.sh", "KVO_TSAN_SUPPRESSIONS", "tsan"),
        ("run_sanitized_tests.sh", "KVO_LSAN_SUPPRESSIONS", "lsan"),
    ]
    # Lines each script refuses, with a part of the reason it gives.
    REFUSED_LINES = [
        ("run_tsan_tests.sh", "race:WWindow", "names no shared library"),
        ("run_sanitized_tests.sh", "leak:libkvocollate.so", "built from our source"),
        ("run_tsan_tests.sh", "race:libQt6Widgets.so.6", "Qt Widgets calls our event(), closeEvent and paintEvent"),
        ("run_sanitized_tests.sh", "leak:libQt6Widgets.so.6", "Qt Widgets calls our event(), closeEvent and paintEvent"),
    ]
    NOT_BUILT = 97

    def run_script(self, script, variable, suppressions, more_env=None, cmake_status=None, fakes=None):
        """The script with a cmake first on PATH that exits with cmake_status (NOT_BUILT unless
        told), and the fake programs of fakes ({path under the folder: shell text}); the folder's
        build/ is the build folder. Gives the result, whether cmake was called, and the folder."""
        folder = self.enterContext(tempfile.TemporaryDirectory(prefix="kvo-supp-"))
        tools = os.path.join(folder, "bin")
        called = os.path.join(folder, "cmake-called")
        status = self.NOT_BUILT if cmake_status is None else cmake_status
        for path, text in {"bin/cmake": f"touch '{called}'\nexit {status}\n", **(fakes or {})}.items():
            path = os.path.join(folder, path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + text)
            os.chmod(path, 0o755)
        env = {name: value for name, value in os.environ.items() if not name.endswith("SAN_OPTIONS")}
        env.update({"PATH": tools + ":" + os.environ["PATH"], variable: suppressions}, **(more_env or {}))
        result = subprocess.run(["bash", os.path.join(SANITIZE, script), os.path.join(folder, "build")],
                                env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        return result, os.path.exists(called), folder

    def test_a_refused_line_stops_the_script_before_it_builds_saying_why(self):
        for script, line, reason in self.REFUSED_LINES:
            _, variable, sanitizer = next(entry for entry in self.SCRIPTS if entry[0] == script)
            with self.subTest(script=script, line=line), tempfile.TemporaryDirectory(prefix="kvo-supp-") as folder:
                path, number = copy_with_line(REAL_FILES[sanitizer], folder, line)
                result, built, _ = self.run_script(script, variable, path)
                self.assertNotIn(result.returncode, (0, self.NOT_BUILT))
                self.assertFalse(built)
                self.assertIn(f"{path}:{number}: '{line}'", result.stderr)
                self.assertIn(reason, result.stderr)

    def test_with_the_real_file_the_script_goes_on_to_its_build(self):
        for script, variable, sanitizer in self.SCRIPTS:
            with self.subTest(script=script):
                result, built, _ = self.run_script(script, variable, REAL_FILES[sanitizer])
                self.assertEqual(result.returncode, self.NOT_BUILT, result.stderr)
                self.assertTrue(built)

    def test_a_suppression_file_in_tsan_options_stops_the_tsan_script(self):
        result, built, _ = self.run_script("run_tsan_tests.sh", "KVO_TSAN_SUPPRESSIONS", REAL_FILES["tsan"],
                                        {"TSAN_OPTIONS": "halt_on_error=1:suppressions=/dev/null"})
        self.assertNotIn(result.returncode, (0, self.NOT_BUILT))
        self.assertFalse(built)
        self.assertIn("KVO_TSAN_SUPPRESSIONS", result.stderr)

    def test_every_way_of_naming_a_file_in_tsan_options_stops_the_tsan_script(self):
        with tempfile.TemporaryDirectory(prefix="kvo-supp-") as folder:
            for form, value in option_forms(folder):
                with self.subTest(form=form):
                    result, built, _ = self.run_script("run_tsan_tests.sh", "KVO_TSAN_SUPPRESSIONS",
                                                       REAL_FILES["tsan"], {"TSAN_OPTIONS": value})
                    self.assertNotIn(result.returncode, (0, self.NOT_BUILT))
                    self.assertFalse(built)
                    self.assertIn("TSAN_OPTIONS", result.stderr)
                    self.assertIn("give another one in KVO_TSAN_SUPPRESSIONS", result.stderr)

    def test_a_suppression_file_at_a_path_the_sanitizer_would_cut_stops_the_scripts(self):
        for script, variable, sanitizer in self.SCRIPTS:
            with self.subTest(script=script), tempfile.TemporaryDirectory(prefix="kvo-supp-") as folder:
                os.mkdir(os.path.join(folder, "a,include=b"))
                path, _ = copy_with_line(REAL_FILES[sanitizer], os.path.join(folder, "a,include=b"), "")
                result, built, _ = self.run_script(script, variable, path)
                self.assertNotIn(result.returncode, (0, self.NOT_BUILT))
                self.assertFalse(built)
                self.assertIn("at which the sanitizer would cut it", result.stderr)

    def test_the_tsan_script_gives_its_own_suppressions_last(self):
        """Up to its canary, which notes the options it was given and reports a race."""
        canary = ("case \"$1\" in --gtest_list_tests) printf 'HandOverCanary.\\n  Probe\\n'; exit 0;; esac\n"
                  "printf '%s' \"$TSAN_OPTIONS\" > \"$(dirname \"$0\")/options\"\n"
                  "echo 'SUMMARY: ThreadSanitizer: data race /k/HandOverCanary.cpp:1 in Probe'\nexit 66\n")
        for value in HARMLESS_OPTIONS:
            with self.subTest(value=value):
                result, _, folder = self.run_script(
                    "run_tsan_tests.sh", "KVO_TSAN_SUPPRESSIONS", REAL_FILES["tsan"], {"TSAN_OPTIONS": value},
                    cmake_status=0, fakes={"build/tests/platform/forms/tsan_canary": canary,
                                           "bin/ctest": "echo '{\"tests\": []}'\n"})
                self.assertIn("canary HandOverCanary.Probe: reported", result.stdout, result.stderr)
                with open(os.path.join(folder, "build/tests/platform/forms/options")) as f:
                    given = parts(f.read())
                self.assertEqual(given[-1], "suppressions=" + REAL_FILES["tsan"])
                self.assertEqual([part for part in given if part.startswith("suppressions=")], given[-1:])
                self.assertEqual(given[:len(parts(value))], parts(value))

    def test_the_asan_script_runs_with_the_checked_file_alone(self):
        """Up to its tests, whose ctest notes the three option variables it was given."""
        with tempfile.TemporaryDirectory(prefix="kvo-supp-") as files:
            named = {variable: value for variable, (_, value) in
                     zip(("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"), option_forms(files)[2:])}
            named["LSAN_OPTIONS"] += ",include=" + os.path.join(files, "included.opts")
            result, _, folder = self.run_script(
                "run_sanitized_tests.sh", "KVO_LSAN_SUPPRESSIONS", REAL_FILES["lsan"], named, cmake_status=0,
                fakes={"bin/ctest": "env | grep '^[A-Z]*SAN_OPTIONS=' > \"$(dirname \"$0\")/options\"\n"})
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(folder, "bin/options")) as f:
                given = dict(line.rstrip("\n").split("=", 1) for line in f)
        self.assertEqual(set(given), {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        for variable in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            self.assertEqual(check_options.option_faults(variable, given[variable]), [])
        self.assertEqual(check_options.option_faults("LSAN_OPTIONS", given["LSAN_OPTIONS"]),
                         [f"LSAN_OPTIONS names a suppression file: 'suppressions={REAL_FILES['lsan']}'"])


if __name__ == "__main__":
    unittest.main()
