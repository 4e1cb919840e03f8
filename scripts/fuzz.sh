#!/usr/bin/env bash
# Fuzzing and the kill harness.
#
#   scripts/fuzz.sh [seconds]   builds the fuzz targets (clang, build/fuzz), runs
#                               each for that long (default 60) on a corpus kept
#                               in build/fuzz/corpus, then runs the kill harness
#                               of every user file writer with PANDREL_KILL_COUNT
#                               kills (default 300) in the sanitized build
#   scripts/fuzz.sh --ci        builds the fuzz targets and runs each over its
#                               seeds and a few seconds more (the test command's
#                               step); fails when a target finds anything
#
# Targets run side by side (PANDREL_FUZZ_PARALLEL, default and at most 5) under
# nice. Findings land in build/fuzz/findings/<target>/; a summary table ends
# the run. A target that finds something is started again until its time is
# used up (at most PANDREL_FUZZ_RESTARTS times), so one fault does not hide
# the others.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

ci=0
seconds=60
case "${1:-}" in
  --ci) ci=1; seconds=${PANDREL_FUZZ_CI_SECONDS:-3} ;;
  '') ;;
  *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds] | --ci" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac
parallel=${PANDREL_FUZZ_PARALLEL:-5}
if [ "$parallel" -gt 5 ]; then parallel=5; fi
restarts=${PANDREL_FUZZ_RESTARTS:-5}

"$here/scripts/setup.sh"
build=${PANDREL_FUZZ_BUILD:-$here/build/fuzz}
CC=clang CXX=clang++ "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DPANDREL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

targets=()
for source in "$here"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  targets+=("$name")
done

# Platform roots of the targets: in memory where the machine has it (every
# INI and registry write is flushed to disk otherwise).
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=$build
scratch=$(mktemp -d "$scratch_parent/pandrel-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# run_target <name>: fuzzes for $seconds and writes "<execs> <corpus> <findings>"
# to $scratch/<name>.result.
run_target() {
  local name=$1
  local binary=$build/fuzz/fuzz_$name
  local seeds=$here/fuzz/seeds/$name
  local findings=$build/findings/$name
  local corpus log=$build/logs/$name.log
  if [ "$ci" = 1 ]; then corpus=$scratch/corpus-$name; else corpus=$build/corpus/$name; fi
  rm -rf "$findings"
  mkdir -p "$findings" "$corpus" "$seeds" "$(dirname "$log")" "$scratch/tmp-$name"
  : >"$log"
  local execs=0 started end left runs=0
  started=$(date +%s)
  end=$((started + seconds))
  while :; do
    left=$((end - $(date +%s)))
    [ "$left" -ge 1 ] || break
    local status=0
    TMPDIR=$scratch/tmp-$name nice -n 10 "$binary" "$corpus" "$seeds" \
      -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
      -print_final_stats=1 -artifact_prefix="$findings/" >"$log.run" 2>&1 || status=$?
    runs=$((runs + 1))
    # The largest count of executions the run reported.
    local got
    got=$(grep -aoE '^(#[0-9]+|stat::number_of_executed_units: +[0-9]+)' "$log.run" | grep -oE '[0-9]+$' |
          sort -n | tail -1 || true)
    execs=$((execs + ${got:-0}))
    cat "$log.run" >>"$log"
    rm -f "$log.run"
    echo "---- run $runs ended with status $status" >>"$log"
    [ "$status" -ne 0 ] || break
    [ "$ci" = 0 ] && [ "$runs" -le "$restarts" ] || break
  done
  local count
  count=$(find "$findings" -type f | wc -l)
  # A run that failed without leaving an input (a target that does not start)
  # is a finding too.
  if [ "$count" -eq 0 ] && grep -q 'ended with status [1-9]' "$log"; then count=1; fi
  echo "$execs $(find "$corpus" -type f | wc -l) $count $(( $(date +%s) - started ))" >"$scratch/$name.result"
}

echo "fuzz: ${#targets[@]} targets, $seconds s each, $parallel at a time"
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
printf '\n%-14s %8s %12s %9s %8s %9s\n' target seconds executions exec/s corpus findings
for name in "${targets[@]}"; do
  read -r execs corpus count took <"$scratch/$name.result"
  rate=$((took > 0 ? execs / took : execs))
  printf '%-14s %8s %12s %9s %8s %9s\n' "$name" "$took" "$execs" "$rate" "$corpus" "$count"
  if [ "$count" -gt 0 ]; then failed=1; fi
done
if [ "$failed" = 1 ]; then
  echo
  echo "fuzz: findings (inputs in $build/findings, logs in $build/logs):"
  find "$build/findings" -type f | sort | sed 's/^/  /'
fi

if [ "$ci" = 1 ]; then exit "$failed"; fi

# The kill harness: every test program named *KillSafe_test, in the sanitized
# build of the test command, with PANDREL_KILL_COUNT kills per store.
test_build=${PANDREL_TEST_BUILD:-$here/build/test}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -G Ninja -S "$here" -B "$test_build" "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DPANDREL_SANITIZE=ON -DPANDREL_BENCH=OFF >/dev/null
# A test program's target is its path below tests/ with "_" for "/".
mapfile -t kill_programs < <(cd "$here/tests" && find . -name '*KillSafe_test.cpp' | sed 's|^\./||; s|\.cpp$||; s|/|_|g' | sort)
export PANDREL_KILL_COUNT=${PANDREL_KILL_COUNT:-300}
echo
echo "kill harness: ${#kill_programs[@]} programs, $PANDREL_KILL_COUNT kills per store"
cmake --build "$test_build" --parallel "${PANDREL_JOBS:-5}" --target "${kill_programs[@]}" >/dev/null
for program in "${kill_programs[@]}"; do
  log=$build/logs/$program.log
  status=0
  "$test_build/tests/$program" >"$log" 2>&1 || status=$?
  grep -a '^kill harness' "$log" | sed 's/^/  /' || true
  if [ "$status" -ne 0 ]; then
    echo "  $program failed (log: $log)"
    failed=1
  fi
done
exit "$failed"
