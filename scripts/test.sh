#!/usr/bin/env bash
# The test command: set-up, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then every test through ctest, then every fuzz
# target over its seeds (scripts/fuzz.sh --ci, a clang build of its own).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build=${PANDREL_TEST_BUILD:-$here/build/test}
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DPANDREL_SANITIZE=ON -DPANDREL_BENCH=OFF
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)
"$here/scripts/fuzz.sh" --ci
