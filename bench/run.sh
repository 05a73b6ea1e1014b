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
export XDG_CONFIG_HOME=$work/config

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

# 3: a catalog of 2000 pictures of 1000 points, half of them true colour.
"$bench" generate-catalog "$work/big.ccat" 2000 1000 >/dev/null
: >"$work/catalog"
for _ in $(seq "$runs"); do
    "$bench" load "$work/big.ccat" | awk '$1 == "load_seconds" { s = $2 } $1 == "load_frames" { f = $2 } END { print f / s }' >>"$work/catalog"
done
median <"$work/catalog" | awk '{ printf "Catalog load: %.0f pictures per second (2000 pictures of 1000 points)\n", $1 }'

# 4: 100000 references to the same three pictures of 30000 points.
animation=$("$bench" generate-animation "$work/anim" 100000 3 30000 | awk '{ print $2 }')
: >"$work/ani_time" ; : >"$work/ani_added" ; : >"$work/ani_peak"
for _ in $(seq "$runs"); do
    out=$("$bench" load "$animation")
    echo "$out" | field load_seconds >>"$work/ani_time"
    echo "$out" | field load_resident_added >>"$work/ani_added"
    echo "$out" | field load_peak_resident_added >>"$work/ani_peak"
done
awk -v t="$(median <"$work/ani_time")" -v a="$(median <"$work/ani_added")" -v p="$(median <"$work/ani_peak")" 'BEGIN {
    printf "Animation load (100000 references to 3 pictures of 30000 points): %.3f s, %.1f MB added, %.1f MB peak added\n", t, a / 1e6, p / 1e6 }'

# 5: one repaint of the four views at 1300 x 1300 against the literal drawing.
: >"$work/paint"
for _ in $(seq "$runs"); do
    "$bench" paint 9 >>"$work/paint"
done
for kind in path lines; do
    drawn=$(field "paint_${kind}_ms" <"$work/paint" | median)
    literal=$(field "paint_${kind}_literal_ms" <"$work/paint" | median)
    awk -v k="$kind" -v d="$drawn" -v l="$literal" 'BEGIN {
        name = k == "path" ? "laser path" : "random long lines"
        printf "Paint, four views at 1300 x 1300, %s: %.1f ms, literal drawing %.1f ms, ratio %.2f\n", name, d, l, d / l }'
done

# 6: the same repaint with the beam look.
: >"$work/beam"
for _ in $(seq "$runs"); do
    "$bench" beam 9 >>"$work/beam"
done
awk -v w="$(field paint_beam_ms <"$work/beam" | median)" -v c="$(field paint_beam_cpu_ms <"$work/beam" | median)" 'BEGIN {
    printf "Beam look paint, four views at 1300 x 1300, laser path: %.1f ms (painting thread busy %.1f ms)\n", w, c }'

# 7: exporting the example's 60 frames at 650 x 650 (front view, as --render).
for format in gif mp4 webm; do
    : >"$work/export_$format" ; : >"$work/export_cpu_$format"
    for _ in $(seq "$runs"); do
        out=$("$bench" export examples/quorvane-demo.ild "$work/example.$format")
        echo "$out" | field export_frames_per_second >>"$work/export_$format"
        echo "$out" | awk '$1 == "export_frames" { f = $2 } $1 == "export_cpu_seconds" { c = $2 } END { print f / c }' >>"$work/export_cpu_$format"
    done
    awk -v n="$format" -v r="$(median <"$work/export_$format")" -v c="$(median <"$work/export_cpu_$format")" 'BEGIN {
        name = n == "webm" ? "WebM" : toupper(n)
        printf "Export of the example to %s (60 frames, 650 x 650): %.0f frames per second (%.0f per second of processor time)\n", name, r, c }'
done

# 8: stepping through a 2000-frame file in the main window, repainting each step.
"$bench" generate-frames "$work/frames.ild" 2000 1000
: >"$work/step"
for _ in $(seq "$runs"); do
    "$bench" step "$work/frames.ild" | field steps_per_second >>"$work/step"
done
median <"$work/step" | awk '{ printf "Frame step with repaint (2000 frames of 1000 points, main window): %.0f steps per second\n", $1 }'
