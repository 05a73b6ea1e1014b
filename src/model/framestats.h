// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <vector>

// Scan figures and safety warnings of frames, as a projector would scan them.
//
// Segment i runs from point i-1 to point i, as the views draw it, and is lit
// when point i is not blanked. Lengths are measured in the front plane (x and
// y, the plane the projector scans), in laser units. Everything that does not
// depend on the scan rate is worked out in one pass over the points; the scan
// time, the refresh rate and the flicker warning follow from the point count
// and the rate.
namespace FrameStats {

// Points per second a projector scans, as the playback and the analysis use it.
constexpr int DefaultScanRate = 30000;
constexpr int MinScanRate = 1000;
constexpr int MaxScanRate = 100000;
inline bool isValidScanRate(int rate)
{
    return rate >= MinScanRate && rate <= MaxScanRate;
}

// Warning flags, in the order they are listed.
enum Warning : unsigned {
    StaticBeam = 1u << 0, // every lit point within a box of StaticBeamBox units
    Flicker = 1u << 1,    // refreshes below MinRefreshHz at the scan rate
    LongJump = 1u << 2,   // a segment longer than LongJumpLength units
    LitBlack = 1u << 3,   // lit points with red, green and blue all 0
};
constexpr int WarningCount = 4;
constexpr int StaticBeamBox = 655; // 1% of full scale
constexpr int MinRefreshHz = 25;
constexpr int LongJumpLength = 32768; // half of full scale

struct Figures
{
    int points = 0;
    int lit = 0;      // points not blanked
    int litBlack = 0; // lit points whose colour is black
    // Bounding box of all points; all 0 for a frame without points.
    qint16 minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    qint64 litPath = 0;         // sum of the lit segments' lengths, rounded
    qint64 blankedPath = 0;     // sum of the other segments' lengths, rounded
    qint64 longestMove = 0;     // longest segment, rounded; 0 without segments
    int longestDwell = 0;       // longest run of neighbours at the same x and y
    unsigned fixedWarnings = 0; // the warnings that do not depend on the scan rate

    int blanked() const { return points - lit; }
};

// The figures of count points in drawing order.
Figures analyze(const FramePoint *points, int count);
// The same figures in plain C++, one point at a time: what analyze() does
// where the processor offers no SSE2. Kept callable everywhere so that tests
// hold both ways to the same answers.
Figures analyzePortable(const FramePoint *points, int count);
inline Figures analyze(const Frame &frame)
{
    return analyze(frame.constData(), frame.pointCount());
}

// The figures of every frame in order, worked out on up to `threads` threads
// (each with at least MinPointsPerThread points); frames that share their
// points are worked out once. When cancel becomes true the work stops early
// and the result is empty.
constexpr qint64 MinPointsPerThread = 1000000;
std::vector<Figures> analyzeAll(const QList<Frame> &frames, const std::atomic<bool> *cancel = nullptr, int threads = 1);

// How thinly a frame spreads a scanner's light: its points (the scanner
// spends the same time on each) times its mean lit segment length in laser
// units, at least MinMeanLitLength. A segment of the mean length gets
// 1 / lightSpread of the light per unit of its length. 0 without lit points.
constexpr double MinMeanLitLength = 64.0;
double lightSpread(const Figures &figures);
// The light spread of a file: the median over up to SpreadSamples frames
// spread evenly over it (each frame when there are no more), leaving out
// frames without lit points; 0 when none has any. Cheap enough to work out
// when a file is first drawn, whatever its size.
constexpr int SpreadSamples = 64;
double typicalLightSpread(const QList<Frame> &frames);

// Whether a frame of `points` points refreshes below MinRefreshHz at `scanRate`
// (the exact rate, not the rounded one).
inline bool flickers(int points, int scanRate)
{
    return points > 0 && qint64(scanRate) < qint64(MinRefreshHz) * points;
}
// All warnings of a frame at a scan rate.
inline unsigned warnings(const Figures &figures, int scanRate)
{
    return figures.fixedWarnings | (flickers(figures.points, scanRate) ? unsigned(Flicker) : 0u);
}

// points / scanRate * 1000 in milliseconds, with three decimals ("1.234").
QByteArray scanMsText(int points, int scanRate);
// scanRate / points in hertz, with one decimal; "-" for a frame without points.
QByteArray refreshHzText(int points, int scanRate);
// The scan time in microseconds and the refresh rate in tenths of a hertz,
// rounded half up as the texts show them (the refresh rate -1 without points).
qint64 scanMicroseconds(int points, int scanRate);
qint64 refreshDeciHertz(int points, int scanRate);

// The codes of the warnings, comma-separated, "-" for none:
// "static-beam", "flicker", "long-jump", "lit-black".
QByteArray warningCodes(unsigned warnings);

// The tab-separated column names, and one frame's line (frameNumber 1-based),
// each ending in a newline.
QByteArray headerLine();
QByteArray line(int frameNumber, const Figures &figures, int scanRate);
void appendLine(QByteArray &out, int frameNumber, const Figures &figures, int scanRate);

} // namespace FrameStats
