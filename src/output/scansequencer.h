// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"
#include "output/dacpoint.h"
#include "output/projectorprofile.h"

#include <QList>

#include <deque>
#include <vector>

// What to play and how its time runs.
struct ScanPlan
{
    enum class Timing {
        ScanRate,  // every frame is scanned once: it lasts its points at the scan rate
        FrameRate, // every frame lasts 1 / framesPerSecond, scanned whole as often as fits
        Hold,      // the held frame is scanned for as long as the output runs
    };
    Timing timing = Timing::Hold;
    int scanRate = 30000;        // points per second
    double framesPerSecond = 30; // FrameRate only
    int first = 0;               // the range played, inclusive; last -1: to the end
    int last = -1;
    int start = 0;  // the frame played first (Hold: the frame held)
    int passes = 0; // times the range is played before the output ends; 0: for ever
    // The range is played forward, then backward, and so on, without
    // repeating the frames where it turns; a pass is there and back.
    bool bounce = false;
    bool allowStaticBeams = false;
};

// Turns frames into the endless stream of points a DAC scans, with the DAC as
// the clock: time is counted in points at the scan rate, never read from a
// wall clock. Scans are whole: the next frame always starts at a scan
// boundary, joined to the last one by a dark move. Light is on only while
// armed, and a frame that would be a static beam goes out dark unless the
// plan allows it. A static beam is judged as the projector shows it: the
// frame after the profile the points go through on their way out, in the
// DAC's coordinates.
class ScanSequencer
{
public:
    ScanSequencer(const QList<Frame> &frames, const ScanPlan &plan, const ProjectorProfile &profile = {});

    // Takes effect from the next point on, so that a disarm is never late.
    void setArmed(bool armed) { m_armed = armed; }
    bool isArmed() const { return m_armed; }
    // Hold timing: the frame held from the next scan on.
    void hold(int frame);
    // The profile the points go out through, for the static-beam guard:
    // every frame is judged again, the scan going out now at once.
    void setProfile(const ProjectorProfile &profile);

    // Writes up to capacity next points; fewer only when the plan has ended
    // (passes played), so 0 means the end.
    int fill(DacPoint *out, int capacity);
    bool finished() const { return m_finished; }
    // Points left in the scan going out now (starting the next scan when the
    // last one is done), so that a DAC that takes whole frames gets whole
    // scans; 0 only when the plan has ended.
    int scanRemaining();

    qint64 pointsProduced() const { return m_produced; }
    // The frame being scanned at the stream's point index (points produced
    // minus those still in the DAC's buffer); -1 before the first scan.
    int frameAt(qint64 pointIndex) const;
    // Whether the scan going out now is a static beam sent dark.
    bool staticBeamBlanked() const { return m_scanBlanked; }

private:
    void startNextScan();
    int nextFrame();
    bool isStaticBeam(int frame);

    QList<Frame> m_frames;
    ScanPlan m_plan;
    int m_first = 0;
    int m_last = -1;
    bool m_armed = false;
    bool m_finished = false;

    int m_frame = -1;    // the frame of the current scan
    int m_held = 0;      // Hold: the frame held
    int m_direction = 1; // bounce: 1 forward, -1 backward
    int m_passesPlayed = 0;
    qint64 m_framesStarted = 0; // FrameRate: frames begun since the start
    qint64 m_produced = 0;

    std::vector<DacPoint> m_scan; // the current scan: the dark move, then the frame
    size_t m_at = 0;
    bool m_scanBlanked = false;
    DacPoint m_lastPoint; // the last point written, where the next move starts

    ProfileStage m_profileStage;           // the profile's geometry and colours, for the judging
    std::vector<signed char> m_staticBeam; // per frame: -1 not yet known, 0 no, 1 yes

    struct Mark
    {
        qint64 firstPoint;
        int frame;
    };
    std::deque<Mark> m_marks; // where recent scans began, oldest first
};
