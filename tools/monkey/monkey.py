#!/usr/bin/env python3
"""The monkey: random real input through the staged program, from a seed.

    monkey.py [--build DIR] [--seconds N] [--evidence DIR] [--clipboard TEXT] [--keep] SEED

One run: the end-to-end harness's private desktop (tests/e2e/kvo_desktop.py: a copy of the
program folder, a private home with XDG folders and odbc.ini, Xvfb, D-Bus and the accessibility
bus) in a network namespace of its own, a realistic catalogue and two trips put into the copied
database, then SECONDS of keys, clicks, typed text and menus inside the program's own windows,
chosen by a random generator started from SEED. After that it checks, and any failure fails the
run: the main window answers within 30 s, File > Exit ends the program with exit code 0, no
sanitizer line in the program's output, the database passes PRAGMA integrity_check and
foreign_key_check, and the program wrote nothing outside its private folder (the program runs in
a mount namespace where /tmp, /var/tmp, the real home, the source tree and the build folder are
overlays: whatever it writes there lands in a trap folder, which must stay empty).

--clipboard TEXT starts with TEXT on the clipboard and the primary selection (with xclip), as
after a copy in another program; without it both are empty, as after a fresh login.

A failing run keeps, in EVIDENCE/seed-SEED: verdict.txt, actions.txt (the seed and every action),
last-window.png (the window the last action went to, as it was before that action), screen.png
and the program's output. Exit code 0: the run passed; 1: it found a fault; 2: it could not run.

The same seed gives the same choices; what they meet may differ with the program's timing.
--stand-in PROGRAM --fault TEXT run another program in the program's place, with TEXT in the
file standin.conf beside it: for the monkey's own tests.
"""
import argparse
import contextlib
import os
import pwd
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
SAMPLE_TRIP = os.path.join(HERE, "sample_trip.sql")
INSIDE = "KVO_MONKEY_SCRATCH"
# Debian's Python, which has pyatspi.
PYTHON = os.environ.get("KVO_E2E_PYTHON") or "/usr/bin/python3"
MAIN_TITLE = "Kestavo"
ANSWER_TIMEOUT = 30
EXIT_TIMEOUT = 120   # a sanitized build checks for leaks on the way out

# Controls that start a program of the system (an editor, a browser) or end the run: never used.
AVOIDED = {"Exit", "Edit recipe...", "Web site...", "License..."}
KEYS = ["Tab", "shift+Tab", "Return", "KP_Enter", "Escape", "space", "Up", "Down", "Left", "Right",
        "Home", "End", "Prior", "Next", "Delete", "BackSpace", "Insert", "F1", "F2", "F4", "ctrl+a",
        "ctrl+c", "ctrl+x", "ctrl+v", "shift+Insert", "ctrl+z", "ctrl+shift+z", "ctrl+Home", "ctrl+End",
        "shift+Down", "shift+End", "shift+Home", "Menu", "alt+e", "alt+t", "alt+h", "alt+a", "alt+d",
        "alt+r", "alt+n", "alt+o", "alt+c", "alt+s", "plus", "minus", "6", "ctrl+f", "ctrl+s"]
# What people type: accents, other scripts, quotes, backslashes, colons, numbers in both
# notations, text that looks like SQL or markup. No slash: a typed path could lead a file
# dialog out of the private folder, which would be the monkey's doing, not the program's.
PIECES = ["é", "ß", "Çağla", "Zoë", "日本茶", "Ελληνικά", "עברית", "العربية", "😀", "'", '"', "''", "\\",
          "\\\\", ":", "::", "C:\\temp\\x", "1,5", "1.5", "-3", "0", "12.59", "1e309", "99999999999999999999",
          "%s%n", "<b>x<i>", "&amp;", "NULL", "'; DROP TABLE Trips; --", "Eggs", "Pasta", " ", "  "]
LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 äöüéèçñ:'\"\\"
ROLES = {"push button", "check box", "radio button", "text", "combo box", "spin button", "page tab",
         "table", "list", "tree table", "menu item", "table cell", "list item", "slider", "toggle button"}
