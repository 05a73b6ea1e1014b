// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/picturerule.h"

#include <limits>

namespace PictureRule {

Square square(int width, int height)
{
    Square square;
    int side;
    // The shorter side sets the square: for 800 by 600 the side is 600, offX is 102, offY is 2 and
    // span is 595.
    if (height < width) {
        side = height;
        square.offX = (width - height) / 2 + 2;
        square.offY = 2;
    } else {
        side = width;
        square.offX = 2;
        square.offY = (height - width) / 2 + 2;
    }
    // Laser x from -32768 to 32768 then lands on pixels 2 to side - 3, two pixels clear of each
    // edge.
    square.span = side - 5;
    return square;
}

QPoint pixel(const Square &square, int px, int py)
{
    const qint64 span = square.span;
    // Adding 32768 before dividing by 65536 rounds to the nearest pixel: with span 595, px 0 gives
    // (32768 * 595 + 32768) / 65536 = 298.
    const qint64 x = square.offX + ((qint64(px) + 32768) * span + 32768) / 65536;
    // y is flipped: py 32768 lands on offY, the top row.
    const qint64 y = square.offY + ((32768 - qint64(py)) * span + 32768) / 65536;
    return QPoint(int(qBound(qint64(std::numeric_limits<int>::min()), x, qint64(std::numeric_limits<int>::max()))),
                  int(qBound(qint64(std::numeric_limits<int>::min()), y, qint64(std::numeric_limits<int>::max()))));
}

QPointF position(const Square &square, double px, double py)
{
    // pixel() rounds (v * S + 32768) / 65536 down: the pixel whose centre
    // is nearest to v * S / 65536 + 0.5.
    return QPointF(square.offX + (px + 32768) * square.span / 65536.0 + 0.5,
                   square.offY + (32768 - py) * square.span / 65536.0 + 0.5);
}

} // namespace PictureRule
