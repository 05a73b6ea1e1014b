// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/controllerstream.h"

#include "formats/controllercharset.h"

#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {
constexpr quint32 MaxStringLength = 256;
} // namespace

bool skipBytes(QIODevice &device, qint32 count)
{
    // Reading in pieces consumes exactly what reading byte by byte would, but
    // a huge count on a short file fails after a few calls instead of
    // billions. Any progress counts; only a read that delivers nothing (end
    // of the data, or an error) ends the skip.
    char scratch[4096];
    qint64 remaining = count;
    while (remaining > 0) {
        const qint64 got = device.read(scratch, std::min<qint64>(remaining, sizeof scratch));
        if (got <= 0)
            return false;
        remaining -= got;
    }
    return true;
}

bool readVarUInt(QIODevice &device, quint32 &value)
{
    char first;
    if (!device.getChar(&first))
        return false;
    uchar bytes[4];
    switch (uchar(first)) {
    case 0xFF:
        if (device.read(reinterpret_cast<char *>(bytes), 4) != 4)
            return false;
        value = qFromBigEndian<quint32>(bytes);
        return true;
    case 0xFE:
        if (device.read(reinterpret_cast<char *>(bytes), 2) != 2)
            return false;
        value = qFromBigEndian<quint16>(bytes);
        return true;
    default:
        value = uchar(first);
        return true;
    }
}

bool readVarString(QIODevice &device, QString &text)
{
    quint32 length;
    if (!readVarUInt(device, length) || length > MaxStringLength)
        return false;
    char bytes[MaxStringLength + 1];
    if (length > 0 && device.read(bytes, length) != qint64(length))
        return false;
    bytes[length] = '\0';
    text = decodeControllerText(bytes, -1, QLatin1Char('?'));
    return true;
}

QString decodeControllerText(const char *bytes, qint32 length, QChar replacement)
{
    if (length < 0)
        length = qint32(std::strlen(bytes));
    QString text;
    text.reserve(length);
    for (qint32 i = 0; i < length && bytes[i] != '\0'; ++i) {
        const char16_t codePoint = controllerCharset[uchar(bytes[i])];
        text.append(codePoint ? QChar(codePoint) : replacement);
    }
    return text;
}
