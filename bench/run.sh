#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Builds the benchmarks in Release mode, generates their input files in a
# temporary folder and prints one line per figure (medians of several runs,
# each load in a fresh process).
# Usage: bench/run.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
runs=${1:-5}
build_dir=${BUILD_DIR:-build-bench}
cmake --preset bench -B "$build_dir" >/dev/null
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
    for zoom in 3 30; do
        zoomed=$(field "paint_${kind}_zoom${zoom}_ms" <"$work/paint" | median)
        awk -v k="$kind" -v z="$zoom" -v m="$zoomed" -v d="$drawn" 'BEGIN {
            name = k == "path" ? "laser path" : "random long lines"
            printf "Paint, four views at 1300 x 1300, %s, zoom %d: %.1f ms, %.2f times zoom 1\n", name, z, m, m / d }'
    done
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

# The example with the beam look, as GIF and as a PNG series: how far the
# GIF's colours are from the images it was made from.
mkdir -p "$work/beamgif"
"$build_dir/src/quorvane" --render examples/quorvane-demo.ild --beam -o "$work/beamgif/example.gif"
"$build_dir/src/quorvane" --render examples/quorvane-demo.ild --beam -o "$work/beamgif/f%03d.png"
"$bench" gif-colour-error "$work/beamgif/example.gif" "$work/beamgif/f%03d.png" | awk '
    { v[$1] = $2 } END { printf "GIF colour error with the beam look (the example, %d images, 650 x 650): %.2f mean RGB distance over all pixels, %.2f over lit pixels; %.1f%% of coloured pixels lose their hue\n", v["gif_images"], v["gif_colour_error"], v["gif_colour_error_lit"], v["gif_hue_lost_percent"] }'

# 8: stepping through a 2000-frame file in the main window, repainting each step.
"$bench" generate-frames "$work/frames.ild" 2000 1000
: >"$work/step"
for _ in $(seq "$runs"); do
    "$bench" step "$work/frames.ild" | field steps_per_second >>"$work/step"
done
median <"$work/step" | awk '{ printf "Frame step with repaint (2000 frames of 1000 points, main window): %.0f steps per second\n", $1 }'

# 7, 8: --convert to format 4 and --check of the 200 MB file, each in a fresh
# process of the program, against --info of it and cp of the output's size.
program="$build_dir/src/quorvane"
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s.%N); awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'; }
: >"$work/info" ; : >"$work/convert" ; : >"$work/cp" ; : >"$work/dd" ; : >"$work/check"
for _ in $(seq "$runs"); do
    seconds "$program" --info "$work/big.ild" >>"$work/info"
    rm -f "$work/out.ild"
    seconds "$program" --convert "$work/big.ild" -o "$work/out.ild" --format 4 >>"$work/convert"
    rm -f "$work/copy.ild"
    seconds cp "$work/out.ild" "$work/copy.ild" >>"$work/cp"
    # cp may copy inside the kernel (copy_file_range); dd writes the bytes
    # from a buffer of its own, as a program that made them does. The program
    # saves durably (the bytes are on the disk before it reports success):
    # dd's conv=fdatasync writes as durably.
    rm -f "$work/copy.ild"
    seconds dd if="$work/out.ild" of="$work/copy.ild" bs=1M conv=fdatasync >>"$work/dd"
    seconds "$program" --check "$work/big.ild" >>"$work/check"
done
"$program" --check "$work/out.ild" | tail -1 | awk '{ print "Check of the converted file: " $0 }'
rm -f "$work/out.ild" "$work/copy.ild"
awk -v i="$(median <"$work/info")" -v c="$(median <"$work/convert")" -v p="$(median <"$work/cp")" \
    -v d="$(median <"$work/dd")" -v k="$(median <"$work/check")" 'BEGIN {
    goal = 1.5 * i + p
    printf "Convert to format 4: %.3f s; goal 1.5 x --info (%.3f s) + cp of the output (%.3f s) = %.3f s; ratio %.2f\n", c, i, p, goal, c / goal
    printf "Convert against dd writing as durably (fdatasync) instead of cp (%.3f s): ratio %.2f\n", d, c / (1.5 * i + d)
    printf "Check: %.3f s; --info %.3f s; ratio %.2f (goal at most 1)\n", k, i, k / i }'
