// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QtGlobal>

#include <vector>

// When each frame of an animation is shown, on the grid of output frames of
// a constant-rate animation.
//
// By frame rate every frame lasts one output frame. By scan rate a frame
// lasts as long as a projector takes to scan it once, (its point count) /
// rate seconds, a frame without points 1 / rate; the output then shows, at
// each of its frame times k / fps, the frame being scanned at that moment.
// A frame that starts and ends between two output frames is passed over, as
// playback passes over frames shorter than the screen shows, and time stays
// absolute: after any number of output frames the animation is never more
// than one output frame away from the scanner's own time.
namespace ExportSchedule {

struct Timing
{
    int fps = 30;     // output frames per second, 1 and more
    int scanRate = 0; // points per second; 0 times by frame rate
};

struct Entry
{
    int frame = 0;        // index into the counts the schedule was made from
    qint64 firstTick = 0; // first output frame that shows it
    qint64 ticks = 0;     // output frames it lasts, at least 1
};

// The frames that are shown, in order, with their output frames. pointCounts
// holds the point count of every frame of the range, in playing order.
std::vector<Entry> schedule(const std::vector<int> &pointCounts, const Timing &timing);

// Output frames of the whole schedule.
qint64 totalTicks(const std::vector<Entry> &entries);

// The schedule on a coarser clock of clockRate ticks per second whose
// shortest frame lasts minimumTicks (a GIF counts hundredths, and browsers
// and FFmpeg play a delay under two of them as ten). The times of entries
// (output frames at fps) are rounded down to the clock; at each moment the
// clock shows the frame shown then, for at least minimumTicks, so a frame
// that would last less is passed over and its time goes to its neighbours,
// as the schedule passes over frames shorter than an output frame. A shown
// frame starts at most minimumTicks - 1 ticks after its rounded-down start,
// and the whole lasts the true time rounded down; only a whole shorter than
// minimumTicks becomes one frame of minimumTicks.
std::vector<Entry> onClock(const std::vector<Entry> &entries, int fps, int clockRate, int minimumTicks);

} // namespace ExportSchedule
