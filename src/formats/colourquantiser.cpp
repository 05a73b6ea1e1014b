// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/colourquantiser.h"

#include <algorithm>
#include <climits>

namespace ColourQuantiser {

namespace {

int channel(Rgb c, int which)
{
    return int((c >> (16 - 8 * which)) & 0xFF);
}

struct Box
{
    size_t begin;
    size_t end;
    int longestChannel = 0; // 0 red, 1 green, 2 blue
    int spread = 0;         // the range of values along it
};

void measure(const std::vector<WeightedColour> &colours, Box &box)
{
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int v = channel(colours[i].colour, c);
            low[c] = std::min(low[c], v);
            high[c] = std::max(high[c], v);
        }
    }
    box.spread = -1;
    for (int c = 0; c < 3; ++c) {
        if (high[c] - low[c] > box.spread) {
            box.spread = high[c] - low[c];
            box.longestChannel = c;
        }
    }
}

Rgb weightedMean(const std::vector<WeightedColour> &colours, const Box &box)
{
    double sum[3] = {0, 0, 0};
    double total = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        const double w = double(std::max<qint64>(1, colours[i].weight));
        for (int c = 0; c < 3; ++c)
            sum[c] += w * channel(colours[i].colour, c);
        total += w;
    }
    int mean[3];
    for (int c = 0; c < 3; ++c)
        mean[c] = std::clamp(int(sum[c] / total + 0.5), 0, 255);
    return rgb(quint8(mean[0]), quint8(mean[1]), quint8(mean[2]));
}

} // namespace

std::vector<Rgb> medianCut(std::vector<WeightedColour> colours, int maxEntries)
{
    std::vector<Rgb> entries;
    if (colours.empty() || maxEntries <= 0)
        return entries;

    std::vector<Box> boxes;
    boxes.push_back(Box{0, colours.size()});
    measure(colours, boxes.back());
    while (int(boxes.size()) < maxEntries) {
        // The widest box of those that hold at least two colours.
        int widest = -1;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin >= 2 && boxes[b].spread > 0
                && (widest < 0 || boxes[b].spread > boxes[size_t(widest)].spread))
                widest = int(b);
        }
        if (widest < 0)
            break;
        Box &box = boxes[size_t(widest)];
        const int c = box.longestChannel;
        std::sort(colours.begin() + qptrdiff(box.begin), colours.begin() + qptrdiff(box.end),
                  [c](const WeightedColour &a, const WeightedColour &b) {
                      const int va = channel(a.colour, c);
                      const int vb = channel(b.colour, c);
                      return va != vb ? va < vb : a.colour < b.colour;
                  });
        qint64 total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += std::max<qint64>(1, colours[i].weight);
        // First colour at which the running weight reaches half; both
        // halves keep at least one colour.
        qint64 running = 0;
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i < box.end - 1; ++i) {
            running += std::max<qint64>(1, colours[i].weight);
            split = i + 1;
            if (2 * running >= total)
                break;
        }
        // Colours of equal value along the channel stay together where
        // they can, so that the split really divides the spread.
        const int at = channel(colours[split].colour, c);
        if (channel(colours[split - 1].colour, c) == at) {
            size_t up = split;
            while (up < box.end && channel(colours[up].colour, c) == at)
                ++up;
            size_t down = split;
            while (down > box.begin && channel(colours[down - 1].colour, c) == at)
                --down;
            if (down > box.begin)
                split = down;
            else if (up < box.end)
                split = up;
        }
        Box upper{split, box.end};
        box.end = split;
        measure(colours, box);
        measure(colours, upper);
        boxes.push_back(upper);
    }

    entries.reserve(boxes.size());
    for (const Box &box : boxes)
        entries.push_back(weightedMean(colours, box));
    return entries;
}

NearestEntry::NearestEntry(const std::vector<Rgb> &entries)
{
    m_byRed.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        m_byRed.push_back(Entry{red(entries[i]), green(entries[i]), blue(entries[i]), int(i)});
    std::stable_sort(m_byRed.begin(), m_byRed.end(), [](const Entry &a, const Entry &b) { return a.red < b.red; });
}

int NearestEntry::find(Rgb colour) const
{
    if (m_byRed.empty())
        return -1;
    const int r = red(colour);
    const int g = green(colour);
    const int b = blue(colour);
    auto distance = [&](const Entry &e) {
        return (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
    };
    // Walk outwards from the entries of nearest red; an entry whose red
    // alone is farther than the best so far ends that direction.
    const auto start
        = std::lower_bound(m_byRed.begin(), m_byRed.end(), r, [](const Entry &e, int value) { return e.red < value; });
    int best = INT_MAX;
    int bestIndex = -1;
    auto consider = [&](const Entry &e) {
        const int d = distance(e);
        if (d < best || (d == best && e.index < bestIndex)) {
            best = d;
            bestIndex = e.index;
        }
    };
    for (auto it = start; it != m_byRed.end(); ++it) {
        if ((it->red - r) * (it->red - r) > best)
            break;
        consider(*it);
    }
    for (auto it = start; it != m_byRed.begin();) {
        --it;
        if ((it->red - r) * (it->red - r) > best)
            break;
        consider(*it);
    }
    return bestIndex;
}

} // namespace ColourQuantiser
