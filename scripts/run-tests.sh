#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the full suite in the test build, the concurrency tests under
# ThreadSanitizer, the full suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded run of every fuzz target.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
source "$here/common.sh"

build="$top/build/test"
configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRELVANE_CHECKED=ON -DGRELVANE_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# Only the tests labelled "concurrency" are built here: a sanitizer build of
# everything else would add nothing the race detector is for. The plug-ins and
# the hosts are built too, for the concurrency test that drives the AAX bundle.
tsan="$top/build/tsan"
configure "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRELVANE_CHECKED=ON -DGRELVANE_SANITIZE=thread \
    -DGRELVANE_TEST_LABELS=concurrency -DGRELVANE_BUILD_TOOLS=ON "-DGRELVANE_TOOLS=host;aaxhost" \
    -DGRELVANE_BUILD_PLUGINS=ON -DGRELVANE_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$tsan" --output-on-failure -j "$jobs" -L concurrency

# The whole suite again, the bundle tests included (the sanitized host loads
# the sanitized plug-in).
configure_asan
cmake --build "$asan" -j "$jobs"
ctest --test-dir "$asan" --output-on-failure -j "$jobs"

"$here/fuzz.sh" 60
