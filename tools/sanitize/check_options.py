#!/usr/bin/python3
"""Fails unless the checked suppression file is the only one that a sanitizer run can put in force.

The sanitizer splits its options at blanks, tabs, line ends, colons and commas, takes a quoted
value up to its closing quote and the next option right after that quote, lets a later option
win over an earlier one, and reads more options from the file that include= or
include_if_exists= names. So the file's path must be one option value, and no option variable
of the environment may name a suppression file or a file of options. The variables are split
here at each of those characters and at every quote: every option that the sanitizer reads
starts one of the parts.

Usage: check_options.py FILE_VARIABLE FILE [OPTION_VARIABLE...]
"""
import os
import re
import sys

SPLIT = re.compile(r"[\s,:'\"]+")
# The options that put another suppression file in force, or read options from a file.
NAMING_A_FILE = {
    "suppressions": "names a suppression file",
    "include": "reads options from a file, which may name a suppression file",
    "include_if_exists": "reads options from a file, which may name a suppression file",
}


def path_fault(path):
    """Why the sanitizer would not read the whole path as the suppressions' value, or None."""
    if SPLIT.search(path):
        return "holds a blank, tab, colon, comma or quote, at which the sanitizer would cut it"
    return None


def option_faults(variable, value):
    """What in the value of an option variable could put another suppression file in force."""
    faults = []
    for part in SPLIT.split(value):
        name, equals, _ = part.partition("=")
        if equals and name in NAMING_A_FILE:
            faults.append(f"{variable} {NAMING_A_FILE[name]}: {part!r}")
    return faults


def main(argv):
    if len(argv) < 3:
        print(__doc__.rstrip().splitlines()[-1], file=sys.stderr)
        return 2
    file_variable, path, option_variables = argv[1], argv[2], argv[3:]
    faults = []
    if fault := path_fault(path):
        faults.append(f"the suppression file {path!r} {fault}")
    for variable in option_variables:
        faults += option_faults(variable, os.environ.get(variable, ""))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"only the checked suppression file may be in force: give another one in {file_variable}",
              file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
