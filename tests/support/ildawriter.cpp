// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/ildawriter.h"

#include <QtEndian>

namespace Ilda {

// Most significant byte first: 0x1234 becomes 0x12 0x34, and a coordinate of -1 cast to quint16
// becomes FF FF.
QByteArray be16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Always exactly 8 bytes: longer text is cut and shorter text is padded with zeros.
static QByteArray field8(const QByteArray &text)
{
    QByteArray bytes = text.left(8);
    bytes.append(QByteArray(8 - bytes.size(), '\0'));
    return bytes;
}

// 4 + 4 + 8 + 8 + 2 + 2 + 2 + 1 + 1 = 32 bytes.
QByteArray header(quint32 formatCode, quint16 records, const HeaderFields &fields)
{
    QByteArray bytes = "ILDA";
    bytes += be32(formatCode);
    bytes += field8(fields.name);
    bytes += field8(fields.company);
    bytes += be16(records);
    bytes += be16(fields.frameNumber);
    bytes += be16(fields.totalFrames);
    bytes += char(fields.projector);
    bytes += char(fields.reserved);
    return bytes;
}

// A header with zero records and default fields.
QByteArray eofHeader(quint32 formatCode)
{
    return header(formatCode, 0);
}

// 8 bytes per record: three coordinates, status, colour index.
QByteArray point3(qint16 x, qint16 y, qint16 z, quint8 status, quint8 colourIndex)
{
    return be16(quint16(x)) + be16(quint16(y)) + be16(quint16(z)) + char(status) + char(colourIndex);
}

QByteArray point2(qint16 x, qint16 y, quint8 status, quint8 colourIndex)
{
    return be16(quint16(x)) + be16(quint16(y)) + char(status) + char(colourIndex);
}

QByteArray colour(quint8 red, quint8 green, quint8 blue)
{
    QByteArray bytes;
    bytes += char(red);
    bytes += char(green);
    bytes += char(blue);
    return bytes;
}

// The colour bytes go in blue, green, red order, so colour is called with its arguments swapped;
// 10 bytes per record.
QByteArray truePoint3(qint16 x, qint16 y, qint16 z, quint8 status, quint8 red, quint8 green, quint8 blue)
{
    return be16(quint16(x)) + be16(quint16(y)) + be16(quint16(z)) + char(status) + colour(blue, green, red);
}

QByteArray truePoint2(qint16 x, qint16 y, quint8 status, quint8 red, quint8 green, quint8 blue)
{
    return be16(quint16(x)) + be16(quint16(y)) + char(status) + colour(blue, green, red);
}

QByteArray points3(int n)
{
    QByteArray bytes;
    bytes.reserve(n * 8);
    for (int i = 0; i < n; ++i)
        bytes += point3(qint16(i), qint16(-i), qint16(2 * i), 0, quint8(i % 64));
    return bytes;
}

} // namespace Ilda
