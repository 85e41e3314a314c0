#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main job.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
source "$here/common.sh"

build="$top/build/release"
configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"

out="$top/out"
mkdir -p "$out"
"$build/tools/curveplot/grelvane_curveplot" "$out/model-curves.png"
"$build/tools/enginerender/grelvane_enginerender" "$out/engine-render.wav"
