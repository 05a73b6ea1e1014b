#!/usr/bin/env bash
# Builds the benchmarks in Release mode, generates their input files in a
# temporary folder and prints one line per figure (medians of several runs,
# each load in a fresh process).
# Usage: bench/run.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
runs=${1:-5}
build_dir=${BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" >/dev/null
bench="$build_dir/bench/quorvane-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { awk -v k="$1" '$1 == k { print $2 }'; }

# 1, 2: ILDA load against the floor, and the memory it adds.
points=$("$bench" generate-ilda "$work/big.ild" 200 | field points)
bytes=$(stat -c %s "$work/big.ild")
cat "$work/big.ild" >/dev/null # into the page cache, for both sides alike
: >"$work/load" ; : >"$work/floor" ; : >"$work/memory"
for _ in $(seq "$runs"); do
    out=$("$bench" load "$work/big.ild")
    echo "$out" | field load_seconds >>"$work/load"
    echo "$out" | awk '$1 == "load_resident_added" { a = $2 } $1 == "load_points" { p = $2 } END { print a / p }' >>"$work/memory"
    "$bench" floor "$work/big.ild" "$points" | field floor_seconds >>"$work/floor"
done
load=$(median <"$work/load")
floor=$(median <"$work/floor")
awk -v l="$load" -v f="$floor" -v b="$bytes" -v p="$points" 'BEGIN {
    printf "ILDA load: %.3f s for %.0f MB (%.0f MB/s), %d points\n", l, b / 1e6, b / 1e6 / l, p
    printf "ILDA floor (stream + fill fresh memory): %.3f s\n", f
    printf "ILDA load / floor: %.2f\n", l / f }'
awk '{ print }' "$work/memory" | median | awk '{ printf "Memory added by the load: %.2f bytes per kept point\n", $1 }'
