// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QtGlobal>

class QChar;
class QIODevice;
class QString;

// Reading primitives shared by the controller file kinds (pictures, catalogs
// and animations). They work on a device opened for reading, report failure
// only through their result, leave their output untouched when they fail and
// never seek: they work the same on any readable device.

// Consumes count bytes; false when the device ends (or fails) first, with what
// was there consumed. A count of 0 or less consumes nothing and succeeds.
bool skipBytes(QIODevice &device, qint32 count);

// Reads a variable-length unsigned integer: one byte 0x00-0xFD is the value
// itself; 0xFE is followed by a big-endian 16-bit value, 0xFF by a big-endian
// 32-bit value.
bool readVarUInt(QIODevice &device, quint32 &value);

// Reads a length-prefixed string: a variable-length length of at most 256,
// then that many bytes in the controller character set. The text ends at the
// first zero byte; bytes behind it are consumed and ignored.
bool readVarString(QIODevice &device, QString &text);

// Decodes at most length bytes (up to the first zero byte when length is
// negative), stopping at a zero byte. Bytes without a mapping in the
// controller character set give replacement.
QString decodeControllerText(const char *bytes, qint32 length, QChar replacement);
