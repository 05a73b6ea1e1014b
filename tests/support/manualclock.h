// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "ui/playback.h"

// A playback clock that moves only when the test says so. Its wake-up comes
// when the test runs the clock past it, late if the clock already stands
// beyond it (as an event loop busy painting delivers a timer late).
class ManualClock : public PlaybackClock
{
    Q_OBJECT

public:
    static constexpr qint64 NoWake = -1;

    qint64 now() const override { return m_now; }
    void wakeAt(qint64 time) override { m_wake = time; }
    void cancelWake() override { m_wake = NoWake; }

    // The time of the wake-up asked for, NoWake for none.
    qint64 pendingWake() const { return m_wake; }
    // Moves time on without waking anyone (time spent showing a frame).
    void advance(qint64 nanoseconds) { m_now += nanoseconds; }
    // Delivers every wake-up due up to time, one after another, then stands
    // at time (or later, if those woken moved it on).
    void runUntil(qint64 time);
    // Delivers the next wake-up, at its time or now if that is later.
    // Returns false when none is asked for.
    bool wakeNext();

private:
    qint64 m_now = 1'000'000'000;
    qint64 m_wake = NoWake;
};
