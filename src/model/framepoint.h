// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QtGlobal>

// One point of a frame, with its final coordinates and colour: drawing never
// needs to look anything up. Ten bytes, no padding; kept trivial so that
// readers can decode straight into uninitialised point storage.
struct FramePoint
{
    qint16 x;
    qint16 y;
    qint16 z;
    quint8 blanked; // 1: the beam is off on the move that ends here
    quint8 red;
    quint8 green;
    quint8 blue;

    // What an out-of-range index yields: a blanked black point at the origin.
    static constexpr FramePoint defaultPoint() { return FramePoint{0, 0, 0, 1, 0, 0, 0}; }

    friend bool operator==(const FramePoint &a, const FramePoint &b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.blanked == b.blanked && a.red == b.red && a.green == b.green
            && a.blue == b.blue;
    }
    friend bool operator!=(const FramePoint &a, const FramePoint &b) { return !(a == b); }
};

static_assert(sizeof(FramePoint) == 10, "FramePoint must stay packed into ten bytes");
Q_DECLARE_TYPEINFO(FramePoint, Q_PRIMITIVE_TYPE);
