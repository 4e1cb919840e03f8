#!/usr/bin/env bash
# The benchmark command: set-up, a release build with the benchmarks and
# without the tests, then every benchmark program under bench/ and the
# release tour and the host's demo, each several times, and one table of the
# figures: the median of the runs beside their spread, each with its goal and
# whether it is met. Goals that depend on the machine's speed are ratios to a
# reference measured in the same run, so that they hold on a loaded machine.
#
#   scripts/bench.sh            build, run everything, print the table
#   scripts/bench.sh --table    print the table of the last run again
#
# PANDREL_BENCH_BUILD names the build folder (default build/bench);
# PANDREL_BENCH_RUNS how often each figure is measured (default 5, at least
# 5 counts for a check); PANDREL_BENCH_ARGS are passed to every benchmark
# program. Each program writes its results through Google Benchmark's JSON
# output (one entry per repetition); those files, each program's console
# output and the memory samples of the whole programs are kept in
# <build>/bench-runs. The exit status is 0 when every figure was measured and
# met its goal, and 1 when a goal was missed, a program failed or a figure is
# missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PANDREL_BENCH_BUILD:-$here/build/bench}
runs=$build/bench-runs
repeat=${PANDREL_BENCH_RUNS:-5}

# A program that did not run to its end, noted for the table.
note_failed() { echo "$1" >>"$runs/failed"; }

# Runs one program with the demo's arguments $repeat times under
# /usr/bin/time, which keeps its most resident memory in
# <runs>/<log>.<n>.time; its private (anonymous) memory is sampled from
# /proc every 20 ms and the most seen kept in <runs>/<log>.<n>.private.
measure_whole() {
  local log=$1; shift
  local n out start status tpid pid kb most
  for ((n = 1; n <= repeat; n++)); do
    out=$(mktemp -d "${TMPDIR:-/tmp}/pandrel-bench.XXXXXX")
    start=$SECONDS
    rm -f "$runs/$log.$n.pid"
    # The shell writes its process id and becomes the program.
    /usr/bin/time -v -o "$runs/$log.$n.time" bash -c 'echo $$ >"$0"; exec "$@"' "$runs/$log.$n.pid" \
      "$@" --res "$here/res" --fixtures "$here/demo" --out "$out" >"$runs/$log.$n.log" 2>&1 &
    tpid=$!
    most=0
    while kill -0 "$tpid" 2>/dev/null; do
      pid=$(cat "$runs/$log.$n.pid" 2>/dev/null || true)
      if [[ -n $pid ]]; then
        kb=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        if [[ -n $kb ]] && ((kb > most)); then most=$kb; fi
      fi
      sleep 0.02
    done
    status=0
    wait "$tpid" || status=$?
    echo "$most" >"$runs/$log.$n.private"
    if ((status == 0)); then
      echo "bench: $log run $n ran in $((SECONDS - start)) s" >&2
    else
      echo "bench: $log run $n failed (exit $status), see $runs/$log.$n.log" >&2
      note_failed "$log (run $n)"
    fi
    rm -rf "$out"
  done
}

run_all() {
  "$here/scripts/setup.sh"
  "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DPANDREL_TESTS=OFF -DPANDREL_BENCH=ON
  rm -rf "$runs"
  mkdir -p "$runs"
  uptime >"$runs/load"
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
    "$exe" --benchmark_repetitions="$repeat" --benchmark_out="$runs/$name.json" --benchmark_out_format=json \
      "${extra[@]}" >"$runs/$name.log" 2>&1 || status=$?
    if ((status == 0)); then
      echo "bench: $name ran in $((SECONDS - start)) s" >&2
    else
      echo "bench: $name failed (exit $status), see $runs/$name.log" >&2
      note_failed "$name"
    fi
  done
  # The demo desktop after every screen has been shown: the tour's walk; and
  # the host's run of the library.
  measure_whole tour "$build/bin/pandrel-tour"
  measure_whole host "$build/bin/pandrel-host" demo
  uptime >>"$runs/load"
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

# A set of figures is one line "median min max count" (nothing when there
# are none); these read it.
median_of() { [[ -n ${1:-} ]] && echo "${1%% *}"; return 0; }
most_of() { [[ -n ${1:-} ]] && awk '{ print $3 }' <<<"$1"; return 0; }

# stats_of: the numbers on stdin, one a line, as such a set.
stats_of() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.10g %.10g %.10g %d\n", m, v[1], v[NR], NR }'
}

