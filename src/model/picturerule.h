// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framepoint.h"

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

// How a frame becomes a picture from the front, the one rule of the Front
// view and the thumbnail alike: where laser space lies in the picture, and
// what colour a lit segment has.
namespace PictureRule {

// The square that laser space is scaled into: centred on the shorter side of
// the picture with a two-pixel margin. span (S = side - 5) is the span in
// pixels of the full coordinate range at zoom 1.
struct Square
{
    int offX = 0;
    int offY = 0;
    int span = 0; // S

    friend bool operator==(const Square &a, const Square &b)
    {
        return a.offX == b.offX && a.offY == b.offY && a.span == b.span;
    }
};

Square square(int width, int height);

// The pixel of the square at projected laser units (x right, y up): laser x
// from -32768 to 32768 spans S pixels, so 0 falls in the middle, and y grows
// upward. Rounded to the nearest pixel; the arithmetic is done in 64 bits so
// that points far outside the picture at high zoom land far outside instead
// of wrapping around into it.
QPoint pixel(const Square &square, int px, int py);

// The same place without rounding, in the coordinates of the picture's
// surface (a pixel spans one unit, its centre at +0.5): for laser units that
// pixel() puts on a pixel, the centre of that pixel, less than half a pixel
// from it otherwise.
QPointF position(const Square &square, double px, double py);

// The colour 0xffRRGGBB of the lit segment that ends at point `end` (a
// segment is lit when its end is): its end's colour.
inline quint32 segmentColour(const FramePoint &end)
{
    return 0xff000000u | quint32(end.red) << 16 | quint32(end.green) << 8 | quint32(end.blue);
}

} // namespace PictureRule
