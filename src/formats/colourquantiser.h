// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QtGlobal>

#include <vector>

// Chooses a palette for more colours than a palette can hold, and finds the
// nearest palette entry of a colour.
//
// The palette is made by median cut: starting from one box around all the
// colours, the box whose colours spread widest along one channel is split at
// the weighted median of that channel, until there are as many boxes as
// entries wanted (or no box holds two different colours). Each entry is the
// weighted mean of its box. Weights are how often a colour is used, so the
// palette follows what is drawn, not merely which colours occur.
namespace ColourQuantiser {

// A colour as 0xRRGGBB.
using Rgb = quint32;

inline Rgb rgb(quint8 red, quint8 green, quint8 blue)
{
    return (Rgb(red) << 16) | (Rgb(green) << 8) | Rgb(blue);
}
inline int red(Rgb c)
{
    return int((c >> 16) & 0xFF);
}
inline int green(Rgb c)
{
    return int((c >> 8) & 0xFF);
}
inline int blue(Rgb c)
{
    return int(c & 0xFF);
}

struct WeightedColour
{
    Rgb colour;
    qint64 weight;
};

// Median cut of distinct colours into at most maxEntries entries.
std::vector<Rgb> medianCut(std::vector<WeightedColour> colours, int maxEntries);

// The entry nearest to a colour by squared distance in red, green and blue;
// of entries equally near, the one with the lowest index.
class NearestEntry
{
public:
    explicit NearestEntry(const std::vector<Rgb> &entries);
    int find(Rgb colour) const;

private:
    struct Entry
    {
        int red, green, blue, index;
    };
    std::vector<Entry> m_byRed; // sorted by red, so the search can stop early
};

} // namespace ColourQuantiser