# fig <program> <run name> [counter]: every repetition of a benchmark (its
# run name, or one that continues it with "/iterations:..." and the like),
# its wall time in ms or the counter's value, as a set.
fig() {
  local file=$runs/$1.json
  [[ -s $file ]] || return 0
  jq -r --arg run "$2" --arg counter "${3:-}" '
    .benchmarks[]
    | select((.run_name == $run or (.run_name | startswith($run + "/")))
             and .run_type == "iteration" and (.error_occurred // false | not))
    | if $counter == "" then
        .real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1000}[.time_unit] // empty)
      else .[$counter] end
    | select(. != null)' "$file" 2>/dev/null | stats_of || true
}

# bigo <program> <family>: the complexity the library fitted ("N", "NlogN"...).
bigo() {
  local file=$runs/$1.json
  [[ -s $file ]] || return 0
  jq -r --arg run "$2" '.benchmarks[] | select(.run_name == $run and .big_o != null) | .big_o' "$file" \
    2>/dev/null | head -n 1 || true
}

# The most resident memory of each run of a whole program, in MB, as a set.
peak_mb() {
  local file
  for file in "$runs/$1".*.time; do
    [[ -s $file ]] && awk -F': *' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' "$file"
  done | stats_of
}

# The most private memory sampled in each run of a whole program, in MB.
private_mb() {
  local file
  for file in "$runs/$1".*.private; do
    [[ -s $file ]] && awk '$1 > 0 { printf "%.1f\n", $1 / 1024 }' "$file"
  done | stats_of
}

# Three significant figures or so.
num() { awk -v v="$1" 'BEGIN { a = v < 0 ? -v : v; printf(a < 1 ? "%.3f" : a < 100 ? "%.1f" : "%.0f", v) }'; }

# The spread of a set: "min–max unit, n runs"; with a scale (1e6 for ms as ns).
spread() {
  [[ -n ${1:-} ]] || return 0
  local scale=${2:-1} unit=${3:-} min max count
  read -r _ min max count <<<"$1"
  local low high
  low=$(num "$(awk -v v="$min" -v s="$scale" 'BEGIN { print v * s }')")
  high=$(num "$(awk -v v="$max" -v s="$scale" 'BEGIN { print v * s }')")
  echo "$low–$high${unit:+ $unit}, $count runs"
}

# --- The table ---------------------------------------------------------------

rows=()
misses=0
missing=0
few=0
sep=$'\x1f'
row() { rows+=("$1$sep$2$sep$3$sep$4$sep$5$sep$6"); }
absent() {
  row "$1" "not measured" "" "$2" "MISSING" "$3"
  missing=$((missing + 1))
}
# A check needs $repeat runs of its figure; fewer is noted.
count_runs() {
  local count
  count=$(awk '{ print $4 }' <<<"$1")
  if ((count < (repeat > 5 ? repeat : 5))); then few=$((few + 1)); fi
}

# at_most <figure> <limit> <unit> <source> <set> [median|most]: the median
# of the runs (or the largest, for a goal held in every run) at most limit.
at_most() {
  local figure=$1 limit=$2 unit=$3 source=$4 set=${5:-} which=${6:-median}
  if [[ -z $set ]]; then
    absent "$figure" "≤ $limit $unit" "$source"
    return
  fi
  count_runs "$set"
  local value goal="≤ $limit $unit"
  if [[ $which == most ]]; then
    value=$(most_of "$set")
    goal+=" in every run"
  else
    value=$(median_of "$set")
  fi
  local result
  if awk -v v="$value" -v l="$limit" 'BEGIN { exit !(v <= l) }'; then
    result=pass
  else
    result="miss by $(num "$(awk -v v="$value" -v l="$limit" 'BEGIN { print v - l }')") $unit"
    misses=$((misses + 1))
  fi
  local shown="$(num "$(median_of "$set")") $unit"
  if [[ $which == most ]]; then shown+=" (most $(num "$value"))"; fi
  row "$figure" "$shown" "$(spread "$set" 1 "$unit")" "$goal" "$result" "$source"
}

# ratio_at_most <figure> <limit> <source> <set> <reference set> <reference name>:
# the median against the reference's median of the same run.
ratio_at_most() {
  local figure=$1 limit=$2 source=$3 set=${4:-} ref=${5:-} name=$6
  local goal="≤ ${limit}× $name"
  if [[ -z $set || -z $ref ]]; then
    absent "$figure" "$goal" "$source"
    return
  fi
  count_runs "$set"
  count_runs "$ref"
  local ratio
  ratio=$(awk -v v="$(median_of "$set")" -v r="$(median_of "$ref")" 'BEGIN { printf "%.2f", v / r }')
  local result=pass
  if ! awk -v q="$ratio" -v l="$limit" 'BEGIN { exit !(q <= l) }'; then
    result="miss: ${ratio}×"
    misses=$((misses + 1))
  fi
  row "$figure" "$(num "$(median_of "$set")") ms = ${ratio}× $(num "$(median_of "$ref")") ms" \
    "$(spread "$set" 1 ms); ref $(spread "$ref" 1 ms)" "$goal" "$result" "$source"
}

# info <figure> <unit> <source> <set> [scale]: a figure no goal is set for.
info() {
  if [[ -z ${4:-} ]]; then
    absent "$1" "none" "$3"
  else
    local scale=${5:-1}
    row "$1" "$(num "$(awk -v v="$(median_of "$4")" -v s="$scale" 'BEGIN { print v * s }')") $2" \
      "$(spread "$4" "$scale" "$2")" "none" "-" "$3"
  fi
}

# linear <figure> <source> <fitted complexity> <smallest n> <its set> <largest n> <its set>:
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
  count_runs "$5"
  count_runs "$7"
  local per
  per=$(awk -v a="$4" -v ta="$(median_of "$5")" -v b="$6" -v tb="$(median_of "$7")" \
    'BEGIN { printf "%.2f", (tb / ta) / (b / a) }')
  local value
  value="$(awk -v a="$4" -v b="$6" 'BEGIN { printf "%g", b / a }')× the elements, ${per}× the time per element"
  if [[ -n ${3:-} ]]; then value+="; fit O($3)"; fi
  if awk -v r="$per" 'BEGIN { exit !(r <= 1.25) }'; then
    row "$1" "$value" "$(spread "$5" 1 ms) / $(spread "$7" 1 ms)" "$goal" pass "$2"
  else
    row "$1" "$value" "$(spread "$5" 1 ms) / $(spread "$7" 1 ms)" "$goal" "miss: ${per}× per element" "$2"
    misses=$((misses + 1))
  fi
}

