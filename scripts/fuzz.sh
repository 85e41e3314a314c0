#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for a bounded time each:
#
#   ./scripts/fuzz.sh [seconds per target, default 60] [target...]
#
# Targets are the folders of tests/fuzz/corpus (state_blob, midi, ...), whose
# files seed them. New inputs collect in build/asan/fuzz/<target>/corpus and
# carry over to the next run. An input that crashes or fails a check is written
# to build/asan/fuzz/<target>/ and fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
source "$here/common.sh"

seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    for dir in "$top"/tests/fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi

configure_asan
cmake --build "$asan" -j "$jobs" --target "${targets[@]/#/grelvane_fuzz_}"

status=0
for target in "${targets[@]}"; do
    out="$asan/fuzz/$target"
    mkdir -p "$out/corpus"
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$out/")
    if [[ -f "$top/tests/fuzz/$target.dict" ]]; then
        options+=(-dict="$top/tests/fuzz/$target.dict")
    fi

    if "$asan/tests/fuzz/grelvane_fuzz_$target" "${options[@]}" "$out/corpus" "$top/tests/fuzz/corpus/$target" \
        >"$out/fuzz.log" 2>&1; then
        echo "fuzz $target: $(grep -m1 '^Done' "$out/fuzz.log")"
    else
        tail -n 60 "$out/fuzz.log"
        echo "fuzz $target: FAILED (the input and the whole log are in $out)"
        status=1
    fi
done
exit $status