# 7: playback in the main window. 10 s at 60 fps over the 2000-frame file:
# frames shown of the 600 due, frames skipped, pacing error (painted minus
# due) at the 99th percentile.
: >"$work/play"
for _ in $(seq "$runs"); do
    "$bench" play "$work/frames.ild" 60 10 >>"$work/play"
done
awk -v s="$(field play_shown <"$work/play" | median)" -v k="$(field play_skipped_in_time <"$work/play" | median)" \
    -v p="$(field play_pacing_p99_ms <"$work/play" | median)" -v m="$(field play_pacing_median_ms <"$work/play" | median)" \
    -v w="$(field play_paint_start_p99_ms <"$work/play" | median)" 'BEGIN {
    printf "Playback, 60 fps for 10 s (2000 frames of 1000 points, main window): %d of 600 frames shown, %d skipped, pacing error p99 %.2f ms (median %.2f ms; painting began by p99 %.2f ms)\n", s, k, p, m, w }'

# 8: the same with 32768-point laser-path frames in the four views at 1300 x 1300.
: >"$work/path"
for _ in $(seq "$runs"); do
    "$bench" play-path 60 10 >>"$work/path"
done
awk -v s="$(field play_shown <"$work/path" | median)" -v k="$(field play_skipped_in_time <"$work/path" | median)" \
    -v c="$(field play_paint_median_ms <"$work/path" | median)" 'BEGIN {
    printf "Playback, 60 fps for 10 s (32768-point laser path, four views at 1300 x 1300): %.1f%% skipped (%d shown, %d skipped; paint %.1f ms)\n", 100 * k / (s + k), s, k, c }'

# 9: by scan rate at 30,000 points per second over the 2000-frame file, once
# (about 67 s): the time it took against the sum of the frame durations.
out=$("$bench" play-scan "$work/frames.ild" 30000)
awk -v e="$(echo "$out" | field scan_elapsed_seconds)" -v x="$(echo "$out" | field scan_expected_seconds)" \
    -v k="$(echo "$out" | field scan_skipped)" 'BEGIN {
    printf "Playback by scan rate, 30000 pps over the 2000-frame file: %.4f s for %.4f s of frames (%+.4f%%), %d skipped\n", e, x, (e - x) / x * 100, k }'
# 7: --stats against --info on the 200 MB file, each a fresh process, in turns
# (twice as many runs: a single process run is the noisiest figure here).
quorvane="$build_dir/src/quorvane"
elapsed() { local start end; start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N); echo "$(( end - start ))" | awk '{ print $1 / 1e9 }'; }
: >"$work/info" ; : >"$work/stats"
for _ in $(seq $((2 * runs))); do
    elapsed "$quorvane" --info "$work/big.ild" >>"$work/info"
    elapsed "$quorvane" --stats "$work/big.ild" >>"$work/stats"
done
awk -v i="$(median <"$work/info")" -v s="$(median <"$work/stats")" 'BEGIN {
    printf "--stats on the 200 MB file: %.3f s, --info %.3f s, ratio %.2f\n", s, i, s / i }'

# 8: the figures alone, per point, on the points of the 200 MB file (one thread).
"$bench" analyze "$work/big.ild" "$runs" 2>/dev/null | field analyze_ns_per_point | awk '{
    printf "Frame figures: %.2f ns per point (processor time of one thread)\n", $1 }'

# 9: opening the 200 MB file in the main window, with and without the Analysis window shown.
: >"$work/open_plain" ; : >"$work/open_shown" ; : >"$work/open_figures"
for _ in $(seq "$runs"); do
    "$bench" open "$work/big.ild" 2>/dev/null | field open_first_frame_seconds >>"$work/open_plain"
    out=$("$bench" open "$work/big.ild" analysis 2>/dev/null)
    echo "$out" | field open_first_frame_seconds >>"$work/open_shown"
    echo "$out" | field open_analysis_seconds >>"$work/open_figures"