# same_cost <figure> <source> <small set> <large set>: the large case within
# 1.25x of the small one.
same_cost() {
  if [[ -z ${3:-} || -z ${4:-} ]]; then
    absent "$1" "the same (≤ 1.25×)" "$2"
    return
  fi
  count_runs "$3"
  count_runs "$4"
  local small large ratio
  small=$(median_of "$3")
  large=$(median_of "$4")
  ratio=$(awk -v s="$small" -v l="$large" 'BEGIN { printf "%.2f", l / s }')
  local result=pass
  if ! awk -v r="$ratio" 'BEGIN { exit !(r <= 1.25) }'; then
    result="miss: ${ratio}×"
    misses=$((misses + 1))
  fi
  row "$1" "$(num "$small") / $(num "$large") ms (${ratio}×)" "$(spread "$3" 1 ms) / $(spread "$4" 1 ms)" \
    "the same (≤ 1.25×)" "$result" "$2"
}

# The start against the library's own load in the same run.
load=$(fig DesktopFrame_bench BM_LibraryLoad)
ratio_at_most "ODInitDesktopMgr to the first frame's pixels, first run over a fresh root, 1920×1080, every addin" 3 \
  "DesktopFrame_bench BM_FirstRunToFirstFrame" "$(fig DesktopFrame_bench BM_FirstRunToFirstFrame)" "$load" \
  "the load of libpandrel.so"
