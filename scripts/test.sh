#!/usr/bin/env bash
# The test command: set-up, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then every test through ctest; then the tests
# labelled "threads" in a ThreadSanitizer build; then every fuzz target over
# its seeds (scripts/fuzz.sh --ci, a clang build of its own).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build=${PANDREL_TEST_BUILD:-$here/build/test}
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DPANDREL_SANITIZE=ON -DPANDREL_BENCH=OFF
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)

# The tests labelled "threads" again under ThreadSanitizer, which cannot run
# beside AddressSanitizer: a build folder of its own, holding only what those
# tests need (the target pandrel_threads_tests). Any report fails the run.
tsan=${PANDREL_TSAN_BUILD:-$here/build/tsan}
PANDREL_BUILD_TARGET=pandrel_threads_tests "$here/scripts/build.sh" "$tsan" \
  -DCMAKE_BUILD_TYPE=Debug -DPANDREL_TSAN=ON -DPANDREL_BENCH=OFF
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cd "$tsan"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 -L threads

# Every fuzz target over its seeds, and the kill harness.
"$here/scripts/fuzz.sh" --ci
