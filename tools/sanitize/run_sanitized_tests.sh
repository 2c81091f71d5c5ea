#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs every test there, end-to-end ones included, with leak checking on; any sanitizer report
# fails its test. (valgrind cannot run a sanitized program, so its end-to-end run is left to the
# plain build.)
# Before anything is built it fails unless every leak suppression names only a shared library
# not built from our source, or one known never to stand in a stack of ours
# (tools/sanitize/check_suppressions.py). It sets all three sanitizer option variables itself, so
# that no suppression file or file of options of the user's environment reaches the run.
#   tools/sanitize/run_sanitized_tests.sh [BUILD_FOLDER]
# KVO_SANITIZE_JOBS sets the build's parallel jobs (6), KVO_SANITIZE_TESTS the tests run at once (4),
# KVO_LSAN_SUPPRESSIONS another leak suppression file (tools/sanitize/lsan.supp).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-asan}
source "$here/tools/sanitize/sanitizer_options.sh"
jobs=${KVO_SANITIZE_JOBS:-6}
parallel=${KVO_SANITIZE_TESTS:-4}
"$here/tools/sanitize/configure_sanitized.sh" "$build"
cmake --build "$build" -j"$jobs"
# The end-to-end tests preload libfaketime ahead of the sanitizer runtime.
ctest --test-dir "$build" --output-on-failure -j"$parallel"