ratio_at_most "ODInitDesktopMgr to the first frame's pixels, warm start, 1920×1080, every addin" 2 \
  "DesktopFrame_bench BM_WarmStartToFirstFrame" "$(fig DesktopFrame_bench BM_WarmStartToFirstFrame)" "$load" \
  "the load of libpandrel.so"
at_most "search over 10,000 distinct applications, per keystroke of a typed query" 1 ms \
  "SearchLogic_bench BM_TypeQuery" "$(fig SearchLogic_bench BM_TypeQuery)"
at_most "spell codes of 10,000 names" 50 ms \
  "SearchLogic_bench BM_SpellCodes10000" "$(fig SearchLogic_bench BM_SpellCodes10000)"
readdir=$(fig MirrorFirstRead_bench BM_ReaddirAndStat)
first=$(fig MirrorFirstRead_bench BM_FirstRun)
cached=$(fig MirrorFirstRead_bench BM_ReconcileCachedLayout)
at_most "mirror first read, 10,000 files and 1,000 folders, from the model's start, first run" 150 ms \
  "MirrorFirstRead_bench BM_FirstRun" "$first"
ratio_at_most "mirror first read, first run, against a plain readdir and stat of the same folders" 2.5 \
  "MirrorFirstRead_bench BM_FirstRun, BM_ReaddirAndStat" "$first" "$readdir" "readdir and stat"
at_most "mirror first read, 10,000 files and 1,000 folders, from the model's start, cached layout reconciled" 150 ms \
  "MirrorFirstRead_bench BM_ReconcileCachedLayout" "$cached"
ratio_at_most "mirror first read, cached layout, against a plain readdir and stat of the same folders" 2.5 \
  "MirrorFirstRead_bench BM_ReconcileCachedLayout, BM_ReaddirAndStat" "$cached" "$readdir" "readdir and stat"
at_most "a file created on the desktop shown in the mirror, p95, 10,000 items" 150 ms \
  "MirrorChange_bench BM_NewFileToBigGrid/10000 p95_ms" "$(fig MirrorChange_bench BM_NewFileToBigGrid/10000 p95_ms)" most
at_most "a file created on the desktop shown in the mirror, p95, 1,000 items" 150 ms \
  "MirrorChange_bench BM_NewFileToBigGrid/1000 p95_ms" "$(fig MirrorChange_bench BM_NewFileToBigGrid/1000 p95_ms)" most
at_most "icon grid frame after a width change (relayout and render), 5,000 items" 8 ms \
  "ItemList_bench BM_WidthChangeFrame" "$(fig ItemList_bench BM_WidthChangeFrame)"
at_most "icon grid frame of a scroll by one row (scroll and render), 5,000 items" 8 ms \
  "ItemList_bench BM_ScrollOneRowAndRender" "$(fig ItemList_bench BM_ScrollOneRowAndRender)"

# The live desktop in a private Xvfb: from a real X input event to the
# window's changed pixels, p95 of each run's samples, held in every run.
at_most "live window: the pointer coming to rest on a title-bar button to its hover picture, p95" 16 ms \
  "LiveLatency_bench BM_PointerHoverToPixels p95_ms" "$(fig LiveLatency_bench BM_PointerHoverToPixels p95_ms)" most
at_most "live window: a key typed into the search box to its character drawn, p95" 16 ms \
  "LiveLatency_bench BM_KeyTypedToPixels p95_ms" "$(fig LiveLatency_bench BM_KeyTypedToPixels p95_ms)" most

# What a sender pays (the packet built, fired and freed) against both
# Signals2 signals of the run, the faster one included.
bus=$(fig EventBus_bench BM_BusFireEventTwoInts)
sig=$(fig EventBus_bench 'BM_Signals2Fire<Signals2>')
sigu=$(fig EventBus_bench 'BM_Signals2Fire<Signals2Unlocked>')
figure="event bus: the sender's whole cost (build, fire to 10 handlers, free), against Boost.Signals2 in the same run"
source="EventBus_bench BM_BusFireEventTwoInts, BM_Signals2Fire"
if [[ -z $bus || -z $sig || -z $sigu ]]; then
  absent "$figure" faster "$source"
