// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "export/exportschedule.h"

#include <algorithm>

namespace ExportSchedule {

std::vector<Entry> schedule(const std::vector<int> &pointCounts, const Timing &timing)
{
    std::vector<Entry> entries;
    const qint64 fps = std::max(1, timing.fps);
    const bool byScanRate = timing.scanRate > 0;
    // Frame i lasts weight_i / rate seconds and starts at W_i / rate, where
    // W_i is the sum of the weights before it. The output frame k (at k / fps)
    // shows frame i when W_i * fps <= k * rate < W_(i+1) * fps, so frame i
    // starts at output frame ceil(W_i * fps / rate). Exact in integers.
    const qint64 rate = byScanRate ? qint64(timing.scanRate) : fps;
    auto firstTickAt = [&](qint64 weightBefore) { return (weightBefore * fps + rate - 1) / rate; };
    qint64 weight = 0;
    qint64 start = 0;
    for (size_t i = 0; i < pointCounts.size(); ++i) {
        weight += byScanRate ? std::max(1, pointCounts[i]) : 1;
        const qint64 end = firstTickAt(weight);
        if (end > start)
            entries.push_back(Entry{int(i), start, end - start});
        start = end;
    }
    return entries;
}

qint64 totalTicks(const std::vector<Entry> &entries)
{
    return entries.empty() ? 0 : entries.back().firstTick + entries.back().ticks;
}

std::vector<Entry> onClock(const std::vector<Entry> &entries, int fps, int clockRate, int minimumTicks)
{
    std::vector<Entry> shown;
    if (entries.empty())
        return shown;
    const qint64 outputRate = std::max(1, fps);
    const qint64 minimum = std::max(1, minimumTicks);
    auto onTheClock = [&](qint64 tick) { return tick * clockRate / outputRate; };
    const qint64 total = onTheClock(totalTicks(entries));
    qint64 start = 0; // where the next shown frame begins on the clock
    for (const Entry &entry : entries) {
        const qint64 end = onTheClock(entry.firstTick + entry.ticks);
        if (end <= start)
            continue; // over before the clock gets to it
        if (!shown.empty() && total - start < minimum) {
            // Too little time left for another frame: the last one shown
            // lasts to the end.
            shown.back().ticks = total - shown.back().firstTick;
            break;
        }
        const qint64 until = std::max(end, start + minimum);
        shown.push_back(Entry{entry.frame, start, until - start});
        start = until;
    }
    if (shown.empty()) // the whole is over within the clock's first tick
        shown.push_back(Entry{entries.front().frame, 0, minimum});
    return shown;
}

} // namespace ExportSchedule
