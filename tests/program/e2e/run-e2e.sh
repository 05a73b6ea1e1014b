#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# End-to-end check of the real program in a real X server (Xvfb): the window
# opens on the example show with its title and size, the views show the
# frame's colours, Page Down and the mouse wheel over the frame slider
# change the picture, and Space plays the frames at about the default rate
# until Space stops them. Then the same show on a screen of device pixel
# ratio 1.5: the window one and a half times as large, its lines still one
# device pixel wide.
#
# Usage: tests/program/e2e/run-e2e.sh QUORVANE_BINARY [FILE]
# Exit status 0: passed; 77: skipped (no X tools and none installable);
# anything else: failed.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
binary=${1:?usage: run-e2e.sh QUORVANE_BINARY [FILE]}
file=${2:-$root/examples/quorvane-demo.ild}
name=$(basename "$file")

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }

need=()
for tool in Xvfb xdotool /usr/bin/import /usr/bin/convert /usr/bin/compare python3; do
    command -v "$tool" >/dev/null 2>&1 || need+=("$tool")
done
if [ ${#need[@]} -gt 0 ]; then
    "$root/tools/install-deps.sh" xvfb xauth xdotool imagemagick python3 ||
        skip "missing ${need[*]} and cannot install them"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
[ -n "${QUORVANE_E2E_KEEP:-}" ] && trap 'cp "$work"/*.png "$QUORVANE_E2E_KEEP"/ 2>/dev/null; cleanup' EXIT

# Xvfb picks a display number nobody uses and writes it to fd 5. Without
# -noreset the server resets whenever its last client leaves (the xdotool
# probes below), and a program connecting during the reset is refused.
Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp -noreset 5>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
    display=$(head -n 1 "$work/display" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.1
done
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$display"
echo "display: $display"
export DISPLAY=$display
for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# The program's settings go to a folder of our own, never the user's.
export XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

"$binary" "$file" >"$work/quorvane.log" 2>&1 &
program=$!
pids+=("$program")

window=""
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name "^Quorvane - " 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || fail "the program ended early: $(cat "$work/quorvane.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled 'Quorvane - ...' appeared"

title=$(xdotool getwindowname "$window")
[ "$title" = "Quorvane - $name" ] || fail "title is '$title', expected 'Quorvane - $name'"
echo "title: $title"

eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
[ "$WIDTH" = 650 ] && [ "$HEIGHT" = 650 ] || fail "window is ${WIDTH}x$HEIGHT, expected 650x650"
echo "geometry: ${WIDTH}x$HEIGHT at $X,$Y"

shot() {
    sleep 0.7 # let the window finish painting
    /usr/bin/import -window root "$work/root.png" || fail "screenshot failed"
    /usr/bin/convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$1"
}

# Counts the strongly coloured pixels of a picture by hue: the frame's lines
# are saturated colours, the rest of the window (black views, grey menus,
# white or grey titles and borders) is not. The blue border of the active
# view is left out.
colours() {
    /usr/bin/convert "$1" -depth 8 ppm:- | python3 -c '
import colorsys, sys
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
width, height = int(parts[1]), int(parts[2])
pixels = parts[4]
bands = [0] * 6
lit = 0
for i in range(0, width * height * 3, 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if max(r, g, b) > 24:
        lit += 1
    if (r, g, b) == (60, 140, 240):
        continue
    h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
    if s > 0.6 and v > 0.4:
        bands[int(h * 6) % 6] += 1
print(lit, " ".join(map(str, bands)))
'
}

shot "$work/first.png"
read -r lit red yellow green cyan blue magenta <<<"$(colours "$work/first.png")"
echo "coloured pixels by hue band: red $red yellow $yellow green $green cyan $cyan blue $blue magenta $magenta"
bands=0
for count in $red $yellow $green $cyan $blue $magenta; do
    [ "$count" -ge 20 ] && bands=$((bands + 1))
done
[ "$bands" -ge 3 ] || fail "the views show the frame's colours in only $bands hue bands (expected 3 or more)"

# Page Down steps to the next frame: the picture (and the position label) change.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
xdotool key Next
shot "$work/next.png"
changed=$(/usr/bin/compare -metric AE "$work/first.png" "$work/next.png" null: 2>&1 | cut -d' ' -f1)
[ "${changed%.*}" -gt 0 ] 2>/dev/null || fail "Page Down changed nothing on the screen"
echo "Page Down: $changed pixels changed"

# A wheel turn toward the user over the frame slider steps one frame too:
# the slider leaves the turn to the window.
xdotool mousemove --window "$window" 100 $((HEIGHT - 10))
xdotool click 5
shot "$work/wheel.png"
changed=$(/usr/bin/compare -metric AE "$work/next.png" "$work/wheel.png" null: 2>&1 | cut -d' ' -f1)
[ "${changed%.*}" -gt 0 ] 2>/dev/null || fail "a wheel turn over the slider changed nothing on the screen"
echo "wheel over slider: $changed pixels changed"
# Leave the slider: a handle under the pointer is drawn in its hover colour,
# which the handle search below must not have to know.
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 3))

# The frame slider's value, from its handle's place on the groove in the
# row the slider runs through: "VALUE" for a slider of 0..MAXIMUM, or
# "none" when no handle shows there.
slider_value() {
    /usr/bin/convert "$1" -depth 8 ppm:- | python3 -c '
import sys
maximum = int(sys.argv[1])
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
width, height = int(parts[1]), int(parts[2])
pixels = parts[4]
y = height - 10
# The status bar is plain light grey; the slider is one unbroken span of
# other colours (groove, its filled part, borders, the handle, which is
# lighter than the bar), while letters of texts beside it are separated by
# the grey of the bar. The texts beside it change while playing (a count of
# skipped frames appears), so the slider may be narrower in one shot than in
# another.
def bar(i):
    return all(0xe6 <= pixels[i + c] <= 0xf4 for c in range(3))
def handle(i):
    return all(pixels[i + c] >= 0xf8 for c in range(3))
spans = []
start = None
for x in range(width + 1):
    inside = x < width and not bar((y * width + x) * 3)
    if inside and start is None:
        start = x
    if not inside and start is not None:
        spans.append((start, x - 1))
        start = None
spans = [sp for sp in spans if sp[1] - sp[0] >= 30]
if not spans:
    print("none"); sys.exit()
left, right = max(spans, key=lambda sp: sp[1] - sp[0])
light = [x for x in range(left, right + 1) if handle((y * width + x) * 3)]
if not light:
    print("none"); sys.exit()
# The handle: its light inside with a 2-pixel border around it.
g0, g1 = min(light), max(light)
half = (g1 - g0 + 1) / 2 + 2
centre = (g0 + g1) / 2
print("%.2f" % ((centre - left - half) / (right - left - 2 * half) * maximum))
' "$2"
}

# A screenshot of the window with the times just before and after it.
timed_shot() {
    before=$(date +%s.%N)
    /usr/bin/import -silent -window root "$work/root.png" || fail "screenshot failed"
    after=$(date +%s.%N)
    /usr/bin/convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$1"
    echo "$before $after"
}

# Space plays from the first frame at 30 frames per second (the default):
# the slider and the position label move on at about that rate, whatever
# the machine's load, as playing keeps to the clock. Space again stops them.
frames=$("$binary" --info "$file" 2>/dev/null | awk 'END { print $1 }')
[ "${frames:-0}" -gt 1 ] 2>/dev/null || fail "cannot tell the frame count of $name"
xdotool key ctrl+Home
sleep 0.3
xdotool key space
sleep 0.4
read -r a0 a1 <<<"$(timed_shot "$work/play-a.png")"
sleep 0.2
read -r b0 b1 <<<"$(timed_shot "$work/play-b.png")"
va=$(slider_value "$work/play-a.png" $((frames - 1)))
vb=$(slider_value "$work/play-b.png" $((frames - 1)))
echo "playing: slider at $va, then $vb"
[ "$va" != none ] && [ "$vb" != none ] || fail "no slider handle found while playing"
changed=$(/usr/bin/compare -metric AE "$work/play-a.png" "$work/play-b.png" null: 2>&1 | cut -d' ' -f1)
[ "${changed%.*}" -gt 0 ] 2>/dev/null || fail "nothing moved on the screen while playing"
# Frames played between the two screenshots (the file loops every 2 s), and
# the rates the screenshots' times allow, with a frame to spare either way.
verdict=$(awk -v a="$va" -v b="$vb" -v n="$frames" -v a0="$a0" -v a1="$a1" -v b0="$b0" -v b1="$b1" 'BEGIN {
    played = b - a; if (played < 0) played += n
    slowest = (played - 1.5) / (b1 - a0)
    fastest = b0 > a1 ? (played + 1.5) / (b0 - a1) : 1e9
    printf "%.1f frames in %.2f to %.2f s: %.0f to %.0f fps; ", played, b0 - a1, b1 - a0, slowest, fastest
    if (b1 - a0 > 1.9) print "too slow a machine to tell the rate"
    else if (played < 1) print "no advance"
    else if (fastest < 20 || slowest > 45) print "not about 30 fps"
    else print "ok" }')
echo "Space: $verdict"
case "$verdict" in
*"no advance"|*"not about 30 fps") fail "playing did not advance at about 30 fps: $verdict" ;;
esac

xdotool key space
shot "$work/stop-a.png"
sleep 0.5
shot "$work/stop-b.png"
vs=$(slider_value "$work/stop-a.png" $((frames - 1)))
changed=$(/usr/bin/compare -metric AE "$work/stop-a.png" "$work/stop-b.png" null: 2>&1 | cut -d' ' -f1)
[ "$changed" = 0 ] || fail "the window still changes after Space stopped playing ($changed pixels)"
echo "Space again: stopped with the slider at $vs"

kill -0 "$program" 2>/dev/null || fail "the program ended unexpectedly"
kill "$program"
wait "$program" 2>/dev/null

# --- A screen of device pixel ratio 1.5 ---------------------------------------
# Dots off, so that the picture is lines alone; the same show at ratio 1 and
# at ratio 1.5.
mkdir -p "$XDG_CONFIG_HOME/Tessaryn"
printf '[General]\nShowDots=false\n' >"$XDG_CONFIG_HOME/Tessaryn/Quorvane.conf"
scaled_run() { # SCALE OUTPUT.png: the window's screenshot at that scale
    QT_SCALE_FACTOR=$1 "$binary" "$file" >"$work/quorvane-$1.log" 2>&1 &
    program=$!
    pids+=("$program")
    window=""
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --name "^Quorvane - " 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$program" 2>/dev/null || fail "the program ended early at scale $1: $(cat "$work/quorvane-$1.log")"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window at scale $1"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    shot "$2"
    kill "$program"
    wait "$program" 2>/dev/null
}
scaled_run 1 "$work/ratio1.png"
[ "$WIDTH" = 650 ] && [ "$HEIGHT" = 650 ] || fail "window at ratio 1 is ${WIDTH}x$HEIGHT"
read -r _ r1 y1 g1 c1 b1 m1 <<<"$(colours "$work/ratio1.png")"
scaled_run 1.5 "$work/ratio15.png"
[ "$WIDTH" = 975 ] && [ "$HEIGHT" = 975 ] || fail "window at ratio 1.5 is ${WIDTH}x$HEIGHT, expected 975x975"
read -r _ r2 y2 g2 c2 b2 m2 <<<"$(colours "$work/ratio15.png")"
bands=0
for count in $r2 $y2 $g2 $c2 $b2 $m2; do
    [ "$count" -ge 20 ] && bands=$((bands + 1))
done
[ "$bands" -ge 3 ] || fail "at ratio 1.5 the views show the frame's colours in only $bands hue bands"
# One and a half times as long and as thin as before: about 1.5 times the
# coloured pixels. Lines scaled as a whole (1.5 pixels wide, smoothed or
# doubled) would give 2.25 times or more.
lit1=$((r1 + y1 + g1 + c1 + b1 + m1))
lit2=$((r2 + y2 + g2 + c2 + b2 + m2))
echo "coloured pixels: $lit1 at ratio 1, $lit2 at ratio 1.5"
awk -v a="$lit1" -v b="$lit2" 'BEGIN { exit !(a > 500 && b >= 1.2 * a && b <= 1.9 * a) }' ||
    fail "at ratio 1.5 the lines are not sharp: $lit2 coloured pixels against $lit1 at ratio 1"
echo "PASS"