else
  count_runs "$bus"
  ns() { num "$(awk -v v="$(median_of "$1")" 'BEGIN { print v * 1e6 }')"; }
  if awk -v b="$(median_of "$bus")" -v s="$(median_of "$sig")" -v u="$(median_of "$sigu")" \
    'BEGIN { exit !(b < s && b < u) }'; then
    result=pass
  else
    result=miss
    misses=$((misses + 1))
  fi
  row "$figure" "$(ns "$bus") ns vs $(ns "$sig") ns ($(ns "$sigu") ns unlocked)" \
    "$(spread "$bus" 1e6 ns)" faster "$result" "$source"
fi

at_most "peak resident memory of the tour (the demo desktop, every screen shown)" 60 MB \
  "pandrel-tour under /usr/bin/time -v" "$(peak_mb tour)"
at_most "most private memory of the tour (anonymous, sampled every 20 ms)" 30 MB \
  "pandrel-tour, RssAnon of /proc" "$(private_mb tour)"
at_most "peak resident memory of the host's demo run of the library" 60 MB \
  "pandrel-host demo under /usr/bin/time -v" "$(peak_mb host)"
at_most "most private memory of the host's demo run (anonymous, sampled every 20 ms)" 30 MB \
  "pandrel-host demo, RssAnon of /proc" "$(private_mb host)"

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
info "libpandrel.so loaded alone by a process of its own, the start's reference" ms "DesktopFrame_bench BM_LibraryLoad" \
  "$load"
info "desktop memory run (four card screens, slide show), peak resident" MB \
  "DesktopMemory_bench peak_rss_MB" "$(fig DesktopMemory_bench BM_DesktopPeakMemory peak_rss_MB)"
info "desktop memory run, private at its end" MB \
  "DesktopMemory_bench private_MB" "$(fig DesktopMemory_bench BM_DesktopPeakMemory private_MB)"
info "desktop memory run, most pixel memory alive at once" MB \
  "DesktopMemory_bench pixels_peak_MB" "$(fig DesktopMemory_bench BM_DesktopPeakMemory pixels_peak_MB)"
info "screen switch with its animation" ms "DesktopFrame_bench BM_SwitchScreen" \
  "$(fig DesktopFrame_bench BM_SwitchScreen)"
info "ODExitDesktopMgr" ms "DesktopFrame_bench BM_Exit" "$(fig DesktopFrame_bench BM_Exit)"
info "icon grid relayout alone after a width change, 5,000 items" ms "ItemList_bench BM_RelayoutAfterWidthChange" \
  "$(fig ItemList_bench BM_RelayoutAfterWidthChange)"
info "spell table load" ms "SearchLogic_bench BM_SpellTableLoad" "$(fig SearchLogic_bench BM_SpellTableLoad)"
info "a file created on the desktop shown in the mirror, p50, 10,000 items" ms \
  "MirrorChange_bench BM_NewFileToBigGrid/10000 p50_ms" "$(fig MirrorChange_bench BM_NewFileToBigGrid/10000 p50_ms)"
info "a file created on the desktop shown in the mirror, p50, 1,000 items" ms \
  "MirrorChange_bench BM_NewFileToBigGrid/1000 p50_ms" "$(fig MirrorChange_bench BM_NewFileToBigGrid/1000 p50_ms)"
info "mirror layout save, 10,000 items" ms "MirrorChange_bench BM_NewFileToBigGrid/10000 save_ms" \
  "$(fig MirrorChange_bench BM_NewFileToBigGrid/10000 save_ms)"
info "mirror layout save after the drop of 1,000 items" ms "MirrorDragDrop_bench BM_MirrorSaveAfterDrop" \
  "$(fig MirrorDragDrop_bench BM_MirrorSaveAfterDrop)"
