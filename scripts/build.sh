#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh <folder> [cmake options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
cmake -G Ninja -S "$here" -B "$dir" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
