#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
"""Draws the program image res/Quorvane.png: a laser beam tracing a figure.

A 96 x 96 RGBA PNG: a dark rounded tile, a Lissajous figure traced in
rainbow colours with a soft glow, and the beam running from the projector at
the bottom to the point being drawn. Standard library only, so it runs
anywhere Python 3 does.

The same picture at other sizes (the desktop's icons) is drawn on the same
96-unit design, scaled: at 96 pixels it is res/Quorvane.png to the byte.

Usage: tools/make-icon.py [output.png] [--size PIXELS]
"""
import colorsys
import math
import struct
import sys
import zlib

SIZE = 96


def lissajous(steps=240):
    pts = []
    for i in range(steps + 1):
        t = 2 * math.pi * i / steps
        x = 48 + 30 * math.sin(3 * t + math.pi / 2)
        y = 44 + 28 * math.sin(2 * t)
        pts.append((x, y, i / steps))
    return pts


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def over(dst, src):
    """Composites premultiplied-free RGBA floats src over dst."""
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa + da * (1 - sa)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return ((sr * sa + dr * da * (1 - sa)) / a, (sg * sa + dg * da * (1 - sa)) / a,
            (sb * sa + db * da * (1 - sa)) / a, a)


def tile_alpha(x, y, scale=1.0):
    # Rounded square with a radius of 18 units, anti-aliased over one pixel.
    r, lo, hi = 18.0, 2.0, SIZE - 2.0
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    d = math.hypot(x - cx, y - cy) - r
    return max(0.0, min(1.0, 0.5 - d * scale))


def main():
    args = sys.argv[1:]
    pixels = SIZE
    if "--size" in args:
        at = args.index("--size")
        pixels = int(args[at + 1])
        del args[at:at + 2]
    out = args[0] if args else "res/Quorvane.png"
    scale = pixels / SIZE  # pixels per design unit
    figure = lissajous()
    drawn = figure[: int(len(figure) * 0.82)]  # the beam is part-way round
    head = drawn[-1]
    source = (48.0, 90.0)
    segments = [(a[0], a[1], b[0], b[1], b[2]) for a, b in zip(drawn, drawn[1:])]

    rows = []
    for y in range(pixels):
        row = bytearray([0])  # filter byte: none
        for x in range(pixels):
            px, py = (x + 0.5) / scale, (y + 0.5) / scale
            ta = tile_alpha(px, py, scale)
            shade = 0.10 + 0.06 * (1 - py / SIZE)
            pixel = (shade * 0.5, shade * 0.55, shade, ta)
            if ta > 0:
                # Nearest traced segment gives colour (by position along the
                # path) and distance for the core line and its glow.
                best, hue = 1e9, 0.0
                for ax, ay, bx, by, h in segments:
                    if abs(px - ax) > 8 and abs(px - bx) > 8:
                        continue
                    d = seg_dist(px, py, ax, ay, bx, by)
                    if d < best:
                        best, hue = d, h
                r, g, b = colorsys.hsv_to_rgb(hue * 0.85, 1.0, 1.0)
                glow = 0.55 * math.exp(-(best / 2.6) ** 2)
                core = max(0.0, min(1.0, 1.6 - best))
                pixel = over(pixel, (r, g, b, glow * ta))
                pixel = over(pixel, (min(1, r + 0.35), min(1, g + 0.35), min(1, b + 0.35), core * ta))
                # The beam from the projector to the point being drawn.
                d = seg_dist(px, py, source[0], source[1], head[0], head[1])
                pixel = over(pixel, (0.3, 1.0, 0.4, 0.35 * math.exp(-(d / 1.8) ** 2) * ta))
                pixel = over(pixel, (0.85, 1.0, 0.85, max(0.0, min(1.0, 1.0 - d)) * 0.9 * ta))
                # The bright spot where the beam meets the figure.
                d = math.hypot(px - head[0], py - head[1])
                pixel = over(pixel, (1.0, 1.0, 1.0, min(1.0, math.exp(-(d / 2.2) ** 2) * 1.2) * ta))
                # The projector's aperture.
                d = math.hypot(px - source[0], py - source[1])
                pixel = over(pixel, (0.8, 0.9, 1.0, max(0.0, min(1.0, 3.0 - d)) * ta))
            row += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in pixel)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", pixels, pixels, 8, 6, 0, 0, 0))  # 8-bit RGBA
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
