// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/projectorprofile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FieldMin = -32768;
constexpr int FieldMax = 32767;

qint16 toField(double value)
{
    return qint16(std::clamp<long>(std::lround(value), FieldMin, FieldMax));
}

quint16 balance(quint16 value, int scalePercent, quint16 minimum)
{
    if (value == 0)
        return 0;
    // Scaled into (minimum, minimum + scale × (full - minimum)].
    const double scaled = double(value) * scalePercent / 100.0;
    return quint16(std::lround(minimum + scaled * (65535.0 - minimum) / 65535.0));
}

} // namespace

ProjectorProfile ProjectorProfile::clamped() const
{
    ProjectorProfile p = *this;
    p.sizePercent = std::clamp(p.sizePercent, 0, 100);
    p.offsetX = std::clamp(p.offsetX, FieldMin, FieldMax);
    p.offsetY = std::clamp(p.offsetY, FieldMin, FieldMax);
    for (Corner &corner : p.keystone) {
        corner.dx = std::clamp(corner.dx, FieldMin, FieldMax);
        corner.dy = std::clamp(corner.dy, FieldMin, FieldMax);
    }
    for (int &scale : p.colourScalePercent)
        scale = std::clamp(scale, 0, 100);
    p.colourDelayPoints = std::clamp(p.colourDelayPoints, 0, MaxColourDelay);
    p.maxScanRate = std::max(p.maxScanRate, 1);
    return p;
}

ProfileStage::ProfileStage(const ProjectorProfile &profile) : m_profile(profile.clamped())
{
    reset();
}

void ProfileStage::reset()
{
    m_delayed.assign(size_t(m_profile.colourDelayPoints), DacPoint());
    m_next = 0;
}

void ProfileStage::placeAndBalance(DacPoint &point) const
{
    const ProjectorProfile &p = m_profile;
    double x = double(point.x) * p.sizePercent / 100.0 + p.offsetX;
    double y = double(point.y) * p.sizePercent / 100.0 + p.offsetY;
    if (p.flipX)
        x = -x;
    if (p.flipY)
        y = -y;
    if (p.swapXY)
        std::swap(x, y);
    // The corners' offsets blended by the point's place in the field, 0 to 1
    // from left to right (u) and bottom to top (v).
    const double u = std::clamp((x - FieldMin) / 65535.0, 0.0, 1.0);
    const double v = std::clamp((y - FieldMin) / 65535.0, 0.0, 1.0);
    const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    for (int i = 0; i < 4; ++i) {
        x += w[i] * p.keystone[size_t(i)].dx;
        y += w[i] * p.keystone[size_t(i)].dy;
    }
    point.x = toField(x);
    point.y = toField(y);
    point.red = balance(point.red, p.colourScalePercent[0], p.minimumLit[0]);
    point.green = balance(point.green, p.colourScalePercent[1], p.minimumLit[1]);
    point.blue = balance(point.blue, p.colourScalePercent[2], p.minimumLit[2]);
    point.intensity = std::max({point.red, point.green, point.blue});
}

void ProfileStage::apply(DacPoint *points, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        DacPoint &point = points[i];
        placeAndBalance(point);
        if (m_delayed.empty())
            continue;
        // This point shows the colour of the one colourDelayPoints earlier.
        DacPoint colour = m_delayed[m_next];
        m_delayed[m_next] = point;
        m_next = (m_next + 1) % m_delayed.size();
        point.red = colour.red;
        point.green = colour.green;
        point.blue = colour.blue;
        point.intensity = colour.intensity;
    }
}

bool ProfileStage::isStaticBeam(const DacPoint *points, size_t count, int box) const
{
    std::vector<DacPoint> placed(points, points + count);
    for (DacPoint &point : placed)
        placeAndBalance(point);
    // The lit points' extent: as the colours fall without the delay, and as
    // they fall with it on a scan repeated (point i shows the colour of
    // point i - delay, counted round the scan).
    const size_t delay = count > 0 ? m_delayed.size() % count : 0;
    bool anyLit = false;
    bool within[2] = {true, true};
    for (int pass = 0; pass < 2; ++pass) {
        int minX = FieldMax, maxX = FieldMin, minY = FieldMax, maxY = FieldMin;
        for (size_t i = 0; i < count; ++i) {
            const size_t colour = pass == 0 ? i : (i + count - delay) % count;
            if (!placed[colour].isLit())
                continue;
            anyLit = true;
            minX = std::min<int>(minX, placed[i].x);
            maxX = std::max<int>(maxX, placed[i].x);
            minY = std::min<int>(minY, placed[i].y);
            maxY = std::max<int>(maxY, placed[i].y);
        }
        within[pass] = maxX - minX <= box && maxY - minY <= box;
    }
    return anyLit && (within[0] || within[1]);
}
