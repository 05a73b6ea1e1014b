// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/heliosprotocol.h"

#include <QCoreApplication>

namespace Helios {

namespace {

quint16 twelveBits(qint16 coordinate)
{
    return quint16((int(coordinate) + 32768) >> 4);
}

char topByte(quint16 channel)
{
    return char(channel >> 8);
}

QByteArray control(Command command, quint8 value = 0)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(command);
    bytes[1] = char(value);
    return bytes;
}

bool isAnswer(const QByteArray &answer, Command command, qsizetype size)
{
    return answer.size() >= size && quint8(answer[0]) == (AnswerMark | command);
}

} // namespace

void writePoint(const DacPoint &point, char *out)
{
    const quint16 x = twelveBits(point.x);
    const quint16 y = twelveBits(point.y);
    out[0] = char(x >> 4);
    out[1] = char(((x & 0x0F) << 4) | (y >> 8));
    out[2] = char(y & 0xFF);
    out[3] = topByte(point.red);
    out[4] = topByte(point.green);
    out[5] = topByte(point.blue);
    out[6] = topByte(point.intensity);
}

QByteArray frame(const DacPoint *points, int count, quint32 rate, quint8 flags)
{
    Q_ASSERT(count >= 1 && count <= MaxFramePoints);
    Q_ASSERT(rate >= MinRate && rate <= MaxRate);
    QByteArray bytes(qsizetype(count) * PointSize + FrameTrailerSize, Qt::Uninitialized);
    char *out = bytes.data();
    for (int i = 0; i < count; ++i, out += PointSize)
        writePoint(points[i], out);
    out[0] = char(rate & 0xFF);
    out[1] = char(rate >> 8);
    out[2] = char(count & 0xFF);
    out[3] = char(count >> 8);
    out[4] = char(flags);
    return bytes;
}

QString rateProblem(quint32 rate)
{
    if (rate >= MinRate && rate <= MaxRate)
        return QString();
    return QCoreApplication::translate("Helios", "The Helios DAC plays %1 to %2 points per second, not %3.")
        .arg(MinRate)
        .arg(MaxRate)
        .arg(rate);
}

QByteArray stop()
{
    return control(Stop);
}

QByteArray shutter(bool open)
{
    return control(Shutter, open ? 1 : 0);
}

QByteArray statusRequest()
{
    return control(Status);
}

QByteArray firmwareRequest()
{
    return control(Firmware);
}

QByteArray nameRequest()
{
    return control(Name);
}

std::optional<bool> parseStatus(const QByteArray &answer)
{
    if (!isAnswer(answer, Status, 2))
        return std::nullopt;
    return answer[1] != 0;
}

std::optional<quint32> parseFirmware(const QByteArray &answer)
{
    if (!isAnswer(answer, Firmware, 5))
        return std::nullopt;
    const auto byte = [&](int i) { return quint32(quint8(answer[i])); };
    return byte(1) | byte(2) << 8 | byte(3) << 16 | byte(4) << 24;
}

std::optional<QString> parseName(const QByteArray &answer)
{
    if (!isAnswer(answer, Name, 2))
        return std::nullopt;
    QString name;
    for (qsizetype i = 1; i < std::min<qsizetype>(answer.size(), ControlSize) && answer[i] != '\0'; ++i) {
        const char c = answer[i];
        name += c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QLatin1Char('?');
    }
    name = name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace Helios
