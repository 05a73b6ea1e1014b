// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacpoint.h"

#include <algorithm>

namespace DacPoints {

DacPoint fromFramePoint(const FramePoint &point)
{
    DacPoint out = dark(point.x, point.y);
    if (point.blanked)
        return out;
    out.red = channel(point.red);
    out.green = channel(point.green);
    out.blue = channel(point.blue);
    out.intensity = std::max({out.red, out.green, out.blue});
    return out;
}

} // namespace DacPoints
