// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/hsvcolor.h"

#include <cmath>

namespace HsvColor {

namespace {

// QColor keeps components as 16-bit numbers (an 8-bit component c is
// c * 257) and the hue in hundredths of a degree; the conversion runs in
// float on those numbers and reads 8-bit components back by dividing by 257
// with rounding. Every step here follows that, so the results match bit for
// bit (a test compares every input).
constexpr float Max16 = 65535.0f;

inline quint16 round16(float x)
{
    return quint16(int(x + 0.5f));
}

inline quint8 to8(quint16 c)
{
    const int rounded = c + 128;
    return quint8((rounded - (rounded >> 8)) >> 8);
}

} // namespace

Rgb fromHsv(int hue, int saturation, int value)
{
    if (hue < -1 || hue >= 360 || saturation < 0 || saturation > 255 || value < 0 || value > 255)
        return Rgb{0, 0, 0};
    const quint16 v16 = quint16(value * 0x101);
    if (saturation == 0 || hue == -1) {
        const quint8 grey = to8(v16);
        return Rgb{grey, grey, grey};
    }
    const float h = float(hue * 100) / 6000.0f;
    const float s = float(saturation * 0x101) / Max16;
    const float v = float(v16) / Max16;
    const int sextant = int(h);
    const float f = h - float(sextant);
    const float p = v * (1.0f - s);
    float r = 0, g = 0, b = 0;
    if (sextant & 1) {
        const float q = v * (1.0f - (s * f));
        switch (sextant) {
        case 1:
            r = q, g = v, b = p;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 5:
            r = v, g = p, b = q;
            break;
        }
    } else {
        const float t = v * (1.0f - (s * (1.0f - f)));
        switch (sextant) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        }
    }
    return Rgb{to8(round16(r * Max16)), to8(round16(g * Max16)), to8(round16(b * Max16))};
}

} // namespace HsvColor
