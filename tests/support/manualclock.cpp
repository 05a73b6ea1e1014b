// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/manualclock.h"

#include <algorithm>

// A woken handler may ask for another wake-up; the loop keeps delivering them while they are due.
void ManualClock::runUntil(qint64 time)
{
    while (m_wake != NoWake && m_wake <= time)
        wakeNext();
    m_now = std::max(m_now, time);
}

// The wake is cleared before emitting, so a handler may set a new one.
bool ManualClock::wakeNext()
{
    if (m_wake == NoWake)
        return false;
    m_now = std::max(m_now, m_wake);
    m_wake = NoWake;
    emit woke();
    return true;
}
