// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/palettebank.h"

#include <cstring>

// Seven ramps, each listed from its start colour on: pure red at entry 0, yellow at 16, green at
// 24, cyan at 31, blue at 40, magenta at 48, white at 56, then fading toward red up to 63.
const quint8 PaletteBank::defaultColours[64][3] = {
    // Red to yellow
    {255, 0, 0},
    {255, 16, 0},
    {255, 32, 0},
    {255, 48, 0},
    {255, 64, 0},
    {255, 80, 0},
    {255, 96, 0},
    {255, 112, 0},
    {255, 128, 0},
    {255, 144, 0},
    {255, 160, 0},
    {255, 176, 0},
    {255, 192, 0},
    {255, 208, 0},
    {255, 224, 0},
    {255, 240, 0},
    {255, 255, 0},
    // Yellow to green
    {224, 255, 0},
    {192, 255, 0},
    {160, 255, 0},
    {128, 255, 0},
    {96, 255, 0},
    {64, 255, 0},
    {32, 255, 0},
    {0, 255, 0},
    // Green to cyan
    {0, 255, 36},
    {0, 255, 73},
    {0, 255, 109},
    {0, 255, 146},
    {0, 255, 182},
    {0, 255, 219},
    {0, 255, 255},
    // Cyan to blue
    {0, 227, 255},
    {0, 198, 255},
    {0, 170, 255},
    {0, 142, 255},
    {0, 113, 255},
    {0, 85, 255},
    {0, 56, 255},
    {0, 28, 255},
    {0, 0, 255},
    // Blue to magenta
    {32, 0, 255},
    {64, 0, 255},
    {96, 0, 255},
    {128, 0, 255},
    {160, 0, 255},
    {192, 0, 255},
    {224, 0, 255},
    {255, 0, 255},
    // Magenta to white
    {255, 32, 255},
    {255, 64, 255},
    {255, 96, 255},
    {255, 128, 255},
    {255, 160, 255},
    {255, 192, 255},
    {255, 224, 255},
    {255, 255, 255},
    // White to pink
    {255, 224, 224},
    {255, 192, 192},
    {255, 160, 160},
    {255, 128, 128},
    {255, 96, 96},
    {255, 64, 64},
    {255, 32, 32},
};

void PaletteBank::reset()
{
    // One palette is built first in the planes' own layout, so that every palette then takes three
    // block copies instead of per-entry writes.
    quint8 first[3][EntryCount];
    for (int i = 0; i < EntryCount; ++i) {
        for (int c = 0; c < 3; ++c)
            first[c][i] = i < 64 ? defaultColours[i][c] : 255;
    }
    for (int p = 0; p < PaletteCount; ++p) {
        // Palette p fills bytes p * 256 to p * 256 + 255 of each plane, as offset() reads them;
        // palette 2 starts at byte 512.
        std::memcpy(red + p * EntryCount, first[0], EntryCount);
        std::memcpy(green + p * EntryCount, first[1], EntryCount);
        std::memcpy(blue + p * EntryCount, first[2], EntryCount);
    }
}
