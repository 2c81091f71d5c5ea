#!/usr/bin/env python3
"""Runs a report benchmark of two builds side by side, the runs interleaved, and prints for each
figure that the benchmark prints in milliseconds the median of each build and which is slower.

    bench/report/side_by_side.py OLD_BUILD NEW_BUILD BENCHMARK [RUNS]

OLD_BUILD and NEW_BUILD are build folders (e.g. a worktree of an older commit, built with the same
ccache settings: `git worktree add ../old COMMIT`, then in it `cmake -S . -B build -G Ninja
-DCMAKE_BUILD_TYPE=RelWithDebInfo` and `ninja -C build BENCHMARK kvo_empty_db`); BENCHMARK is the
name of a program in bench/report (e.g. bench_report_shopping_list); RUNS (5) runs of each."""
import os
import re
import statistics
import subprocess
import sys

FIGURE = re.compile(r"^(?P<label>.*?)(?P<ms>\d+(?:\.\d+)?) ms")


def figures(build, benchmark):
    """The benchmark's figures in milliseconds, by their place and label."""
    environment = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    output = subprocess.run([os.path.join(build, "bench", "report", benchmark)], capture_output=True,
                            text=True, check=True, env=environment).stdout
    found, heading = {}, ""
    for line in output.splitlines():
        match = FIGURE.match(line)
        if not match:
            heading = line.strip()
            continue
        label = match.group("label").strip(" :=") or heading
        found[f"{heading} | {label}" if line.startswith(" ") else label] = float(match.group("ms"))
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    old, new, benchmark = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    seen = {old: [], new: []}
    for _ in range(runs):
        for build in (old, new):
            seen[build].append(figures(build, benchmark))
    print(f"{benchmark}: the median of {runs} runs of each build, interleaved; load {os.getloadavg()[0]:.1f}")
    for label in seen[new][0]:
        if not all(label in run for run in seen[old] + seen[new]):
            continue
        a = statistics.median(run[label] for run in seen[old])
        b = statistics.median(run[label] for run in seen[new])
        slower = "new" if b >= a else "old"
        print(f"  {label}: old {a:.1f} ms, new {b:.1f} ms, new / old {b / a:.2f}x ({slower} is slower)")


if __name__ == "__main__":
    main()
