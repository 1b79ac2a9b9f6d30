#!/bin/sh
# Builds every fuzz target with clang 14 and libFuzzer under AddressSanitizer
# and UBSan, then runs each one for SECONDS (default 30) on a scratch copy of
# its seed corpus, all targets side by side. Fails when a target finds
# anything: a crash, a sanitizer report, a broken property, a leak or a
# timeout. Findings and logs stay in WORK (default /tmp/vork-fuzz).
#   fuzz/run.sh [SECONDS] [WORK]
# VORK_WERROR=ON in the environment makes compiler warnings errors, as CI
# does; by default they are only shown.
set -eu

seconds=${1:-30}
work=${2:-/tmp/vork-fuzz}
here=$(cd "$(dirname "$0")" && pwd)
targets="filters_fuzz listing_fuzz long_line_fuzz dizlist_fuzz"

# A build folder left by another checkout cannot be reused: start it afresh.
if [ -f "$work/build/CMakeCache.txt" ] && ! grep -qF "CMAKE_HOME_DIRECTORY:INTERNAL=$here" "$work/build/CMakeCache.txt"; then
  rm -rf "$work/build"
fi
cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVORK_WERROR="${VORK_WERROR:-OFF}" >/dev/null
ninja -C "$work/build"

pids=""
for t in $targets; do
  rm -rf "$work/$t"
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  cp "$here/corpus/$t"/* "$work/$t/corpus/"
  "$work/build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$t/findings/" "$work/$t/corpus" >"$work/$t/log" 2>&1 &
  pids="$pids $!"
done

status=0
set -- $targets
for pid in $pids; do
  t=$1
  shift
  if wait "$pid" && [ -z "$(ls -A "$work/$t/findings")" ]; then
    echo "$t: $(grep -E '^Done [0-9]+ runs' "$work/$t/log") corpus $(ls "$work/$t/corpus" | wc -l) inputs"
  else
    echo "$t: FINDING (log: $work/$t/log, inputs: $work/$t/findings)"
    tail -n 40 "$work/$t/log"
    status=1
  fi
done
exit $status
