// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"
#include "output/dacpoint.h"

#include <vector>

// How a frame becomes the points a DAC scans.
namespace ScanPath {

// The farthest a dark move goes between two points: galvanometers follow a
// jump of this size within one point at common scan rates.
constexpr int MaxDarkStep = 2048;
// Dark points held where a jump ends, so the mirrors settle before the light.
constexpr int SettlePoints = 3;

// Appends a frame's points as they go out.
void appendFrame(std::vector<DacPoint> &out, const Frame &frame);

// Appends the dark points that take the scanner from `from` to `to`: one at
// `from` (the light goes off before the move), steps of at most MaxDarkStep
// along the line, and SettlePoints at `to`. Nothing when both are the same
// place: no line can be drawn between them, and a closed figure scanned
// again and again keeps its light all the way round.
void appendJump(std::vector<DacPoint> &out, const DacPoint &from, const DacPoint &to);

} // namespace ScanPath
