// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/rgb.h"

#include <QtGlobal>

// 256 palettes of 256 colours, one palette per ILDA projector number, kept as
// three planes of bytes (red, green, blue) so that one channel of one entry is
// a single lookup: plane[palette * 256 + index].
class PaletteBank
{
public:
    static constexpr int PaletteCount = 256;
    static constexpr int EntryCount = 256;
    static constexpr int PlaneSize = PaletteCount * EntryCount;

    // Loads the ILDA default palette into every palette: the 64 standard
    // colours at entries 0-63 and white at 64-255.
    void reset();

    Rgb entry(int palette, int index) const
    {
        const int at = offset(palette, index);
        return Rgb{red[at], green[at], blue[at]};
    }
    void setEntry(int palette, int index, Rgb colour)
    {
        const int at = offset(palette, index);
        red[at] = colour.red;
        green[at] = colour.green;
        blue[at] = colour.blue;
    }

    static int offset(int palette, int index) { return (quint8(palette) << 8) | quint8(index); }

    // The 64 colours of the ILDA default palette as red, green, blue triples.
    static const quint8 defaultColours[64][3];

    quint8 red[PlaneSize];
    quint8 green[PlaneSize];
    quint8 blue[PlaneSize];
};
