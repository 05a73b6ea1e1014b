// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacpoint.h"

#include <array>
#include <vector>

// How one projector wants its points: where the picture lies and how large,
// how its colours are balanced, and what it may show. Kept per device in the
// settings; applied to every point on its way out.
struct ProjectorProfile
{
    int sizePercent = 100; // 0-100
    int offsetX = 0;       // laser units, added after the scaling
    int offsetY = 0;
    bool flipX = false;
    bool flipY = false;
    bool swapXY = false;
    // Where each corner of the field is moved, in laser units: bottom left,
    // bottom right, top left, top right. Points between are moved by the
    // corners' offsets blended by their place in the field.
    struct Corner
    {
        int dx = 0;
        int dy = 0;
    };
    std::array<Corner, 4> keystone{};
    std::array<int, 3> colourScalePercent{100, 100, 100}; // red, green, blue: 0-100
    // The least output of a lit channel: laser diodes give no light below a
    // threshold, so a dim colour starts there rather than at 0.
    std::array<quint16, 3> minimumLit{0, 0, 0};
    int colourDelayPoints = 0; // 0-20: colour follows the position this late
    int maxScanRate = 30000;   // points per second
    bool allowStaticBeams = false;

    static constexpr int MaxColourDelay = 20;

    // The same profile with every value within its range.
    ProjectorProfile clamped() const;
};

// Applies a profile's geometry and colour balance to points as they stream
// out, in the order size, offset, flips, swap, keystone, colour scale and
// minimum, colour delay; positions end clamped to the DAC's range. The colour
// delay carries the last colours of one call into the next, so a stream cut
// into pieces comes out as it would whole.
class ProfileStage
{
public:
    explicit ProfileStage(const ProjectorProfile &profile);

    void apply(DacPoint *points, size_t count);
    void apply(std::vector<DacPoint> &points) { apply(points.data(), points.size()); }
    // Forgets the colours in flight: the stream starts again dark.
    void reset();

    // Whether a frame's points, scanned again and again through this stage,
    // light nothing but a box of `box` units a side in the DAC's coordinates
    // (a beam that barely moves). A point is light when its colour after the
    // balance is not black; its place is where the geometry puts it. Judged
    // with the colour delay and without it: either way a static beam is one.
    bool isStaticBeam(const DacPoint *points, size_t count, int box) const;

private:
    void placeAndBalance(DacPoint &point) const;

    ProjectorProfile m_profile;
    std::vector<DacPoint> m_delayed; // colours waiting to be shown, oldest first
    size_t m_next = 0;
};