done
awk -v p="$(median <"$work/open_plain")" -v s="$(median <"$work/open_shown")" -v f="$(median <"$work/open_figures")" 'BEGIN {
    printf "Open the 200 MB file, first frame on screen: %.3f s with the Analysis window shown, %.3f s without (ratio %.2f); its table filled after %.3f s\n", s, p, s / p, f }'
# 13: the thumbnail of the 200 MB file as a file manager asks for it: the
# whole process from its start to the PNG written (wall and processor time),
# the work inside it, and for scale a run of the program's --version, which
# loads Qt's graphical libraries.
process=$("$bench" process $((runs * 3)) "$build_dir/src/quorvane-thumbnailer" -s 256 "$work/big.ild" "$work/thumbnail.png")
baseline=$("$bench" process $((runs * 3)) "$build_dir/src/quorvane" --version)
: >"$work/thumbnail_inside"
for _ in $(seq "$runs"); do
    "$bench" thumbnail "$work/big.ild" "$work/thumbnail.png" | field thumbnail_ms >>"$work/thumbnail_inside"
done
awk -v w="$(echo "$process" | field process_wall_ms)" -v c="$(echo "$process" | field process_cpu_ms)" \
    -v i="$(median <"$work/thumbnail_inside")" -v bw="$(echo "$baseline" | field process_wall_ms)" \
    -v bc="$(echo "$baseline" | field process_cpu_ms)" -v b="$bytes" 'BEGIN {
    printf "Thumbnail of the %.0f MB ILDA file at 256 x 256: %.1f ms per process (%.1f ms processor time; target 50 ms), %.1f ms of it loading, drawing and writing; quorvane --version, which loads the graphical libraries: %.1f ms (%.1f ms processor time)\n", b / 1e6, w, c, i, bw, bc }'

# 14: the laser output, 100,000 points per second to the DAC stand-in (the
# original Ether Dream's 1,799-point buffer) for 60 s from the window's own
# Laser side while the window plays the laser path at 60 fps in the beam
# look: underflows (goal 0), the engine thread's processor time per 10,000
# points per second; for the first half, the frame the views show against
# the frame the projector scans (goal: within one frame); for the second
# half, armed and stopped by Esc twice a second: the key to the stop
# command's arrival (goal 5 ms).
out=$("$bench" laser 60 100000 2>/dev/null)
awk -v u="$(echo "$out" | field laser_underflows)" -v c="$(echo "$out" | field laser_engine_cpu_percent_per_10k_pps)" \
    -v m="$(echo "$out" | field laser_stop_median_ms)" -v x="$(echo "$out" | field laser_stop_max_ms)" \
    -v fw="$(echo "$out" | field laser_follow_within_one_frame_percent)" -v fm="$(echo "$out" | field laser_follow_max_frames)" \
    -v fs="$(echo "$out" | field laser_follow_samples)" 'BEGIN {
    printf "Laser output, 100000 pps for 60 s while the window plays in the beam look: %d underflows (goal 0); engine %.2f%% of a processor per 10000 pps; views within one frame of the projector in %.1f%% of %d samples, %d frames apart at most (goal 1); Esc to stop on the wire %.2f ms median, %.2f ms at most (goal 5 ms)\n", u, c, fw, fs, fm, m, x }'

# 15: the same to the IDN stand-in: frames lost (goal 0), the engine
# thread's processor time per 10,000 points per second, and Esc to the
# message closing the channel on the wire.
out=$("$bench" laser-idn 60 100000 2>/dev/null)
awk -v l="$(echo "$out" | field laser_lost_frames)" -v f="$(echo "$out" | field laser_frames)" \
    -v c="$(echo "$out" | field laser_engine_cpu_percent_per_10k_pps)" \
    -v m="$(echo "$out" | field laser_stop_median_ms)" -v x="$(echo "$out" | field laser_stop_max_ms)" 'BEGIN {
    printf "IDN output, 100000 pps for 60 s while the window plays in the beam look: %d frames lost of %d (goal 0); engine %.2f%% of a processor per 10000 pps; Esc to the close message on the wire %.2f ms median, %.2f ms at most\n", l, f, c, m, x }'