CONTAINERS = {"table", "tree table", "list"}
MENU_ROLES = {"menu", "popup menu"}
# A line of "xwininfo -root -children": window, size, place relative to the root.
WINDOW_LINE = re.compile(r"\s*(0x[0-9a-f]+) .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)$")


# ----- isolation -------------------------------------------------------------------------------

def run_isolated(argv):
    """Runs this script again in a network and mount namespace of its own (as root, else as root
    of a user namespace), with a private scratch folder for the desktop and the traps."""
    scratch = tempfile.mkdtemp(prefix="kvo-monkey-")
    # Ended by SIGTERM, the run is killed (subprocess.run does that on the way out) and the
    # scratch folder removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    try:
        isolate = ["unshare", "--net", "--mount", "--propagation", "private"]
        if os.geteuid() != 0:
            isolate.append("--map-root-user")
        env = dict(os.environ, **{INSIDE: scratch})
        return subprocess.run(isolate + [PYTHON, os.path.abspath(__file__)] + argv, env=env).returncode
    finally:
        with contextlib.suppress(OSError):
            os.rmdir(scratch)


def watched_folders(build_dir):
    """The folders the program must not write to, outer ones only: overlays cannot nest."""
    home = pwd.getpwuid(os.getuid()).pw_dir
    folders = sorted({os.path.realpath(f) for f in ("/tmp", "/var/tmp", home, SOURCE, build_dir)
                      if os.path.isdir(f) and os.path.realpath(f) != "/"})
    outer = []
    for folder in folders:
        if not any(folder.startswith(o + "/") for o in outer):
            outer.append(folder)
    return outer


# The program's own mount namespace: each watched folder becomes an overlay whose upper layer is
# a trap folder. The scratch folder (the private folder's home) is held on /mnt meanwhile and put
# back, so that the program still reaches its own files; so are the sockets of the desktop's
# buses and display that live in a watched folder (a socket is not reached through an overlay).
# Arguments: scratch, the watched folders, --, pairs of held socket and its place, --, program.
TRAP_SCRIPT = """set -e
scratch=$1; shift
mount --bind "$scratch" /mnt
trap=0
while [ "$1" != -- ]; do
  mkdir /mnt/traps/$trap/real
  mount --bind "$1" /mnt/traps/$trap/real
  mount -t overlay overlay -o "lowerdir=$1,upperdir=/mnt/traps/$trap/upper,workdir=/mnt/traps/$trap/work" "$1"
  trap=$((trap + 1))
  shift
done
shift
while [ "$1" != -- ]; do
  mount --bind "/mnt/traps/$1" "$2"
  shift 2
done
shift
while [ $trap -gt 0 ]; do
  trap=$((trap - 1))
  umount /mnt/traps/$trap/real
done
mount --move /mnt "$scratch"
exec "$@"
"""


class Traps:
    def __init__(self, scratch, build_dir):
        self.scratch = scratch
        self.folders = watched_folders(build_dir)
        self.uppers = []
        for number, folder in enumerate(self.folders):
            for layer in ("upper", "work"):
                os.makedirs(os.path.join(scratch, "traps", str(number), layer))
            self.uppers.append(os.path.join(scratch, "traps", str(number), "upper"))

    def wrapper(self, sockets):
        """The command the program starts under (it keeps the program's process id)."""
        argv = [shutil.which("unshare"), "--mount", "--propagation", "private", "/bin/sh", "-c", TRAP_SCRIPT,
                "sh", self.scratch] + self.folders + ["--"]
        for socket in sockets:
            for number, folder in enumerate(self.folders):
                if socket.startswith(folder + "/") and os.path.exists(socket):
                    argv += [f"{number}/real/{os.path.relpath(socket, folder)}", socket]
        return argv + ["--"]

    def written(self):
        """Every path the program wrote outside its private folder."""
        found = []
        for folder, upper in zip(self.folders, self.uppers):
            for where, dirs, files in os.walk(upper):
                for name in dirs + files:
                    path = os.path.join(where, name)
                    if name in files or not os.listdir(path):
                        found.append(os.path.join(folder, os.path.relpath(path, upper)))
        return sorted(found)


