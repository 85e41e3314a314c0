#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
source "$here/common.sh"

build="$top/build/test"
configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRELVANE_CHECKED=ON -DGRELVANE_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
