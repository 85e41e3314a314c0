#!/usr/bin/env bash
# Measures the engine of an older revision and the current one side by side:
#
#   ./scripts/compare-engine.sh [revision, default b750b44] [rounds, default 7] [filter]
#
# Both builds run the current engine benchmark (bench/EngineBenchmark.cpp, which
# also builds against older engines), so the cases and the way they are measured
# are the same and only the engine differs. The older revision is exported into
# build/compare/<revision>/ and built there (Release, as the main job builds);
# the current one is built in build/release. Then the two run in turn, one
# after the other in every round (which goes first alternates), on one core,
# and for every case the table gives the median over the rounds of the ratio
# current / older of CPU time per block, with the range of those ratios.
#
# The filter is a benchmark regular expression; by default all six modules
# engaged at every factor, blocks of 512 and 32, on every signal, and each model
# engaged alone at every factor. A core can be chosen with GRELVANE_CORE
# (default: the last one this process may use).
set -euo pipefail
export LC_ALL=C
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
source "$here/common.sh"

revision="${1:-b750b44}"
rounds="${2:-7}"
filter="${3:-engine/engaged[-a-z]*/[124]x/b(32|512)/|engine/alone-}"

sha="$(git -C "$top" rev-parse --short "$revision^{commit}")"
older="$top/build/compare/$sha"
current="$top/build/release"

# The older source, with the current benchmark in place of its own.
if [[ ! -f "$older/src/CMakeLists.txt" ]]; then
    rm -rf "$older/src"
    mkdir -p "$older/src"
    git -C "$top" archive "$sha" | tar -x -C "$older/src"
fi
cp "$top/bench/EngineBenchmark.cpp" "$older/src/bench/EngineBenchmark.cpp"

cmake -S "$older/src" -B "$older/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRELVANE_ON_REQUEST=ON >/dev/null
cmake --build "$older/build" -j "$jobs" --target grelvane_engine_bench
configure "$current" -DCMAKE_BUILD_TYPE=Release -DGRELVANE_ON_REQUEST=ON
cmake --build "$current" -j "$jobs" --target grelvane_engine_bench

core="${GRELVANE_CORE:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}"
results="$older/results"
rm -rf "$results"
mkdir -p "$results"

run() { # binary, output file
    taskset -c "$core" "$1" --benchmark_filter="$filter" --benchmark_out="$2" \
        --benchmark_out_format=json >/dev/null
}

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    if ((round % 2)); then
        run "$older/build/bench/grelvane_engine_bench" "$results/older-$round.json"
        run "$current/bench/grelvane_engine_bench" "$results/current-$round.json"
    else
        run "$current/bench/grelvane_engine_bench" "$results/current-$round.json"
        run "$older/build/bench/grelvane_engine_bench" "$results/older-$round.json"
    fi
done

# name and CPU time of every run in a result file
times() {
    awk '/"name":/ { gsub(/[",]/, "", $2); name = $2 }
         /"cpu_time":/ { gsub(/,/, "", $2); print name, $2 }' "$1"
}

for ((round = 1; round <= rounds; ++round)); do
    join <(times "$results/current-$round.json" | sort) <(times "$results/older-$round.json" | sort) |
        awk '{ printf "%s %.6f %.1f %.1f\n", $1, $2 / $3, $3, $2 }'
done | sort -k1,1 -k2,2g >"$results/ratios"

echo
echo "current ($(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet HEAD -- engine || echo ', with changes')) / older ($sha): CPU time per block, $rounds rounds"
printf "%-64s %8s %17s %12s %12s\n" "case" "median" "range" "older ns" "current ns"
awk -v rounds="$rounds" '
    function flush() {
        if (count == 0) return
        m = count % 2 ? ratio[(count + 1) / 2] : (ratio[count / 2] + ratio[count / 2 + 1]) / 2
        sub(/\/min_time:.*/, "", name)
        printf "%-64s %8.3f %8.3f-%-8.3f %12.0f %12.0f\n", name, m, ratio[1], ratio[count], olderNs / count, currentNs / count
        if (m > worst) { worst = m; worstName = name }
    }
    $1 != name { flush(); name = $1; count = 0; olderNs = 0; currentNs = 0 }
    { ratio[++count] = $2; olderNs += $3; currentNs += $4 }
    END { flush(); printf "\nhighest median: %.3f (%s)\n", worst, worstName }
' "$results/ratios"