info "app screen category view made and torn down, 5,000 applications" ms "AppScreenCategory_bench BM_CategoryLoad" \
  "$(fig AppScreenCategory_bench BM_CategoryLoad)"
info "app screen category mode, one application added among 5,000" ms \
  "AppScreenCategory_bench BM_CategoryAddOneAmong5000" "$(fig AppScreenCategory_bench BM_CategoryAddOneAmong5000)"
info "app screen folder card of 20 applications opened" ms "AppScreenPaged_bench BM_OpenFolderOf20" \
  "$(fig AppScreenPaged_bench BM_OpenFolderOf20)"
info "guide screen first switch until filled" ms "GuideScreen_bench BM_FirstSwitchToGuideScreen" \
  "$(fig GuideScreen_bench BM_FirstSwitchToGuideScreen)"
info "guide screen run, peak resident" MB "GuideScreen_bench peak_rss_MB" \
  "$(fig GuideScreen_bench BM_FirstSwitchToGuideScreen peak_rss_MB)"
info "guide screen run, private at its end" MB "GuideScreen_bench private_MB" \
  "$(fig GuideScreen_bench BM_FirstSwitchToGuideScreen private_MB)"
info "navigation screen first switch until built" ms "NavigateScreen_bench BM_FirstSwitchToNavigateScreen" \
  "$(fig NavigateScreen_bench BM_FirstSwitchToNavigateScreen)"
info "navigation screen run, peak resident" MB "NavigateScreen_bench peak_rss_MB" \
  "$(fig NavigateScreen_bench BM_FirstSwitchToNavigateScreen peak_rss_MB)"
info "navigation screen run, private at its end" MB "NavigateScreen_bench private_MB" \
  "$(fig NavigateScreen_bench BM_FirstSwitchToNavigateScreen private_MB)"
info "favorites tree of 5,000 links filled and first painted" ms "FavoritesTree_bench BM_FavoritesFillAndFirstPaint" \
  "$(fig FavoritesTree_bench BM_FavoritesFillAndFirstPaint)"
info "event bus fire of a ready packet to 10 handlers" ns "EventBus_bench BM_BusFire" \
  "$(fig EventBus_bench BM_BusFire)" 1e6
info "event packet build" ns "EventBus_bench BM_PacketBuild" "$(fig EventBus_bench BM_PacketBuild)" 1e6

# One markdown table, its columns padded to their widest cell.
header="figure${sep}value (median)${sep}spread (min–max)${sep}goal${sep}result${sep}measured by"
widths=(0 0 0 0 0 0)
for line in "$header" "${rows[@]}"; do
  IFS=$sep read -r -a cells <<<"$line"
  for i in 0 1 2 3 4 5; do
    if ((${#cells[i]} > widths[i])); then widths[i]=${#cells[i]}; fi
  done
done
print_row() {
  local -a cells
  IFS=$sep read -r -a cells <<<"$1"
  local text="|" i
  for i in 0 1 2 3 4 5; do
    text+=" ${cells[i]}$(printf '%*s' $((widths[i] - ${#cells[i]})) '') |"
  done
  echo "$text"
}
echo
print_row "$header"
rule="|"
for i in 0 1 2 3 4 5; do rule+="$(printf '%*s' $((widths[i] + 2)) '' | tr ' ' '-')|"; done
echo "$rule"
for line in "${rows[@]}"; do print_row "$line"; done
echo
echo "bench: $misses goal(s) missed, $missing figure(s) not measured; outputs in $runs"
if [[ -s $runs/load ]]; then echo "bench: the machine's load before and after: $(paste -sd'|' "$runs/load" | sed 's/|/; /')"; fi
if ((few > 0)); then echo "bench: $few figure(s) measured fewer than $repeat times"; fi
failed=0
if [[ -s $runs/failed ]]; then
  failed=$(wc -l <"$runs/failed")
  echo "bench: did not run to the end: $(paste -sd, "$runs/failed" | sed 's/,/, /g')"
fi
# The table is a check: any goal missed fails it.
if ((failed > 0 || missing > 0 || misses > 0 || few > 0)); then exit 1; fi
