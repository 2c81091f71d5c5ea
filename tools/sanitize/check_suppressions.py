#!/usr/bin/python3
"""Fails unless every line of a sanitizer's suppression file names only a shared library that is
not built from our source.

A suppression's pattern matches any frame whose function, file or library name contains it, and
our frames instantiate the templates of Qt's and the standard library's headers (qobjectdefs.h,
std_function.h, invoke.h): a function, file or header name, or a library of ours, would hide
faults in our own code. So every line that is neither blank nor a comment must be KIND:LIBRARY,
LIBRARY a file name such as libQt6Core.so.6 that is no file name of an add_library target of
this source tree.

A foreign library's frames stand in the stacks of our own faults too, wherever it calls our code
or starts our threads: so a line of a kind that matches stacks must be one of KNOWN_SAFE, each
with the reason why its library's frames never stand in a stack of ours. And no source of the
tree may compile in a suppression list of its own.

Usage: check_suppressions.py tsan|lsan FILE [SOURCE_FOLDER]
"""
import os
import re
import sys

KINDS = {
    "tsan": {"race", "race_top", "thread", "mutex", "signal", "deadlock", "called_from_lib"},
    "lsan": {"leak"},
}
# Every kind but called_from_lib hides a whole report when a frame of any of its stacks matches:
# the accesses', the allocation's, those that started its threads. called_from_lib only makes
# ThreadSanitizer ignore the calls that the library itself makes to the functions it intercepts.
STACK_KINDS = {"race", "race_top", "thread", "mutex", "signal", "deadlock", "leak"}
# The lines of a stack-matching kind that hide no frame of ours. ThreadSanitizer's stacks hold our
# instrumented functions, each with the place it was called from, and the caller of each function it
# intercepts (malloc, memcpy, pthread_create...); LeakSanitizer's hold every frame. Any library that
# calls a function of ours stands in them right under it: Qt Widgets calls our widgets' event(),
# closeEvent and paintEvent, Qt Core our event handlers and slots, libstdc++ the body of our
# std::thread, libc our main. So does one that starts a thread of ours (Qt Core, every WThread).
# A library not shown to do neither (Qt Gui, say) is no line of this list.
KNOWN_SAFE = {
    "race:libglib-2.0.so.0":
        "GLib calls none of our functions (its main loop calls Qt Core's dispatcher, which calls our "
        "handlers) and starts none of our threads: under ThreadSanitizer its frames stand only in the "
        "stacks of its own calls on its own blocks",
    "leak:libfontconfig.so.1":
        "fontconfig calls none of our functions and we call none of its: its frames stand only in "
        "the stacks of what it allocates for Qt Gui",
}
LIBRARY = re.compile(r"lib[A-Za-z0-9_+.-]*\.so(\.[0-9]+)*")
ADD_LIBRARY = re.compile(r"\badd_library\s*\(\s*([A-Za-z0-9_.+-]+)")
OUTPUT_NAME = re.compile(r"\bOUTPUT_NAME\s+\"?([A-Za-z0-9_.+-]+)")
HERE = os.path.dirname(os.path.abspath(__file__))
# A program that defines one of these functions hands the sanitizer suppressions of its own.
COMPILED_SUPPRESSIONS = ("__tsan_default_suppressions", "__lsan_default_suppressions")
SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")


def source_texts(source, wanted):
    """(path, text) of every file of the tree whose name wanted() accepts; build folders skipped."""
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = [name for name in subfolders
                         if name != ".git" and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]
        for name in files:
            if wanted(name):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(path, source), f.read()


def our_libraries(source):
    """The shared file name (libNAME.so) of every library this tree adds, each with the CMake file
    that adds it; a static one too, in case it is ever built shared."""
    libraries = {}
    for path, text in source_texts(source, lambda name: name == "CMakeLists.txt" or name.endswith(".cmake")):
        for target in ADD_LIBRARY.findall(text) + OUTPUT_NAME.findall(text):
            libraries["lib" + target + ".so"] = path
    return libraries


def compiled_suppression_faults(source):
    """The sources that define a suppression list of their own, which the sanitizer would put in
    force beside the checked file."""
    return [f"{path} defines {name}(): its lines would be in force beside the checked file"
            for path, text in source_texts(source, lambda name: name.endswith(SOURCE_ENDINGS))
            for name in COMPILED_SUPPRESSIONS if name in text]


def line_fault(sanitizer, line, libraries):
    """Why the line may not stand in the sanitizer's suppression file, or None when it may."""
    line = line.strip()
    if not line or line.startswith("#"):
        return None
    kind, colon, pattern = line.partition(":")
    if not colon or kind not in KINDS[sanitizer]:
        return f"is no {sanitizer} suppression (kinds: {', '.join(sorted(KINDS[sanitizer]))})"
    if not LIBRARY.fullmatch(pattern):
        return "names no shared library: a function, file or header name would hide our own frames"
    # The pattern matches any library whose path contains it, a versioned file of ours too.
    for library, where in sorted(libraries.items()):
        if pattern in library or pattern.startswith(library + "."):
            return f"names {library}, which is built from our source ({where})"
    if kind in STACK_KINDS and line not in KNOWN_SAFE:
        return (f"hides every report with a frame of {pattern} in any of its stacks, and a library that "
                "calls our code or starts our threads stands under our own frames there (Qt Widgets "
                "calls our event(), closeEvent and paintEvent): only a line of KNOWN_SAFE in "
                "tools/sanitize/check_suppressions.py, with the reason why its library never does, may stand")
    return None


def file_faults(sanitizer, path, libraries):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    faults = []
    for number, line in enumerate(lines, 1):
        fault = line_fault(sanitizer, line, libraries)
        if fault:
            faults.append(f"{path}:{number}: {line.strip()!r} {fault}")
    return faults


def main(argv):
    if len(argv) not in (3, 4) or argv[1] not in KINDS:
        print(__doc__.rstrip().splitlines()[-1], file=sys.stderr)
        return 2
    source = argv[3] if len(argv) == 4 else os.path.dirname(os.path.dirname(HERE))
    try:
        faults = file_faults(argv[1], argv[2], our_libraries(source)) + compiled_suppression_faults(source)
    except OSError as error:
        print(f"cannot read {error.filename}: {error.strerror}", file=sys.stderr)
        return 1
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("only the checked file's lines may be in force, and they may name only a shared library not "
              "built from our source, by a kind that matches stacks only one known never to stand in a "
              "stack of ours", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
