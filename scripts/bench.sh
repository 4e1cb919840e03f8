#!/usr/bin/env bash
# The benchmark command: set-up, a release build with the benchmarks and
# without the tests, then every benchmark program under bench/ and the
# release tour under /usr/bin/time, and one table of the figures, each with
# its goal and whether it is met.
#
#   scripts/bench.sh            build, run everything, print the table
#   scripts/bench.sh --table    print the table of the last run again
#
# PANDREL_BENCH_BUILD names the build folder (default build/bench);
# PANDREL_BENCH_ARGS are passed to every benchmark program (with
# --benchmark_repetitions=N the medians are read). Each program writes its
# results through Google Benchmark's JSON output; those files and each
# program's console output are kept in <build>/bench-runs. The exit status is
# 0 when every figure was measured, met or missed, and 1 when a program failed
# or a figure is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PANDREL_BENCH_BUILD:-$here/build/bench}
runs=$build/bench-runs

# A program that did not run to its end, noted for the table.
note_failed() { echo "$1" >>"$runs/failed"; }

# Runs one program with the demo's arguments under /usr/bin/time, which
# keeps its most resident memory in <runs>/<log>.time.
measure_whole() {
  local log=$1; shift
  local out
  out=$(mktemp -d "${TMPDIR:-/tmp}/pandrel-bench.XXXXXX")
  local start=$SECONDS
  if /usr/bin/time -v -o "$runs/$log.time" "$@" --res "$here/res" --fixtures "$here/demo" --out "$out" \
    >"$runs/$log.log" 2>&1; then
    echo "bench: $log ran in $((SECONDS - start)) s" >&2
  else
    echo "bench: $log failed, see $runs/$log.log" >&2
    note_failed "$log"
  fi
  rm -rf "$out"
}

