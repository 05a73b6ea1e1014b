// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/scansequencer.h"

#include "model/framestats.h"
#include "output/scanpath.h"

#include <algorithm>
#include <cmath>

namespace {

// Scans remembered for frameAt(): far more than a DAC's buffer can hold.
constexpr size_t KeptMarks = 4096;

} // namespace

ScanSequencer::ScanSequencer(const QList<Frame> &frames, const ScanPlan &plan, const ProjectorProfile &profile)
    : m_frames(frames), m_plan(plan), m_profileStage(profile), m_staticBeam(size_t(frames.size()), -1)
{
    const int count = int(m_frames.size());
    m_first = std::clamp(plan.first, 0, std::max(count - 1, 0));
    m_last = plan.last < 0 ? count - 1 : std::min(plan.last, count - 1);
    if (m_last < m_first)
        m_last = m_first;
    m_plan.scanRate = std::max(plan.scanRate, 1);
    if (!(m_plan.framesPerSecond > 0))
        m_plan.framesPerSecond = 1;
    m_held = std::clamp(plan.start, m_first, m_last);
    // Started at the end of the range, bouncing goes backward first.
    m_direction = plan.bounce && m_held == m_last && m_last > m_first ? -1 : 1;
}

void ScanSequencer::hold(int frame)
{
    m_held = std::clamp(frame, 0, std::max(int(m_frames.size()) - 1, 0));
}

void ScanSequencer::setProfile(const ProjectorProfile &profile)
{
    m_profileStage = ProfileStage(profile);
    std::fill(m_staticBeam.begin(), m_staticBeam.end(), -1);
    if (m_frame >= 0 && m_at < m_scan.size())
        m_scanBlanked = !m_plan.allowStaticBeams && isStaticBeam(m_frame);
}

bool ScanSequencer::isStaticBeam(int frame)
{
    signed char &known = m_staticBeam[size_t(frame)];
    if (known < 0) {
        // The limit of the analysis, applied to what goes out; light as the
        // analysis counts it (a point unblanked but black is none).
        std::vector<DacPoint> points;
        ScanPath::appendFrame(points, m_frames[frame]);
        known = m_profileStage.isStaticBeam(points.data(), points.size(), FrameStats::StaticBeamBox) ? 1 : 0;
    }
    return known == 1;
}

int ScanSequencer::nextFrame()
{
    switch (m_plan.timing) {
    case ScanPlan::Timing::Hold:
        return m_held;
    case ScanPlan::Timing::FrameRate: {
        if (m_frame >= 0) {
            // Frame k of the stream ends at point k × rate / fps (rounded
            // up), counted from the start, so the time never drifts.
            const double due = std::ceil(double(m_framesStarted) * m_plan.scanRate / m_plan.framesPerSecond);
            if (double(m_produced) < due)
                return m_frame;
        }
        break;
    }
    case ScanPlan::Timing::ScanRate:
        break;
    }
    if (m_frame < 0) {
        ++m_framesStarted;
        return m_held;
    }
    if (m_plan.bounce && m_last > m_first) {
        int next = m_frame + m_direction;
        if (next > m_last) {
            m_direction = -1;
            next = m_last - 1;
        } else if (next < m_first) {
            // Back at the first frame: there and back is one pass.
            ++m_passesPlayed;
            if (m_plan.passes > 0 && m_passesPlayed >= m_plan.passes)
                return -1;
            m_direction = 1;
            next = m_first + 1;
        }
        ++m_framesStarted;
        return next;
    }
    int next = m_frame + 1;
    if (next > m_last) {
        next = m_first;
        ++m_passesPlayed;
        if (m_plan.passes > 0 && m_passesPlayed >= m_plan.passes)
            return -1;
    }
    ++m_framesStarted;
    return next;
}

void ScanSequencer::startNextScan()
{
    m_scan.clear();
    m_at = 0;
    if (m_frames.isEmpty()) {
        // Nothing to show: the scanner rests dark at the centre.
        m_frame = -1;
        m_scan.push_back(DacPoints::dark(0, 0));
        m_scanBlanked = false;
        return;
    }
    const int frame = nextFrame();
    if (frame < 0) {
        m_finished = true;
        return;
    }
    m_frame = frame;
    const Frame &f = m_frames[frame];
    const DacPoint first = f.pointCount() > 0 ? DacPoints::fromFramePoint(f.point(0)) : DacPoints::dark(0, 0);
    if (m_produced > 0)
        ScanPath::appendJump(m_scan, m_lastPoint, first);
    const size_t frameStart = m_scan.size();
    if (f.pointCount() > 0)
        ScanPath::appendFrame(m_scan, f);
    else
        m_scan.push_back(DacPoints::dark(m_lastPoint.x, m_lastPoint.y)); // a frame without points lasts one point
    m_scanBlanked = !m_plan.allowStaticBeams && isStaticBeam(frame);
    m_marks.push_back({m_produced + qint64(frameStart), frame});
    if (m_marks.size() > KeptMarks)
        m_marks.pop_front();
}

int ScanSequencer::fill(DacPoint *out, int capacity)
{
    int written = 0;
    while (written < capacity && !m_finished) {
        if (m_at >= m_scan.size()) {
            startNextScan();
            if (m_finished)
                break;
        }
        const size_t take = std::min(m_scan.size() - m_at, size_t(capacity - written));
        const bool dark = !m_armed || m_scanBlanked;
        for (size_t i = 0; i < take; ++i) {
            const DacPoint &p = m_scan[m_at + i];
            out[written + int(i)] = dark ? DacPoints::dark(p.x, p.y) : p;
        }
        m_at += take;
        written += int(take);
        m_produced += qint64(take);
        m_lastPoint = out[written - 1];
    }
    return written;
}

int ScanSequencer::scanRemaining()
{
    if (m_finished)
        return 0;
    if (m_at >= m_scan.size()) {
        startNextScan();
        if (m_finished)
            return 0;
    }
    return int(m_scan.size() - m_at);
}

int ScanSequencer::frameAt(qint64 pointIndex) const
{
    // The last scan whose frame began at or before the point; a point in a
    // dark move still belongs to the scan before it.
    auto after = std::upper_bound(m_marks.begin(), m_marks.end(), pointIndex,
                                  [](qint64 index, const Mark &mark) { return index < mark.firstPoint; });
    if (after == m_marks.begin())
        return m_marks.empty() ? -1 : m_marks.front().frame;
    return std::prev(after)->frame;
}
