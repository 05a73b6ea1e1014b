#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
"""Writes the bundled example show examples/quorvane-demo.ild.

60 frames of an ILDA file that shows what the viewer does:
- a palette section (format 2) with a 64-colour rainbow for projector 0;
- frames 1-36 in true colour (format 4): a wireframe cube turning about two
  axes, each edge in its own colour, with a ring inside, joined by blanked
  moves as a good show file joins them (short steps, dwell at both ends), so
  that every frame passes the analysis without a warning at 30,000 points
  per second;
- frames 37-60 in indexed colour (format 0): a trefoil knot turning in
  space, coloured through the palette along its length.
Standard library only.

Usage: tools/make-example.py [output.ild]
"""
import colorsys
import math
import struct
import sys

FRAMES_TRUE = 36
FRAMES_INDEXED = 24
TOTAL = FRAMES_TRUE + FRAMES_INDEXED
SCALE = 20000


def header(fmt, records, name, number, total, projector=0):
    return (b"ILDA" + struct.pack(">I", fmt) + name.encode("latin-1").ljust(8, b"\0")[:8]
            + b"Tessaryn" + struct.pack(">HHHBB", records, number, total, projector, 0))


def rotate(p, ax, ay):
    x, y, z = p
    y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
    x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
    return x, y, z


def clamp16(v):
    return max(-32768, min(32767, int(round(v))))


def rainbow(t):
    r, g, b = colorsys.hsv_to_rgb(t % 1.0, 1.0, 1.0)
    return int(r * 255), int(g * 255), int(b * 255)


MAX_BLANKED_STEP = 2000  # laser units a blanked move may travel between two points
DWELL = 2  # points held at either end of a blanked move


def distance(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1]) * SCALE


def in_scan_order(polylines):
    """Orders the polylines, reversing any, so that each starts where the last ended or nearest to it."""
    left = list(polylines)
    ordered = [left.pop(0)]
    while left:
        end = ordered[-1][-1][0]
        best = min(range(len(left)),
                   key=lambda i: min(distance(end, left[i][0][0]), distance(end, left[i][-1][0])))
        line = left.pop(best)
        if distance(end, line[-1][0]) < distance(end, line[0][0]):
            # Travelled the other way, each piece keeps the colour it had.
            colours = [c for _, c in line[1:]]
            line = [(p, None) for p, _ in reversed(line)]
            line = [line[0]] + [(p, c) for (p, _), c in zip(line[1:], reversed(colours))]
        ordered.append(line)
    return ordered


def path_points(polylines, steps):
    """Joins polylines into one point list the way a good show file does.

    Each polyline is a list of (point, colour). Straight pieces are split into
    `steps` points so the dots show the scan speed as a projector would. The
    lines are taken in scan order; between two of them the beam dwells at the
    end of the first, moves blanked in steps of at most MAX_BLANKED_STEP and
    dwells again before it lights the next, so the scanner never jumps far and
    no light is drawn along the move.
    """
    out = []
    for line in in_scan_order(polylines):
        start = line[0][0]
        if out:
            end = out[-1][0]
            out.extend([(end, out[-1][1])] * DWELL)  # the line's end, held lit
            pieces = max(1, math.ceil(distance(end, start) / MAX_BLANKED_STEP))
            for i in range(pieces + 1):
                t = i / pieces
                out.append((tuple(end[k] + (start[k] - end[k]) * t for k in range(3)), None))
            out.extend([(start, None)] * DWELL)  # settle before the light
        else:
            out.append((start, None))  # the frame starts blanked at its first line
        for (a, _), (b, colour) in zip(line, line[1:]):
            for i in range(1, steps + 1):
                t = i / steps
                out.append((tuple(a[k] + (b[k] - a[k]) * t for k in range(3)), colour))
    return out


def cube_frame(n):
    ax = 2 * math.pi * n / FRAMES_TRUE + 0.5
    ay = ax * 0.5 + 0.4
    corners = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    edges = [(a, b) for a in range(8) for b in range(a + 1, 8)
             if sum(c1 != c2 for c1, c2 in zip(corners[a], corners[b])) == 1]
    lines = []
    for i, (a, b) in enumerate(edges):
        colour = rainbow(i / len(edges))
        pa = rotate(tuple(c * 0.7 for c in corners[a]), ax, ay)
        pb = rotate(tuple(c * 0.7 for c in corners[b]), ax, ay)
        lines.append([(pa, colour), (pb, colour)])
    ring = []
    for i in range(49):
        t = 2 * math.pi * i / 48
        p = rotate((0.45 * math.cos(t), 0.45 * math.sin(t), 0.0), -ax * 2, ay)
        ring.append((p, (255, 255, 255)))
    lines.append(ring)
    points = path_points(lines, 6)
    body = b""
    for i, (p, colour) in enumerate(points):
        status = 0x40 if colour is None else 0
        if i == len(points) - 1:
            status |= 0x80
        r, g, b = colour or (0, 0, 0)
        body += struct.pack(">hhhBBBB", clamp16(p[0] * SCALE), clamp16(p[1] * SCALE), clamp16(p[2] * SCALE),
                            status, b, g, r)
    return header(4, len(points), "cube%02d" % n, n, TOTAL) + body


def knot_frame(n, palette_size):
    ay = 2 * math.pi * (n - FRAMES_TRUE) / FRAMES_INDEXED
    points = []
    steps = 180
    for i in range(steps + 1):
        t = 2 * math.pi * i / steps
        p = (math.sin(t) + 2 * math.sin(2 * t), math.cos(t) - 2 * math.cos(2 * t), -math.sin(3 * t))
        p = rotate(tuple(c * 0.27 for c in p), 0.5, ay)
        points.append((p, (i * palette_size // steps + n) % palette_size))
    body = struct.pack(">hhhBB", clamp16(points[0][0][0] * SCALE), clamp16(points[0][0][1] * SCALE),
                       clamp16(points[0][0][2] * SCALE), 0x40, 0)  # blanked move to the start
    for i, (p, index) in enumerate(points):
        status = 0x80 if i == len(points) - 1 else 0
        body += struct.pack(">hhhBB", clamp16(p[0] * SCALE), clamp16(p[1] * SCALE), clamp16(p[2] * SCALE),
                            status, index)
    return header(0, len(points) + 1, "knot%02d" % n, n, TOTAL) + body


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "examples/quorvane-demo.ild"
    palette_size = 64
    data = header(2, palette_size, "rainbow", 0, 0)
    for i in range(palette_size):
        data += bytes(rainbow(i / palette_size))
    for n in range(FRAMES_TRUE):
        data += cube_frame(n)
    for n in range(FRAMES_TRUE, TOTAL):
        data += knot_frame(n, palette_size)
    data += header(0, 0, "", 0, TOTAL)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