# ----- the realistic catalogue -----------------------------------------------------------------

def sqlite(program_dir, database, script):
    """Runs SQL with the sqlite3 program and the name order the program gives the name columns
    (its libkvocollate.so, whose indexes SQLite's own NOCASE would find out of order); answers
    the output, or raises with what sqlite3 said. A sanitized build's extension brings the
    sanitizers' runtimes along."""
    extension = os.path.join(program_dir, "libkvocollate.so")
    env = dict(os.environ)
    linked = subprocess.run(["ldd", extension], capture_output=True, text=True, timeout=60).stdout
    runtimes = re.findall(r"=> (\S*lib(?:asan|ubsan)\.so\S*)", linked)
    if runtimes:
        env.update(LD_PRELOAD=":".join(runtimes), ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0")
    done = subprocess.run(["sqlite3", "-bail", "-batch", database], input=f".load {extension}\n{script}",
                          env=env, capture_output=True, text=True, timeout=300)
    if done.returncode != 0 or done.stderr.strip():
        raise RuntimeError((done.stderr or done.stdout).strip() or f"sqlite3 ended with {done.returncode}")
    return done.stdout


def put_sample_trip(program_dir):
    with open(SAMPLE_TRIP, encoding="utf-8") as f:
        sqlite(program_dir, os.path.join(program_dir, "Kestavo.db"), f.read())


def database_faults(program_dir, database):
    """What PRAGMA integrity_check and foreign_key_check say is wrong with the database. The
    journal of a program that died is rolled back first, as the program's next start would."""
    try:
        out = sqlite(program_dir, database, ".mode list\n.separator |\nPRAGMA integrity_check;\n"
                                            "SELECT '--';\nPRAGMA foreign_key_check;\n")
    except RuntimeError as error:
        return [f"integrity_check could not read the database: {error}"]
    integrity, _, keys = out.partition("--\n")
    integrity = integrity.splitlines()
    faults = [] if integrity == ["ok"] else ["integrity_check: " + line for line in integrity[:20]]
    if len(integrity) > 20:
        faults.append(f"integrity_check: ... and {len(integrity) - 20} lines more")
    for line in keys.splitlines():
        table, rowid, parent, _ = line.split("|")
        faults.append(f"foreign_key_check: row {rowid} of {table} refers to a missing row of {parent}")
    return faults


# ----- random input ----------------------------------------------------------------------------

class Monkey:
    def __init__(self, desktop, rng, log):
        self.desktop = desktop
        self.rng = rng
        self.log = log
        self.picture = None   # the last window's picture (.xwd) before the last action
        self.window_text = ""   # and its controls in words

    def open_menus(self, windows):
        """The menus open now: pop-up windows of their own, or below a menu bar's heading."""
        import pyatspi
        from kvo_desktop import find_all
        menus = [w for w in windows if w.getRoleName() in MENU_ROLES]
        for window in windows:
            for bar in find_all(window, "menu bar", showing=True):
                for i in range(bar.childCount):
                    heading = bar.getChildAtIndex(i)
                    for j in range(heading.childCount if heading is not None else 0):
                        menu = heading.getChildAtIndex(j)
                        if menu is not None and menu.getRoleName() in MENU_ROLES and \
                                menu.getState().contains(pyatspi.STATE_SHOWING):
                            menus.append(menu)
        return menus

    def target(self, windows, menus):
        """The window input goes to: an open menu, else a message, else a modal window, else any."""
        import pyatspi
        if menus:
            return menus[-1]
        alerts = [w for w in windows if w.getRoleName() == "alert"]
        if alerts:
            return alerts[-1]
        modal = [w for w in windows if w.getState().contains(pyatspi.STATE_MODAL)]
        if modal:
            return modal[-1]
        active = [w for w in windows if w.getState().contains(pyatspi.STATE_ACTIVE)]
        return active[0] if active and self.rng.random() < 0.7 else self.rng.choice(windows)

    def controls(self, window, budget=300):
        """The shown controls of a window worth a click, breadth first within a budget of nodes;
        tables and lists are taken whole (a cell is chosen when one is clicked)."""
        import pyatspi
        found, queue, seen = [], [window], 0
        while queue and seen < budget:
            node = queue.pop(0)
            for i in range(min(node.childCount, 50)):
                child = node.getChildAtIndex(i)
                seen += 1
                if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                role = child.getRoleName()
                if role in ROLES and child.name not in AVOIDED:
                    found.append(child)
                if role not in CONTAINERS:
                    queue.append(child)
        return found

    def avoided_boxes(self, window):
        from kvo_desktop import extents, find_all
        boxes = []
        for name in AVOIDED:
            for role in ("push button", "menu item"):
                for node in find_all(window, role, name, showing=True):
                    boxes.append(extents(node))
        return boxes

    def step(self, number):
        windows = self.desktop.windows()
        if not windows:
            self.note(number, "no window shown: wait")
            time.sleep(0.2)
            return
        menus = self.open_menus(windows)
        window = self.target(windows, menus)
        self.take_picture(window)
        where = f"in {window.name!r}"
        if is_file_dialog(window):
            self.answer_file_dialog(number, window, where)
            return
        actions = [(self.click_control, 30), (self.click_point, 14), (self.double_click, 8), (self.right_click, 4),
                   (self.middle_click, 2), (self.wheel, 3), (self.key, 18), (self.type_text, 14), (self.menu, 7)]
        if menus:   # a key or typed letter could choose a command of the menu by its mnemonic
            actions = [(self.click_control, 6), (self.key_escape, 1)]
        action = weighted(self.rng, actions)
        action(number, window, where)

    def note(self, number, text):
        self.log.write(f"{number:05d} {text}\n")
        self.log.flush()

    # ----- the actions -----
    def click_control(self, number, window, where):
        from kvo_desktop import centre
        controls = self.controls(window)
        if not controls:
            return self.click_point(number, window, where)
        node = self.rng.choice(controls)
        if node.getRoleName() in CONTAINERS:
            return self.click_item(number, node, where, 1)
        x, y = centre(node)
        self.note(number, f"click {node.getRoleName()} {node.name!r} {where} at {x},{y}")
        self.mouse(x, y, "click", "1")

    def click_item(self, number, container, where, clicks):
        from kvo_desktop import centre
        node = container
        with contextlib.suppress(Exception):
            table = container.queryTable()
            if table.nRows and table.nColumns:
                node = table.getAccessibleAt(self.rng.randrange(table.nRows), self.rng.randrange(table.nColumns))
        if node is container and container.childCount:
            node = container.getChildAtIndex(self.rng.randrange(min(container.childCount, 200)))
        x, y = centre(node)
        self.note(number, f"{'double-' if clicks == 2 else ''}click {node.getRoleName()} {node.name!r} of "
                          f"{container.getRoleName()} {where} at {x},{y}")
        self.mouse(x, y, "click", "--repeat", str(clicks), "--delay", "80", "1")

    def random_point(self, window):
        from kvo_desktop import extents
        x, y, width, height = extents(window)
        avoided = self.avoided_boxes(window)
        for _ in range(20):
            px, py = x + self.rng.randrange(max(1, width)), y + self.rng.randrange(max(1, height))
            if not any(bx <= px < bx + bw and by <= py < by + bh for bx, by, bw, bh in avoided):
                return px, py
        return None

    def click_point(self, number, window, where, button="1", what="click"):
        point = self.random_point(window)
        if point:
            self.note(number, f"{what} {where} at {point[0]},{point[1]}")
            self.mouse(*point, "click", button)

    def right_click(self, number, window, where):
        self.click_point(number, window, where, "3", "right-click")

    def middle_click(self, number, window, where):
        self.click_point(number, window, where, "2", "middle-click")

    def wheel(self, number, window, where):
        self.click_point(number, window, where, self.rng.choice("45"), "wheel")

    def double_click(self, number, window, where):
        containers = [c for c in self.controls(window) if c.getRoleName() in CONTAINERS | {"text"}]
        if not containers:
            return self.click_point(number, window, where)
        node = self.rng.choice(containers)
        if node.getRoleName() == "text":
            from kvo_desktop import centre
            x, y = centre(node)
            self.note(number, f"double-click text {node.name!r} {where} at {x},{y}")
            return self.mouse(x, y, "click", "--repeat", "2", "--delay", "80", "1")
        self.click_item(number, node, where, 2)

    def key(self, number, window, where):
        key = self.rng.choice(KEYS)
        self.note(number, f"key {key} {where}")
        self.desktop.xdotool("key", "--delay", "30", key)

    def key_escape(self, number, window, where):
        self.note(number, f"key Escape {where}")
        self.desktop.xdotool("key", "Escape")

    def type_text(self, number, window, where):
        text = random_text(self.rng)
        self.note(number, f"type {text!r} {where}")
        self.desktop.xdotool("type", "--delay", "2" if len(text) > 60 else "15", "--", text)

    def menu(self, number, window, where):
        """A command of the window's menu bar, with the mouse."""
        from kvo_desktop import centre, find_all, wait_for
        bar = next(find_all(window, "menu bar", showing=True), None)
        headings = [h for h in find_all(bar, "menu item", showing=True)] if bar is not None else []
        if not headings:
            return self.key(number, window, where)
        heading = self.rng.choice(headings)
        self.note(number, f"menu {heading.name!r}")
        self.mouse(*centre(heading), "click", "1")
        menu = wait_for("the menu open", lambda: next(iter(self.open_menus(self.desktop.windows())), None), 5)
        items = [i for i in find_all(menu, "menu item", showing=True) if i.name and i.name not in AVOIDED]
        if items:
            item = self.rng.choice(items)
            x, y = centre(item)
            self.note(number, f"menu item {item.name!r}")
            self.mouse(x, y, "click", "1")

    def answer_file_dialog(self, number, window, where):
        """A file dialog gets a name inside the private program folder, or Escape."""
        from kvo_desktop import find_all
        field = next(find_all(window, "text", "File name:", showing=True), None)
        if field is None or self.rng.random() < 0.4:
            return self.key_escape(number, window, where)
        folder = self.desktop.program_dir
        names = [n for n in os.listdir(folder) if n.endswith((".kvo", ".pdf", ".txt"))]
        names += ["dbbackups/" + n for n in os.listdir(os.path.join(folder, "dbbackups"))] \
            if os.path.isdir(os.path.join(folder, "dbbackups")) else []
        names.append(self.rng.choice(["Übung", "trip 'one'", "a:b", "x\\y", "export"]) + self.rng.choice(
            ["", ".kvo", ".pdf", ".db"]))
        path = os.path.join(folder, self.rng.choice(names))
        self.note(number, f"file dialog {where}: {path!r} and Return")
        from kvo_desktop import centre
        self.mouse(*centre(field), "click", "1")
        self.desktop.xdotool("key", "ctrl+a", "BackSpace")
        self.desktop.xdotool("type", "--delay", "5", "--", path)
        self.desktop.xdotool("key", "Return")

    def mouse(self, x, y, *click):
        self.desktop.xdotool("mousemove", str(x), str(y))
        self.desktop.xdotool(*click)

    def take_picture(self, window):
        """The X window about to get input, as it is now (kept for a failing run), and its controls
        in words: Qt leaves some modal windows unpainted on Xvfb, which then show black."""
        with contextlib.suppress(Exception):
            self.window_text = describe(window)
        with contextlib.suppress(Exception):
            x_window = x_window_of(self.desktop, window)
            path = os.path.join(self.desktop.root, "last-window.xwd")
            taken = subprocess.run(["xwd", "-id", x_window, "-silent", "-out", path + ".new"],
                                   env=self.desktop.env, capture_output=True, timeout=30)
            if taken.returncode == 0:
                os.replace(path + ".new", path)
                self.picture = path


def x_window_of(desktop, window):
    """The X window of a top-level window of the accessibility tree: the one in its place."""
    from kvo_desktop import extents
    box = extents(window)
    out = subprocess.run(["xwininfo", "-root", "-children"], env=desktop.env, capture_output=True,
                         text=True, timeout=30).stdout
    for line in out.splitlines():
        found = WINDOW_LINE.match(line)
        if found and tuple(map(int, found.group(4, 5, 2, 3))) == box:
            return found.group(1)
    raise LookupError(f"no X window in the place of {window.name!r}")


def press_close_box(desktop, x_window):
    """What a window manager's close box does: a WM_DELETE_WINDOW message to the window."""
    import ctypes

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(desktop.display.encode())
    if not display:
        raise OSError(f"cannot open the display {desktop.display}")
    try:
        event = ClientMessage(type=33, window=int(x_window, 16), format=32,
                              message_type=xlib.XInternAtom(display, b"WM_PROTOCOLS", 0))
        event.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        xlib.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def describe(window, budget=150):
    """The window's title and its shown controls, one a line: role, name and the text they hold."""
    import pyatspi
    from kvo_desktop import text_of
    lines, queue, seen = [f"{window.getRoleName()} {window.name!r}"], [(window, 1)], 0
    while queue and seen < budget:
        node, depth = queue.pop()
        for i in reversed(range(min(node.childCount, 40))):
            child = node.getChildAtIndex(i)
            seen += 1
            if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
                queue.append((child, depth + 1))
        if node is not window:
            text = ""
            if node.getRoleName() == "text":
                with contextlib.suppress(Exception):
                    text = f" holding {text_of(node)[:200]!r}"
            lines.append("  " * depth + f"{node.getRoleName()} {node.name!r}{text}")
    return "\n".join(lines) + "\n"


def is_file_dialog(window):
    from kvo_desktop import find_all
    return next(find_all(window, "text", "File name:", showing=True), None) is not None


def weighted(rng, choices):
    total = sum(weight for _, weight in choices)
    pick = rng.uniform(0, total)
    for choice, weight in choices:
        pick -= weight
        if pick <= 0:
            return choice
    return choices[-1][0]


def random_text(rng):
    """A line as a user might type or paste it: pieces of the awkward kinds, now and then a very
    long one."""
    if rng.random() < 0.08:
        return "".join(rng.choice(LETTERS) for _ in range(rng.randrange(200, 1200)))
    return "".join(rng.choice(PIECES) if rng.random() < 0.6 else rng.choice(LETTERS)
                   for _ in range(rng.randrange(1, 8)))


# ----- one run ---------------------------------------------------------------------------------

class Run:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.faults = []
        self.evidence = os.path.join(args.evidence, f"seed-{args.seed}")
        self.traps = Traps(scratch, args.build)

    def prepare(self, program_dir):
        put_sample_trip(program_dir)
        if self.args.stand_in:
            shutil.copyfile(self.args.stand_in, os.path.join(program_dir, "Kestavo"))
            with open(os.path.join(program_dir, "standin.conf"), "w") as f:
                f.write(self.args.fault + "\n")

    def run(self):
        import kvo_desktop
        from kvo_desktop import Desktop
        shutil.rmtree(self.evidence, ignore_errors=True)
        os.makedirs(self.evidence)
        os.environ["KVO_E2E_EVIDENCE"] = self.evidence
        tempfile.tempdir = self.scratch
        actions_path = os.path.join(self.evidence, "actions.txt")
        desktop = trapped_desktop(Desktop, self.traps)(prepare=self.prepare)
        desktop.__enter__()
        monkey = None
        try:
            with open(actions_path, "w", encoding="utf-8") as log:
                log.write(f"seed {self.args.seed}, {self.args.seconds} s\n")
                monkey = Monkey(desktop, random.Random(self.args.seed), log)
                desktop.window(MAIN_TITLE, kvo_desktop.START_TIMEOUT)
                if self.args.clipboard is not None:
                    desktop.put_on_clipboard(self.args.clipboard)
                    log.write(f"clipboard and selection hold {self.args.clipboard!r}\n")
                self.play(desktop, monkey)
                if desktop.running():
                    self.close_and_exit(desktop, monkey)
            self.check_files(desktop)
        except Exception as error:
            self.faults.append(f"the run could not go on: {error}")
            traceback.print_exc()
        finally:
            self.finish(desktop, monkey)
        return 1 if self.faults else 0

    def play(self, desktop, monkey):
        deadline = time.monotonic() + self.args.seconds
        number = 0
        while time.monotonic() < deadline and desktop.running():
            number += 1
            try:
                monkey.step(number)
            except Exception as error:   # windows come and go under the tree; the run goes on
                first_line = (str(error).splitlines() or [type(error).__name__])[0]
                monkey.note(number, f"  (the action did not go through: {first_line[:200]})")
            time.sleep(monkey.rng.uniform(0.05, 0.3))
        if not desktop.running():
            code = desktop.program.poll()
            how = f"killed by signal {-code}" if code < 0 else f"with exit code {code}"
            self.faults.append(f"the program ended during the run, {how}, after action {number}")
            desktop.runs[-1].exit_seen = True

    def main_window_answers(self, desktop):
        from kvo_desktop import extents, wait_for, DesktopError
        try:
            return wait_for("the main window to answer", lambda: next(
                (extents(w) for w in desktop.windows() if w.name == MAIN_TITLE), None), ANSWER_TIMEOUT)
        except DesktopError:
            self.faults.append(f"the main window did not answer within {ANSWER_TIMEOUT} s")
            return None

    def close_and_exit(self, desktop, monkey):
        """Answers or closes the other windows (one that resists five tries stays open), then
        File > Exit; answers what that asks."""
        if not self.main_window_answers(desktop):
            return
        monkey.note(0, "-- closing the windows, then File > Exit")
        deadline = time.monotonic() + 120
        tries = {}
        exit_chosen = None
        while desktop.running() and time.monotonic() < deadline:
            with contextlib.suppress(Exception):
                shown = desktop.windows()
                closable = [w for w in shown if w.name != MAIN_TITLE and tries.get(w.name, 0) < 5]
                if monkey.open_menus(shown):
                    monkey.note(0, "close the menu with Escape")
                    desktop.xdotool("key", "Escape")
                elif closable:
                    window = monkey.target(closable, [])
                    tries[window.name] = tries.get(window.name, 0) + 1
                    close_one(desktop, monkey, window, tries[window.name])
                elif exit_chosen is None or time.monotonic() > exit_chosen + 10:
                    exit_chosen = time.monotonic()
                    tries.clear()   # what File > Exit asks is answered afresh
                    monkey.note(0, "File > Exit")
                    desktop.click(desktop.menu_item("File", timeout=5))
                    desktop.click(desktop.menu_item("Exit", timeout=5))
            time.sleep(0.3)
        try:
            code = desktop.wait_for_exit(EXIT_TIMEOUT)
        except Exception:
            self.faults.append("File > Exit did not end the program" if exit_chosen else
                               "the windows could not be closed to reach File > Exit")
            return
        if code != 0:
            how = f"was killed by signal {-code}" if code < 0 else f"ended with exit code {code}"
            self.faults.append(f"after File > Exit the program {how}")

    def check_files(self, desktop):
        if desktop.running():
            desktop.program.kill()
            desktop.program.wait(timeout=30)
            desktop.runs[-1].exit_seen = True
        self.faults += database_faults(desktop.program_dir, desktop.database)
        self.faults += [f"written outside the private folder: {path}" for path in self.traps.written()]

    def finish(self, desktop, monkey):
        from kvo_desktop import sanitizer_reports
        for run in desktop.runs:
            if run.process.poll() is None:
                run.process.kill()
                run.process.wait(timeout=30)
            with contextlib.suppress(OSError):
                with open(os.path.join(desktop.root, run.log), errors="replace") as f:
                    self.faults += [f"sanitizer report in {run.log}: {line}" for line in sanitizer_reports(f.read())]
            run.exit_seen = True
        if self.faults:
            self.keep_pictures(desktop, monkey)
        desktop.stop(failing=bool(self.faults))
        with open(os.path.join(self.evidence, "verdict.txt"), "w", encoding="utf-8") as f:
            f.write("".join(fault + "\n" for fault in self.faults) or "passed\n")
        for fault in self.faults:
            print(f"seed {self.args.seed}: {fault}")
        if not self.faults and not self.args.keep:
            shutil.rmtree(self.evidence, ignore_errors=True)
        else:
            print(f"seed {self.args.seed}: evidence kept in {self.evidence}")

    def keep_pictures(self, desktop, monkey):
        """The window the last action went to, as it was just before it, and the screen now."""
        picture = monkey.picture if monkey else None
        if monkey and monkey.window_text:
            with open(os.path.join(self.evidence, "last-window.txt"), "w", encoding="utf-8") as f:
                f.write(monkey.window_text)
        if picture:
            with contextlib.suppress(Exception):
                png = os.path.join(self.evidence, "last-window.png")
                if not shutil.which("convert") or subprocess.run(
                        ["convert", picture, png], capture_output=True, timeout=60).returncode != 0:
                    shutil.copy(picture, os.path.join(self.evidence, "last-window.xwd"))
        with contextlib.suppress(Exception):
            desktop.screenshot(os.path.join(self.evidence, "screen.png"))


def trapped_desktop(desktop_class, traps):
    """The harness's desktop, whose program starts in the trapping mount namespace."""
    import kvo_desktop

    class TrappedDesktop(desktop_class):
        def _launch_program(self):
            address = self.env.get("DBUS_SESSION_BUS_ADDRESS", "")
            sockets = [part.split("=", 1)[1] for part in address.replace(";", ",").split(",")
                       if part.startswith(("unix:path=", "path="))]
            sockets.append(f"/tmp/.X11-unix/X{self.display.lstrip(':')}")
            saved = kvo_desktop.WRAPPER
            kvo_desktop.WRAPPER = traps.wrapper(sockets) + saved
            try:
                return super()._launch_program()
            finally:
                kvo_desktop.WRAPPER = saved

    return TrappedDesktop


def close_one(desktop, monkey, window, tries):
    """Closes a window as a user would: a button that closes it or Escape, and from the third try
    on its close box."""
    from kvo_desktop import find_all
    if tries >= 3:
        monkey.note(0, f"close {window.name!r} with its close box")
        return press_close_box(desktop, x_window_of(desktop, window))
    for name in ("Cancel", "Close", "No", "OK", "Done"):
        button = next(find_all(window, "push button", name, showing=True), None)
        if button is not None and monkey.rng.random() < 0.5:
            monkey.note(0, f"close {window.name!r} with {name!r}")
            desktop.click(button)
            return
    monkey.note(0, f"close {window.name!r} with Escape")
    label = next(find_all(window, "label", showing=True), None)
    if label is not None:   # the focus, as a click gives it (a blocked window takes none)
        desktop.click(label)
    desktop.xdotool("key", "Escape")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("seed", type=int)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--build", default=os.environ.get("KVO_BUILD_DIR") or os.path.join(SOURCE, "build"))
    parser.add_argument("--evidence", default=None)
    parser.add_argument("--keep", action="store_true", help="keep the actions of a passing run too")
    parser.add_argument("--clipboard", default=None, metavar="TEXT",
                        help="put TEXT on the clipboard and the primary selection before the first action")
    parser.add_argument("--stand-in", default=None)
    parser.add_argument("--fault", default="")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.evidence = os.path.abspath(args.evidence or os.path.join(args.build, "monkey-evidence"))
    scratch = os.environ.get(INSIDE)
    if not scratch:
        return run_isolated(sys.argv[1:])
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=0755", "tmpfs", scratch], check=True)
    os.environ["KVO_BUILD_DIR"] = args.build
    sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
    try:
        return Run(args, scratch).run()
    except Exception:
        traceback.print_exc()
        return 2


if __name__ == "__main__":
    sys.exit(main())