# 16: the Ether Dream link alone, 100,000 points per second for 60 s to a
# stand-in whose replies are held back as the DAC's firmware holds them
# (Nagle's algorithm on; the original's 1,799-point buffer lasts 18 ms),
# with two processes beside it that keep the processors busy: underflows and
# points lost (goal 0 and 0). The thread driving the link runs at a raised
# priority, as a streaming thread should (where the system allows it; the
# figure says whether it did).
out=$(RAISED_PRIORITY=1 "$build_dir/bench/quorvane-bench-laserfirmware" 60 100000 2 2>/dev/null || true)
awk -v u="$(echo "$out" | field laserfirmware_underflows)" -v l="$(echo "$out" | field laserfirmware_points_lost)" \
    -v o="$(echo "$out" | field laserfirmware_points_out_of_order)" -v r="$(echo "$out" | field laserfirmware_refused_points)" \
    -v f="$(echo "$out" | field laserfirmware_faults)" -v p="$(echo "$out" | field laserfirmware_raised_priority)" 'BEGIN {
    printf "Ether Dream with replies held back as the firmware does, 100000 pps for 60 s beside two busy processes: %d underflows, %d points lost (goal 0 and 0); %d out of order, %d refused and sent again, %d faults; raised priority %s\n", u, l, o, r, f, (p ? "yes" : "no") }'

# 17: Esc to the stop on the wire with the Devices dialog open while 1,000
# made-up Ether Dreams announce at 20,000 datagrams per second in all (from
# loopback addresses to a port of the benchmark's own on 127.0.0.1; nothing
# leaves the machine), armed at the window's scan rate, the key posted to
# the window twice a second so that it waits its turn behind the datagrams
# (goal 5 ms).
out=$("$bench" laser-flood 20 1000 20000 2>/dev/null)
awk -v m="$(echo "$out" | field flood_stop_median_ms)" -v x="$(echo "$out" | field flood_stop_max_ms)" \
    -v r="$(echo "$out" | field flood_datagrams_per_second)" -v l="$(echo "$out" | field flood_devices_listed)" 'BEGIN {
    printf "Esc to stop with the Devices dialog open under a broadcast flood (1000 made-up DACs, %.0f datagrams/s): %.2f ms median, %.2f ms at most (goal 5 ms); %d devices listed\n", r, m, x, l }'

# 18: the laser output as in 14, to a Helios DAC stand-in at its highest rate, 65,535 points
# per second, through the USB's timing (a full-speed bus: 1,200 bytes a
# millisecond for frames, a millisecond per control message): Esc to the
# stop's arrival (goal 5 ms; it follows the frame transfer under way), and
# the lit points that arrived after a stop (goal 0).
out=$("$bench" laser-helios 60 65535 2>/dev/null)
awk -v m="$(echo "$out" | field laser_stop_median_ms)" -v x="$(echo "$out" | field laser_stop_max_ms)" \
    -v l="$(echo "$out" | field laser_lit_after_stop)" -v f="$(echo "$out" | field laser_faults)" \
    -v n="$(echo "$out" | field laser_stops_behind_a_frame)" -v s="$(echo "$out" | field laser_stops)" \
    -v bx="$(echo "$out" | field laser_stop_behind_a_frame_max_ms)" -v ox="$(echo "$out" | field laser_stop_other_max_ms)" 'BEGIN {
    printf "Helios output, 65535 pps for 60 s through the USB timing while the window plays in the beam look: Esc to the stop on the USB %.2f ms median, %.2f ms at most (goal 5 ms; %d of %d stops followed a frame under way, %.2f ms at most, the others %.2f ms at most); %d lit points after a stop (goal 0); %d faults\n", m, x, n, s, bx, ox, l, f }'
