// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/scanpath.h"

#include <cmath>

namespace ScanPath {

void appendFrame(std::vector<DacPoint> &out, const Frame &frame)
{
    const FramePoint *points = frame.constData();
    const int count = frame.pointCount();
    out.reserve(out.size() + size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(DacPoints::fromFramePoint(points[i]));
}

void appendJump(std::vector<DacPoint> &out, const DacPoint &from, const DacPoint &to)
{
    if (from.x == to.x && from.y == to.y)
        return;
    out.push_back(DacPoints::dark(from.x, from.y));
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    const int steps = int(std::ceil(std::hypot(dx, dy) / MaxDarkStep));
    for (int i = 1; i < steps; ++i) {
        const double t = double(i) / steps;
        out.push_back(DacPoints::dark(qint16(std::lround(from.x + dx * t)), qint16(std::lround(from.y + dy * t))));
    }
    for (int i = 0; i < SettlePoints; ++i)
        out.push_back(DacPoints::dark(to.x, to.y));
}

} // namespace ScanPath
