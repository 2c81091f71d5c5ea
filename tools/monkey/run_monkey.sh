#!/usr/bin/env bash
# Long runs of the monkey on the program built with AddressSanitizer and UndefinedBehaviorSanitizer:
#   tools/monkey/run_monkey.sh SECONDS [SEED...]
# Each seed gets SECONDS of random input, one run after the other; without seeds, KVO_MONKEY_RUNS
# (10) seeds drawn at random. KVO_BUILD_DIR names the build (build-asan); when it holds no staged
# program, only the program is built there, with the sanitizers. A failing run's seed, actions,
# last window and output are kept in <build>/monkey-evidence/seed-SEED. Exit code 1 when a run failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:?usage: run_monkey.sh SECONDS [SEED...]}
shift
build=${KVO_BUILD_DIR:-$here/build-asan}
# As the sanitized test run has them: leaks checked at exit against the checked suppressions, the
# first undefined behaviour ends it.
source "$here/tools/sanitize/sanitizer_options.sh"
if [ ! -x "$build/Kestavo/Kestavo" ]; then
  "$here/tools/sanitize/configure_sanitized.sh" "$build"
  cmake --build "$build" -j"${KVO_SANITIZE_JOBS:-6}" --target Kestavo Kestavo/Kestavo.chm Kestavo/KestavoEmpty.db \
    Kestavo/libkvocollate.so Kestavo/libkvohandheld.so
fi
seeds=("$@")
if [ ${#seeds[@]} -eq 0 ]; then
  for _ in $(seq "${KVO_MONKEY_RUNS:-10}"); do seeds+=("$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')"); done
fi
passed=0
failed=0
for seed in "${seeds[@]}"; do
  if /usr/bin/python3 "$here/tools/monkey/monkey.py" --seconds "$seconds" --build "$build" \
      --evidence "$build/monkey-evidence" "$seed"; then
    echo "seed $seed: passed ($seconds s)"
    passed=$((passed + 1))
  else
    echo "seed $seed: FAILED ($seconds s), evidence in $build/monkey-evidence/seed-$seed"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
