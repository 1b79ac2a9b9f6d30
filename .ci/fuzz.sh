#!/bin/sh
# CI step: every fuzz target for 30 seconds; any finding fails the step.
# Installs clang 14 and its libFuzzer runtime when this machine lacks them.
set -eu

fuzzer_links() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
    clang++-14 -x c++ -fsanitize=fuzzer,address,undefined - -o /tmp/vork-fuzz-probe.$$ >/dev/null 2>&1
}

if ! command -v clang++-14 >/dev/null 2>&1 || ! fuzzer_links; then
  apt-get install -y clang-14 libclang-rt-14-dev || { apt-get update && apt-get install -y clang-14 libclang-rt-14-dev; }
fi
rm -f /tmp/vork-fuzz-probe.$$

# The work folder lives in this checkout, so no earlier checkout's build is reused.
repo=$(cd "$(dirname "$0")/.." && pwd)
# Warnings are errors in CI, so the fuzz build asks for that too.
export VORK_WERROR=ON
exec "$repo/fuzz/run.sh" 30 "${VORK_FUZZ_WORK:-$repo/build-fuzz}"
