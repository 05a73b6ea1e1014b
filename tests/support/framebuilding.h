// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"
#include "model/framepoint.h"

#include <QList>
#include <QRgb>

// Frames spelled out point by point, for the tests of the views and of what
// is drawn from them.
namespace FrameBuilding {

inline FramePoint lit(int x, int y, int z, QRgb colour)
{
    return FramePoint{
        qint16(x), qint16(y), qint16(z), 0, quint8(qRed(colour)), quint8(qGreen(colour)), quint8(qBlue(colour))};
}

inline FramePoint lit(int x, int y, QRgb colour)
{
    return lit(x, y, 0, colour);
}

inline FramePoint blank(int x, int y, int z = 0)
{
    return FramePoint{qint16(x), qint16(y), qint16(z), 1, 0, 0, 0};
}

inline Frame makeFrame(const QList<FramePoint> &points)
{
    Frame frame(QStringLiteral("test"), QString(), 0, 1);
    for (const FramePoint &p : points)
        frame.addPoint(p);
    return frame;
}

} // namespace FrameBuilding
