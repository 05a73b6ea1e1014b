// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framepoint.h"

#include <QtGlobal>

// One point as a laser DAC takes it: a signed 16-bit position and 16-bit
// colour channels with an intensity channel. ILDA's signed 16-bit range is
// the DACs' own, so positions map one to one.
struct DacPoint
{
    qint16 x = 0;
    qint16 y = 0;
    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;
    quint16 intensity = 0;

    bool isLit() const { return red != 0 || green != 0 || blue != 0; }

    friend bool operator==(const DacPoint &a, const DacPoint &b)
    {
        return a.x == b.x && a.y == b.y && a.red == b.red && a.green == b.green && a.blue == b.blue
            && a.intensity == b.intensity;
    }
    friend bool operator!=(const DacPoint &a, const DacPoint &b) { return !(a == b); }
};
Q_DECLARE_TYPEINFO(DacPoint, Q_PRIMITIVE_TYPE);

namespace DacPoints {

// An 8-bit colour channel at full 16-bit scale: c * 257 takes 255 to 65535.
constexpr quint16 channel(quint8 value)
{
    return quint16(value * 257);
}

// A frame's point as it goes out: its colour at full scale with the largest
// channel as the intensity, or, when blanked, dark whatever its colour (the
// position stays, so the scanner still moves there).
DacPoint fromFramePoint(const FramePoint &point);

// A dark point at (x, y).
constexpr DacPoint dark(qint16 x, qint16 y)
{
    DacPoint point;
    point.x = x;
    point.y = y;
    return point;
}

} // namespace DacPoints
