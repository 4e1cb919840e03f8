#!/usr/bin/env bash
# The demo: set-up, a release build, then the host brings the desktop up over a
# fresh platform root made from demo/, visits what the desktop shows and
# writes its pictures to demo-output/; the tour then walks every screen and
# popup of the desktop and writes its pictures (tour-*.png) beside them. Last,
# index.html lists every picture in the order written, with its caption from
# demo/captions.tsv; a picture without a caption fails the demo.
#
#   scripts/demo.sh --live [--size WxH]   the same build, then the desktop in a
#                                         window of this machine's display, to use
#                                         with the mouse and the keyboard
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build=${PANDREL_DEMO_BUILD:-$here/build/demo}
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANDREL_TESTS=OFF
if [[ ${1:-} == --live ]]; then
  shift
  mkdir -p "$here/demo-output"
  exec "$build/bin/pandrel-host" live --fixtures "$here/demo" --res "$here/res" --out "$here/demo-output" "$@"
fi
out=${1:-$here/demo-output}
# The pictures of an earlier run go first: the index is of this run's alone.
mkdir -p "$out"
rm -f "$out"/[0-9][0-9]-*.png "$out"/tour-*.png "$out"/index.html
"$build/bin/pandrel-host" demo --fixtures "$here/demo" --res "$here/res" --out "$out"
"$build/bin/pandrel-tour" --fixtures "$here/demo" --res "$here/res" --out "$out"
"$build/bin/pandrel-demo-index" "$here/demo/captions.tsv" "$out"
