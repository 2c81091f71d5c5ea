#!/usr/bin/python3
"""Runs a command with Qt on an X display of its own: usage on_private_display.py PROGRAM [ARGS].

For the tests that need what only a real X server has (the clipboard and the selection as a
fresh desktop has them, empty). The display is started as the end-to-end harness starts one (a
random number in the hundreds, checked to be ours) and stopped when the command ends; the
command's exit code is this script's, a death by a signal an exit code of 128 + the signal.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from kvo_desktop import Desktop  # noqa: E402


class PrivateDisplay(Desktop):
    """A desktop with only its X display: no program folder, no buses, no program."""

    def __enter__(self):
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.root, "KVO_E2E_SESSION": self.marker}
        try:
            self._start_display()
        except BaseException:
            self.stop(failing=True)
            raise
        return self


def main(argv):
    if not argv:
        sys.exit(__doc__)
    with PrivateDisplay() as desktop:
        env = dict(os.environ, DISPLAY=desktop.display, QT_QPA_PLATFORM="xcb")
        code = subprocess.run(argv, env=env).returncode
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
