// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/controllerwriter.h"

namespace Controller {

QByteArray varUInt(quint32 value, int size)
{
    if (size == 0)
        size = value <= 0xFD ? 1 : value <= 0xFFFF ? 3 : 5;
    switch (size) {
    case 1:
        return QByteArray(1, char(value));
    case 3:
        return QByteArray(1, char(0xFE)) + be16(quint16(value));
    default:
        return QByteArray(1, char(0xFF)) + be32(value);
    }
}

QByteArray varString(const QByteArray &bytes)
{
    return varUInt(quint32(bytes.size())) + bytes;
}

QByteArray pictureHeader(quint16 version, quint16 pointCount, quint32 extensionLength)
{
    return be16(version) + be16(0x1111) + be16(0x2222) + be16(pointCount) + be16(0x3333) + be32(extensionLength);
}

QByteArray chunkHead(quint32 type, quint32 length)
{
    return be32(type) + be32(length);
}

QByteArray chunk(quint32 type, const QByteArray &body)
{
    return chunkHead(type, quint32(body.size())) + body;
}

QByteArray point(qint16 x, qint16 y, qint16 storedZ, quint8 status, quint8 byte0)
{
    return QByteArray(1, char(byte0)) + char(status) + be16(quint16(x)) + be16(quint16(y)) + be16(quint16(storedZ));
}

QByteArray points(int n)
{
    QByteArray bytes;
    bytes.reserve(n * 8);
    for (int i = 0; i < n; ++i)
        bytes += point(qint16(i), qint16(-i), qint16(i), quint8(i % 64));
    return bytes;
}

QByteArray colour(quint8 hue, quint8 saturation, quint8 value, quint8 byte0)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(byte0);
    bytes[1] = char(hue);
    bytes[2] = char(saturation);
    bytes[3] = char(value);
    return bytes;
}

QByteArray colours(int n)
{
    QByteArray bytes;
    bytes.reserve(n * 4);
    for (int i = 0; i < n; ++i)
        bytes += colour(quint8(i % 240), 255, 255);
    return bytes;
}

QByteArray picture(quint16 pointCount, const QByteArray &pointRecords, const QByteArray &extension)
{
    return pictureHeader(4, pointCount, quint32(extension.size())) + extension + pointRecords;
}

QByteArray trueColorPicture(quint16 pointCount, const QByteArray &pointRecords, const QByteArray &colourRecords)
{
    return picture(pointCount, pointRecords, chunk(2, colourRecords));
}

QByteArray catalogHeader(quint16 version, quint16 groupCount, quint32 skipLength)
{
    return be16(version) + be16(0x1111) + be16(groupCount) + QByteArray(6, '\x22') + be32(skipLength);
}

QByteArray groupRecord(quint16 pictureCount)
{
    return QByteArray(16, 'g') + be16(pictureCount) + QByteArray(4, '\x33');
}

QByteArray pictureRecord(const QByteArray &name, quint16 pointCount, quint8 flags)
{
    QByteArray bytes = name.left(16);
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    bytes += QByteArray(3, '\x44');
    bytes += char(flags);
    bytes += QByteArray(18, '\x55');
    bytes += be16(pointCount);
    bytes += QByteArray(6, '\x66');
    return bytes;
}

QByteArray animationHead(quint32 referenceCount, quint32 version, const QByteArray &title)
{
    return varUInt(7) + varUInt(version) + varString(title) + QByteArray(6, '\x77') + varUInt(referenceCount);
}

QByteArray reference(const QByteArray &catalog, const QByteArray &picture)
{
    return varString(catalog) + varString(picture);
}

QByteArray trailer(const QByteArray &bytes)
{
    return varUInt(quint32(bytes.size())) + bytes;
}

} // namespace Controller
