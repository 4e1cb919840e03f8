#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh <folder> [cmake options...]
# PANDREL_BUILD_TARGET names the one target to build (default: everything).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# ccache, where the machine has it, keeps rebuilds of other checkouts cheap;
# paths below the source folder are hashed relative to it.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
  # Debug information names the build folder; the objects are the same in
  # every checkout, so the folder is not part of the hash.
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -G Ninja -S "$here" -B "$dir" "${launcher[@]}" "$@" >/dev/null
target=()
if [[ -n ${PANDREL_BUILD_TARGET:-} ]]; then target=(--target "$PANDREL_BUILD_TARGET"); fi
cmake --build "$dir" --parallel "${PANDREL_JOBS:-$(nproc)}" "${target[@]}"
