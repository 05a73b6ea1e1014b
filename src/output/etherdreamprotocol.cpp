// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/etherdreamprotocol.h"

#include <QtEndian>

#include <algorithm>

namespace EtherDream {

namespace {

// Reads little-endian fields in order from a block whose size was checked.
class FieldReader
{
public:
    explicit FieldReader(const char *data) : m_at(reinterpret_cast<const uchar *>(data)) { }
    quint8 u8() { return *m_at++; }
    quint16 u16()
    {
        const quint16 value = qFromLittleEndian<quint16>(m_at);
        m_at += 2;
        return value;
    }
    quint32 u32()
    {
        const quint32 value = qFromLittleEndian<quint32>(m_at);
        m_at += 4;
        return value;
    }
    const char *bytes(int count)
    {
        const char *start = reinterpret_cast<const char *>(m_at);
        m_at += count;
        return start;
    }

private:
    const uchar *m_at;
};

void appendU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

std::optional<Status> readStatus(FieldReader &reader)
{
    Status status;
    status.protocol = reader.u8();
    const quint8 lightEngine = reader.u8();
    const quint8 playback = reader.u8();
    if (lightEngine > quint8(LightEngine::EmergencyStop) || playback > quint8(Playback::Playing))
        return std::nullopt;
    status.lightEngine = LightEngine(lightEngine);
    status.playback = Playback(playback);
    status.source = reader.u8();
    status.lightEngineFlags = reader.u16();
    status.playbackFlags = reader.u16();
    status.sourceFlags = reader.u16();
    status.bufferFullness = reader.u16();
    status.pointRate = reader.u32();
    status.pointCount = reader.u32();
    return status;
}

QByteArray withRate(char command, quint32 rate)
{
    QByteArray out(1, command);
    appendU32(out, rate);
    return out;
}

} // namespace

QByteArray Identity::macText() const
{
    return mac.toHex(':');
}

std::optional<Status> parseStatus(const char *data, qsizetype size)
{
    if (!data || size != StatusSize)
        return std::nullopt;
    FieldReader reader(data);
    return readStatus(reader);
}

std::optional<Response> parseResponse(const char *data, qsizetype size)
{
    if (!data || size != ResponseSize)
        return std::nullopt;
    FieldReader reader(data);
    const char reply = char(reader.u8());
    if (reply != char(Reply::Ack) && reply != char(Reply::BufferFull) && reply != char(Reply::Invalid)
        && reply != char(Reply::EmergencyStop))
        return std::nullopt;
    Response response;
    response.reply = Reply(reply);
    response.command = char(reader.u8());
    const std::optional<Status> status = readStatus(reader);
    if (!status)
        return std::nullopt;
    response.status = *status;
    return response;
}

std::optional<Identity> parseBroadcast(const char *data, qsizetype size)
{
    if (!data || size != BroadcastSize)
        return std::nullopt;
    FieldReader reader(data);
    Identity identity;
    identity.mac = QByteArray(reader.bytes(6), 6);
    identity.hardwareRevision = reader.u16();
    identity.softwareRevision = reader.u16();
    identity.bufferCapacity = reader.u16();
    identity.maxPointRate = reader.u32();
    const std::optional<Status> status = readStatus(reader);
    if (!status)
        return std::nullopt;
    identity.status = *status;
    return identity;
}

std::optional<QByteArray> parseVersion(const char *data, qsizetype size)
{
    if (!data || size != VersionSize)
        return std::nullopt;
    const char *end = std::find(data, data + size, '\0');
    return QByteArray(data, end - data);
}

QByteArray prepare()
{
    return QByteArray(1, Command::Prepare);
}

QByteArray begin(quint32 rate)
{
    QByteArray out(1, Command::Begin);
    appendU16(out, 0); // low-water mark, unused by the DAC
    appendU32(out, rate);
    return out;
}

QByteArray queueRate(quint32 rate)
{
    return withRate(Command::QueueRate, rate);
}

QByteArray stop()
{
    return QByteArray(1, Command::Stop);
}

QByteArray emergencyStop()
{
    return QByteArray(1, Command::EmergencyStop);
}

QByteArray clearEmergencyStop()
{
    return QByteArray(1, Command::ClearEmergencyStop);
}

QByteArray ping()
{
    return QByteArray(1, Command::Ping);
}

QByteArray version()
{
    return QByteArray(1, Command::Version);
}

void appendPoint(QByteArray &out, const DacPoint &point, bool applyRateChange)
{
    appendU16(out, applyRateChange ? 0x8000 : 0);
    appendU16(out, quint16(point.x));
    appendU16(out, quint16(point.y));
    appendU16(out, point.red);
    appendU16(out, point.green);
    appendU16(out, point.blue);
    appendU16(out, point.intensity);
    appendU16(out, 0); // user channels
    appendU16(out, 0);
}

void appendData(QByteArray &out, const DacPoint *points, int count, int rateChangeAt)
{
    count = std::clamp(count, 0, points ? MaxPointsPerCommand : 0);
    out.reserve(out.size() + 3 + qsizetype(count) * PointSize);
    out.append(Command::Data);
    appendU16(out, quint16(count));
    for (int i = 0; i < count; ++i)
        appendPoint(out, points[i], i == rateChangeAt);
}

} // namespace EtherDream