run_all() {
  "$here/scripts/setup.sh"
  "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DPANDREL_TESTS=OFF -DPANDREL_BENCH=ON
  rm -rf "$runs"
  mkdir -p "$runs"
  local -a extra
  read -r -a extra <<<"${PANDREL_BENCH_ARGS:-}"
  local src name exe start status
  for src in "$here"/bench/*_bench.cpp; do
    name=$(basename "$src" .cpp)
    exe=$build/bench/$name
    if [[ ! -x $exe ]]; then
      echo "bench: $name was not built" >&2
      note_failed "$name (not built)"
      continue
    fi
    start=$SECONDS
    status=0
    "$exe" --benchmark_out="$runs/$name.json" --benchmark_out_format=json "${extra[@]}" >"$runs/$name.log" 2>&1 ||
      status=$?
    if ((status == 0)); then
      echo "bench: $name ran in $((SECONDS - start)) s" >&2
    else
      echo "bench: $name failed (exit $status), see $runs/$name.log" >&2
      note_failed "$name"
    fi
  done
  # The demo desktop after every screen has been shown: the tour's walk; and
  # the host's run of the library, for comparison.
  measure_whole tour "$build/bin/pandrel-tour"
  measure_whole host "$build/bin/pandrel-host" demo
}

if [[ ${1:-} == --table ]]; then
  if [[ ! -d $runs ]]; then
    echo "bench: no earlier run in $runs" >&2
    exit 1
  fi
else
  run_all
fi

# --- Reading the figures -----------------------------------------------------

# Characters, not bytes, for the widths of the table's cells (the programs
# above ran in the caller's locale).
LC_ALL=C.UTF-8

# fig <program> <run name> [counter]: the median (or the single run) of a
# benchmark, its wall time in ms or the counter's value; nothing when absent.
fig() {
  local file=$runs/$1.json
  [[ -s $file ]] || return 0
  jq -r --arg run "$2" --arg counter "${3:-}" '
    [.benchmarks[] | select(.run_name == $run and (.error_occurred // false | not))] as $all
    | ([$all[] | select(.run_type == "aggregate" and .aggregate_name == "median")]
       + [$all[] | select(.run_type == "iteration")]) | .[0] // empty
    | if $counter == "" then
        .real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1000}[.time_unit] // empty)
      else .[$counter] end
    | select(. != null)' "$file" 2>/dev/null || true
}

# bigo <program> <family>: the complexity the library fitted ("N", "NlogN"...).
bigo() {
  local file=$runs/$1.json
  [[ -s $file ]] || return 0
  jq -r --arg run "$2" '.benchmarks[] | select(.run_name == $run and .big_o != null) | .big_o' "$file" \
    2>/dev/null | head -n 1 || true
}

# The most resident memory of a measured program, in MB.
peak_mb() {
  local file=$runs/$1.time
  [[ -s $file ]] || return 0
  awk -F': *' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' "$file"
}

# A figure in ms as ns (nothing stays nothing).
in_ns() { if [[ -n ${1:-} ]]; then awk -v v="$1" 'BEGIN { print v * 1e6 }'; fi; }

# Three significant figures or so.
num() { awk -v v="$1" 'BEGIN { a = v < 0 ? -v : v; printf(a < 1 ? "%.3f" : a < 100 ? "%.1f" : "%.0f", v) }'; }

# --- The table ---------------------------------------------------------------

rows=()
misses=0
missing=0
sep=$'\x1f'
row() { rows+=("$1$sep$2$sep$3$sep$4$sep$5"); }
absent() {
  row "$1" "not measured" "$2" "MISSING" "$3"
  missing=$((missing + 1))
}

# at_most <figure> <limit> <unit> <source> <value>
at_most() {
  local figure=$1 limit=$2 unit=$3 source=$4 value=${5:-}
  if [[ -z $value ]]; then
    absent "$figure" "≤ $limit $unit" "$source"
    return
  fi
  local result
  if awk -v v="$value" -v l="$limit" 'BEGIN { exit !(v <= l) }'; then
    result=pass
  else
    result="miss by $(num "$(awk -v v="$value" -v l="$limit" 'BEGIN { print v - l }')") $unit"
    misses=$((misses + 1))
  fi
  row "$figure" "$(num "$value") $unit" "≤ $limit $unit" "$result" "$source"
}

# info <figure> <unit> <source> <value>: a figure no goal is set for.
info() {
  if [[ -z ${4:-} ]]; then
    absent "$1" "none" "$3"
  else
    row "$1" "$(num "$4") $2" "none" "-" "$3"
  fi
}

# linear <figure> <source> <fitted complexity> <smallest n> <its ms> <largest n> <its ms>:
# linear when the time per element at the largest size is at most 1.25x
# that at the smallest (N log N would be 1.4x over 1,024 to 16,384); the
# complexity the library fitted is shown beside it, as its fit between N and
# N log N turns on the noise of a shared machine.
linear() {
  local goal="linear (per element ≤ 1.25×)"
  if [[ -z ${5:-} || -z ${7:-} ]]; then
    absent "$1" "$goal" "$2"
    return
  fi
  local per
  per=$(awk -v a="$4" -v ta="$5" -v b="$6" -v tb="$7" 'BEGIN { printf "%.2f", (tb / ta) / (b / a) }')
  local value
  value="$(awk -v a="$4" -v b="$6" 'BEGIN { printf "%g", b / a }')× the elements, ${per}× the time per element"
  if [[ -n ${3:-} ]]; then value+="; fit O($3)"; fi
  if awk -v r="$per" 'BEGIN { exit !(r <= 1.25) }'; then
    row "$1" "$value" "$goal" pass "$2"
  else
    row "$1" "$value" "$goal" "miss: ${per}× per element" "$2"
    misses=$((misses + 1))
  fi
}

# same_cost <figure> <source> <small> <large>: the large case within 1.25x
# of the small one.
same_cost() {
  if [[ -z ${3:-} || -z ${4:-} ]]; then
    absent "$1" "the same (≤ 1.25×)" "$2"
    return
  fi
  local ratio
  ratio=$(awk -v s="$3" -v l="$4" 'BEGIN { printf "%.2f", l / s }')
  local result=pass
  if ! awk -v r="$ratio" 'BEGIN { exit !(r <= 1.25) }'; then
    result="miss: ${ratio}×"
    misses=$((misses + 1))
  fi
  row "$1" "$(num "$3") / $(num "$4") ms (${ratio}×)" "the same (≤ 1.25×)" "$result" "$2"
}

at_most "ODInitDesktopMgr to the first composed frame, 1920×1080, every addin of the mask" 100 ms \
  "DesktopFrame_bench BM_InitToFirstFrame" "$(fig DesktopFrame_bench BM_InitToFirstFrame/iterations:3)"
at_most "search over 10,000 applications, per keystroke" 1 ms \
  "SearchLogic_bench BM_SearchApp" "$(fig SearchLogic_bench BM_SearchApp)"
at_most "spell codes of 10,000 names" 50 ms \
  "SearchLogic_bench BM_SpellCodes10000" "$(fig SearchLogic_bench BM_SpellCodes10000)"
at_most "mirror first read of 10,000 desktop files, first run" 300 ms \
  "MirrorFirstRead_bench BM_FirstRun" "$(fig MirrorFirstRead_bench BM_FirstRun/iterations:5)"
at_most "mirror first read of 10,000 desktop files, cached layout reconciled" 300 ms \
  "MirrorFirstRead_bench BM_ReconcileCachedLayout" "$(fig MirrorFirstRead_bench BM_ReconcileCachedLayout/iterations:5)"
at_most "a file created on the desktop shown in the mirror, p95, 10,000 items" 150 ms \
  "MirrorChange_bench BM_NewFileToBigGrid/10000 p95_ms" "$(fig MirrorChange_bench BM_NewFileToBigGrid/10000/iterations:1 p95_ms)"
at_most "a file created on the desktop shown in the mirror, p95, 1,000 items" 150 ms \
  "MirrorChange_bench BM_NewFileToBigGrid/1000 p95_ms" "$(fig MirrorChange_bench BM_NewFileToBigGrid/1000/iterations:1 p95_ms)"
at_most "icon grid relayout, 5,000 items" 16 ms \
  "ItemList_bench BM_RelayoutAfterWidthChange" "$(fig ItemList_bench BM_RelayoutAfterWidthChange)"
at_most "icon grid scroll frame, 5,000 items" 16 ms \
  "ItemList_bench BM_ScrollOneRowAndRender" "$(fig ItemList_bench BM_ScrollOneRowAndRender)"

# The bus against both Signals2 signals of the run, the faster one included.
bus=$(fig EventBus_bench BM_BusFire)
sig=$(fig EventBus_bench 'BM_Signals2Fire<Signals2>')
sigu=$(fig EventBus_bench 'BM_Signals2Fire<Signals2Unlocked>')
figure="event bus fire to 10 handlers, against Boost.Signals2 in the same run"
if [[ -z $bus || -z $sig || -z $sigu ]]; then
  absent "$figure" faster "EventBus_bench BM_BusFire, BM_Signals2Fire"
else
  ns() { num "$(in_ns "$1")"; }
  if awk -v b="$bus" -v s="$sig" -v u="$sigu" 'BEGIN { exit !(b < s && b < u) }'; then
    result=pass
  else
    result=miss
    misses=$((misses + 1))
  fi
  row "$figure" "$(ns "$bus") ns vs $(ns "$sig") ns ($(ns "$sigu") ns unlocked)" faster "$result" \
    "EventBus_bench BM_BusFire, BM_Signals2Fire"
fi

at_most "peak resident memory of the demo desktop after every screen has been shown" 60 MB \
  "pandrel-tour under /usr/bin/time -v" "$(peak_mb tour)"

# The other figures the benchmarks measure, with the goal each states.
at_most "app screen category mode, reload of the five blocks, 5,000 applications" 16 ms \
  "AppScreenCategory_bench BM_CategoryReload" "$(fig AppScreenCategory_bench BM_CategoryReload)"
at_most "app screen paged view, scroll one row and render, 5,000 items" 16 ms \
  "AppScreenPaged_bench BM_PagedScrollOneRowAndRender" "$(fig AppScreenPaged_bench BM_PagedScrollOneRowAndRender)"
at_most "mirror grid relayout, 5,000 items" 16 ms \
  "MirrorItemList_bench BM_MirrorRelayout" "$(fig MirrorItemList_bench BM_MirrorRelayout)"
at_most "mirror grid render, 5,000 items" 16 ms \
  "MirrorItemList_bench BM_MirrorRender" "$(fig MirrorItemList_bench BM_MirrorRender)"
at_most "mirror grid rubber band across 5,000 items" 16 ms \
  "MirrorItemList_bench BM_MirrorRubberBand" "$(fig MirrorItemList_bench BM_MirrorRubberBand)"
at_most "mirror drop of 1,000 items into a fence, 5,000 in the lists" 16 ms \
  "MirrorDragDrop_bench BM_MirrorDropThousandIntoFence" "$(fig MirrorDragDrop_bench BM_MirrorDropThousandIntoFence)"
linear "layout load, flat, 1,024 to 16,384 elements" "LayoutLoad_bench BM_FlatLayout" \
  "$(bigo LayoutLoad_bench BM_FlatLayout)" \
  1024 "$(fig LayoutLoad_bench BM_FlatLayout/1024)" 16384 "$(fig LayoutLoad_bench BM_FlatLayout/16384)"
linear "layout load, nested to the depth limit, 1,024 to 16,384 elements" "LayoutLoad_bench BM_NestedToTheLimit" \
  "$(bigo LayoutLoad_bench BM_NestedToTheLimit)" \
  1024 "$(fig LayoutLoad_bench BM_NestedToTheLimit/1024)" 16384 "$(fig LayoutLoad_bench BM_NestedToTheLimit/16384)"
linear "layout nested past the limit refused, 1,024 to 65,536 elements" "LayoutLoad_bench BM_RefusedTooDeep" \
  "$(bigo LayoutLoad_bench BM_RefusedTooDeep)" \
  1024 "$(fig LayoutLoad_bench BM_RefusedTooDeep/1024)" 65536 "$(fig LayoutLoad_bench BM_RefusedTooDeep/65536)"
same_cost "list view paint at the top, 100 against 1,000,000 rows" "ListView_bench BM_PaintTop" \
  "$(fig ListView_bench BM_PaintTop/100)" "$(fig ListView_bench BM_PaintTop/1000000)"
same_cost "list view paint in the middle, 100 against 1,000,000 rows" "ListView_bench BM_PaintMiddle" \
  "$(fig ListView_bench BM_PaintMiddle/100)" "$(fig ListView_bench BM_PaintMiddle/1000000)"

# Figures without a goal.
info "peak resident memory of the host's demo run of the library" MB "pandrel-host demo under /usr/bin/time -v" \
  "$(peak_mb host)"
info "desktop memory run (four card screens, slide show), peak resident" MB \
  "DesktopMemory_bench peak_rss_MB" "$(fig DesktopMemory_bench BM_DesktopPeakMemory/iterations:1 peak_rss_MB)"
info "desktop memory run, most pixel memory alive at once" MB \
  "DesktopMemory_bench pixels_peak_MB" "$(fig DesktopMemory_bench BM_DesktopPeakMemory/iterations:1 pixels_peak_MB)"
info "screen switch with its animation" ms "DesktopFrame_bench BM_SwitchScreen" \
  "$(fig DesktopFrame_bench BM_SwitchScreen/iterations:3)"
info "ODExitDesktopMgr" ms "DesktopFrame_bench BM_Exit" "$(fig DesktopFrame_bench BM_Exit/iterations:3)"
info "spell table load" ms "SearchLogic_bench BM_SpellTableLoad" "$(fig SearchLogic_bench BM_SpellTableLoad)"
info "a file created on the desktop shown in the mirror, p50, 10,000 items" ms \
  "MirrorChange_bench BM_NewFileToBigGrid/10000 p50_ms" "$(fig MirrorChange_bench BM_NewFileToBigGrid/10000/iterations:1 p50_ms)"
info "mirror layout save, 10,000 items" ms "MirrorChange_bench BM_NewFileToBigGrid/10000 save_ms" \
  "$(fig MirrorChange_bench BM_NewFileToBigGrid/10000/iterations:1 save_ms)"
info "mirror layout save after the drop of 1,000 items" ms "MirrorDragDrop_bench BM_MirrorSaveAfterDrop" \
  "$(fig MirrorDragDrop_bench BM_MirrorSaveAfterDrop)"
info "app screen category view made and torn down, 5,000 applications" ms "AppScreenCategory_bench BM_CategoryLoad" \
  "$(fig AppScreenCategory_bench BM_CategoryLoad)"
info "app screen category mode, one application added among 5,000" ms \
  "AppScreenCategory_bench BM_CategoryAddOneAmong5000" "$(fig AppScreenCategory_bench BM_CategoryAddOneAmong5000)"
info "app screen folder card of 20 applications opened" ms "AppScreenPaged_bench BM_OpenFolderOf20" \
  "$(fig AppScreenPaged_bench BM_OpenFolderOf20)"
info "guide screen first switch until filled" ms "GuideScreen_bench BM_FirstSwitchToGuideScreen" \
  "$(fig GuideScreen_bench BM_FirstSwitchToGuideScreen/iterations:3)"
info "guide screen run, peak resident" MB "GuideScreen_bench peak_rss_MB" \
  "$(fig GuideScreen_bench BM_FirstSwitchToGuideScreen/iterations:3 peak_rss_MB)"
info "navigation screen first switch until built" ms "NavigateScreen_bench BM_FirstSwitchToNavigateScreen" \
  "$(fig NavigateScreen_bench BM_FirstSwitchToNavigateScreen/iterations:3)"
info "navigation screen run, peak resident" MB "NavigateScreen_bench peak_rss_MB" \
  "$(fig NavigateScreen_bench BM_FirstSwitchToNavigateScreen/iterations:3 peak_rss_MB)"
info "favorites tree of 5,000 links filled and first painted" ms "FavoritesTree_bench BM_FavoritesFillAndFirstPaint" \
  "$(fig FavoritesTree_bench BM_FavoritesFillAndFirstPaint)"
info "event bus fire of an event with two ints to 10 handlers" ns "EventBus_bench BM_BusFireEventTwoInts" \
  "$(in_ns "$(fig EventBus_bench BM_BusFireEventTwoInts)")"
info "event packet build" ns "EventBus_bench BM_PacketBuild" "$(in_ns "$(fig EventBus_bench BM_PacketBuild)")"

# One markdown table, its columns padded to their widest cell.
header="figure${sep}value${sep}goal${sep}result${sep}measured by"
widths=(0 0 0 0 0)
for line in "$header" "${rows[@]}"; do
  IFS=$sep read -r -a cells <<<"$line"
  for i in 0 1 2 3 4; do
    if ((${#cells[i]} > widths[i])); then widths[i]=${#cells[i]}; fi
  done
done
print_row() {
  local -a cells
  IFS=$sep read -r -a cells <<<"$1"
  local text="|" i
  for i in 0 1 2 3 4; do
    text+=" ${cells[i]}$(printf '%*s' $((widths[i] - ${#cells[i]})) '') |"
  done
  echo "$text"
}
echo
print_row "$header"
rule="|"
for i in 0 1 2 3 4; do rule+="$(printf '%*s' $((widths[i] + 2)) '' | tr ' ' '-')|"; done
echo "$rule"
for line in "${rows[@]}"; do print_row "$line"; done
echo
echo "bench: $misses goal(s) missed, $missing figure(s) not measured; outputs in $runs"
failed=0
if [[ -s $runs/failed ]]; then
  failed=$(wc -l <"$runs/failed")
  echo "bench: did not run to the end: $(paste -sd, "$runs/failed" | sed 's/,/, /g')"
fi
if ((failed > 0 || missing > 0)); then exit 1; fi
