// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QString>

// Builds ILDA bytes for the tests, so that every test shows the file it reads.
//
//   QByteArray file = Ilda::header(0, 2) + Ilda::point3(0, 0, 0, 0, 1) + Ilda::point3(1, 1, 1, 0x40, 2)
//                   + Ilda::eofHeader();
namespace Ilda {

struct HeaderFields
{
    QByteArray name;    // at most 8 bytes are written; shorter is zero-padded
    QByteArray company; // likewise
    quint16 frameNumber = 0;
    quint16 totalFrames = 0;
    quint8 projector = 0;
    quint8 reserved = 0;
};

// A 32-byte section header: "ILDA", the 32-bit format code (reserved bytes
// and format byte together), name, company, record count, frame number,
// total frames, projector, reserved byte.
QByteArray header(quint32 formatCode, quint16 records, const HeaderFields &fields = HeaderFields());
QByteArray eofHeader(quint32 formatCode = 0);

QByteArray point3(qint16 x, qint16 y, qint16 z, quint8 status, quint8 colourIndex);                        // format 0
QByteArray point2(qint16 x, qint16 y, quint8 status, quint8 colourIndex);                                  // format 1
QByteArray colour(quint8 red, quint8 green, quint8 blue);                                                  // format 2
QByteArray truePoint3(qint16 x, qint16 y, qint16 z, quint8 status, quint8 red, quint8 green, quint8 blue); // 4
QByteArray truePoint2(qint16 x, qint16 y, quint8 status, quint8 red, quint8 green, quint8 blue);           // 5

// n records of format 0 at (i, -i, 2i) with colour index i % 64, lit.
QByteArray points3(int n);

QByteArray be16(quint16 value);
QByteArray be32(quint32 value);

} // namespace Ilda
