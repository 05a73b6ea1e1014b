// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "support/ildawriter.h"

#include <QByteArray>

// Builds controller files (pictures, catalogs, animations) for the tests, so
// that every test shows the bytes it reads.
//
//   QByteArray pic = Controller::picture(2, Controller::point(1, 2, 3, 0x44) + Controller::point(4, 5, 6, 8));
//   QByteArray ani = Controller::animationHead(1) + Controller::reference("Main", "intro") + Controller::trailer();
namespace Controller {

// Big-endian numbers, as in ILDA files.
using Ilda::be16;
using Ilda::be32;

// Variable-length unsigned integer in its shortest form, or in the form of
// the given size (1, 3 or 5 bytes) when size is not 0.
QByteArray varUInt(quint32 value, int size = 0);
// Length-prefixed string: the length in its shortest form, then the bytes.
QByteArray varString(const QByteArray &bytes);

// Pictures. A 14-byte header: version, two words, point count, a word, the
// extension length.
QByteArray pictureHeader(quint16 version, quint16 pointCount, quint32 extensionLength);
QByteArray chunkHead(quint32 type, quint32 length);
QByteArray chunk(quint32 type, const QByteArray &body); // head with body.size(), then body
// An 8-byte point record; storedZ is written as is (the reader negates it).
QByteArray point(qint16 x, qint16 y, qint16 storedZ, quint8 status, quint8 byte0 = 0);
// n lit point records at (i, -i, -i) (stored z i) with colour index i % 64.
QByteArray points(int n);
// A 4-byte colour record.
QByteArray colour(quint8 hue, quint8 saturation, quint8 value, quint8 byte0 = 0);
// n colour records with hue i % 240, saturation 255, value 255.
QByteArray colours(int n);
// A whole picture: header (version 4), the extension area, the point records.
QByteArray picture(quint16 pointCount, const QByteArray &pointRecords, const QByteArray &extension = QByteArray());
// A true-colour picture: one type-2 chunk with the colour records.
QByteArray trueColorPicture(quint16 pointCount, const QByteArray &pointRecords, const QByteArray &colourRecords);

// Catalogs. A 16-byte header: version, a word, group count, six bytes, the
// length of the skipped block.
QByteArray catalogHeader(quint16 version, quint16 groupCount, quint32 skipLength = 0);
QByteArray groupRecord(quint16 pictureCount);
// A 46-byte picture record; name is cut or zero-padded to 16 bytes. flags is
// byte 19 (bit 3: true colour).
QByteArray pictureRecord(const QByteArray &name, quint16 pointCount, quint8 flags = 0);

// Animations. Field 1, the version, a title, six bytes, the reference count.
QByteArray animationHead(quint32 referenceCount, quint32 version = 0, const QByteArray &title = "show");
QByteArray reference(const QByteArray &catalog, const QByteArray &picture);
// The trailer length and the trailer.
QByteArray trailer(const QByteArray &bytes = QByteArray());

} // namespace Controller
