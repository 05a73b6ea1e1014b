// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/idnprotocol.h"

#include <QStringList>

namespace Idn {

const quint16 Descriptors[8] = {0x4200, 0x4010, 0x4210, 0x4010, 0x527E, 0x5214, 0x51CC, 0x0000};

namespace {

// Callers check the datagram's length before reading: these readers do no bounds checks of their
// own.
quint8 u8(const QByteArray &bytes, qsizetype at)
{
    return quint8(bytes.at(at));
}

// Big-endian, high byte first: the bytes 0x12 0x34 read as 0x1234.
quint16 u16(const QByteArray &bytes, qsizetype at)
{
    return quint16(u8(bytes, at) << 8 | u8(bytes, at + 1));
}

quint32 u32(const QByteArray &bytes, qsizetype at)
{
    // Two 16-bit reads, the higher half first, so the four bytes are also read big-endian.
    return quint32(u16(bytes, at)) << 16 | u16(bytes, at + 2);
}

// Writes high byte first, the mirror of u16.
void put16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

// A fixed-size name field: up to its first zero byte, as Latin-1 (the
// field holds no encoding of its own).
QString name(const QByteArray &bytes, qsizetype at, int size)
{
    // mid() stops at the end of the datagram, so a field cut short yields fewer bytes rather than
    // failing.
    const QByteArray field = bytes.mid(at, size);
    const qsizetype end = field.indexOf('\0');
    // A field with no zero byte is taken whole; trimmed() then drops any surrounding whitespace.
    return QString::fromLatin1(end < 0 ? field : field.left(end)).trimmed();
}

void putName(QByteArray &out, const QString &text, int size)
{
    // The text is cut to size bytes and padded with zero bytes, so the field is always exactly
    // size long and name() reads it back up to the first zero.
    QByteArray field = text.toLatin1().left(size);
    field.resize(size, '\0');
    out += field;
}

} // namespace

QByteArray header(quint8 command, quint16 sequence, quint8 flags)
{
    // Four bytes, matching HeaderSize: command, flags, then the sequence number big-endian.
    QByteArray out;
    out.append(char(command));
    out.append(char(flags));
    put16(out, sequence);
    return out;
}

std::optional<Header> parseHeader(const QByteArray &datagram)
{
    if (datagram.size() < HeaderSize)
        return std::nullopt;
    return Header{u8(datagram, 0), u8(datagram, 1), u16(datagram, 2)};
}

std::optional<Unit> parseScanResponse(const QByteArray &datagram)
{
    const std::optional<Header> head = parseHeader(datagram);
    // The command must match, and the datagram must hold at least a full unit block, before the
    // block's own size byte is trusted.
    if (!head || head->command != Command::ScanResponse || datagram.size() < HeaderSize + ScanResponseSize)
        return std::nullopt;
    const qsizetype at = HeaderSize;
    // A later version may make the block longer, never shorter.
    const int size = u8(datagram, at);
    // The unit block must claim at least ScanResponseSize and fit in the datagram; any extra bytes
    // it declares are never read.
    if (size < ScanResponseSize || datagram.size() < HeaderSize + size)
        return std::nullopt;
    Unit unit;
    unit.version = u8(datagram, at + 1);
    unit.status = u8(datagram, at + 2);
    // The byte at at + 3 is not read; scanResponse writes zero there.
    const int idLength = u8(datagram, at + 4);
    // The length counts the category and ID bytes after it, within 16 bytes.
    if (idLength > 15)
        return std::nullopt;
    unit.unitId = datagram.mid(at + 5, idLength);
    unit.hostName = name(datagram, at + 20, 20);
    return unit;
}

std::optional<QList<Service>> parseServiceMap(const QByteArray &datagram)
{
    const std::optional<Header> head = parseHeader(datagram);
    if (!head || head->command != Command::ServiceMapResponse || datagram.size() < HeaderSize + 4)
        return std::nullopt;
    const qsizetype at = HeaderSize;
    // The four head bytes: the head's own size, the size of each entry, the number of relay
    // entries, then the number of service entries.
    const int size = u8(datagram, at);
    const int entrySize = u8(datagram, at + 1);
    const int relays = u8(datagram, at + 2);
    const int services = u8(datagram, at + 3);
    // A smaller head size would overlap its own fields, and a smaller entry would not hold the
    // 20-byte name at e + 4.
    if (size < 4 || entrySize < ServiceEntrySize)
        return std::nullopt;
    // Relay entries come first and are skipped. Example: size 4, entries of 24, one relay and two
    // services give first = 4 + 4 + 24 = 32, and need 32 + 48 = 80 bytes.
    const qsizetype first = at + size + qsizetype(relays) * entrySize;
    if (first + qsizetype(services) * entrySize > datagram.size())
        return std::nullopt;
    QList<Service> list;
    for (int i = 0; i < services; ++i) {
        // Entries are stepped by entrySize, so bytes past the 24 read here are skipped.
        const qsizetype e = first + qsizetype(i) * entrySize;
        Service service;
        service.id = u8(datagram, e);
        service.type = u8(datagram, e + 1);
        service.flags = u8(datagram, e + 2);
        service.relay = u8(datagram, e + 3);
        service.name = name(datagram, e + 4, 20);
        // A service's ID is never 0: that is a relay's place.
        if (service.id == 0)
            return std::nullopt;
        list.append(service);
    }
    return list;
}

std::optional<Acknowledgement> parseAcknowledgement(const QByteArray &datagram)
{
    const std::optional<Header> head = parseHeader(datagram);
    if (!head || head->command != Command::Acknowledgement || datagram.size() < HeaderSize + AcknowledgementSize)
        return std::nullopt;
    const int size = u8(datagram, HeaderSize);
    // The acknowledgement block's own size must be at least AcknowledgementSize and fit in the
    // datagram.
    if (size < AcknowledgementSize || datagram.size() < HeaderSize + size)
        return std::nullopt;
    return Acknowledgement{u8(datagram, HeaderSize + 1), u16(datagram, HeaderSize + 2)};
}

std::optional<ChannelMessage> parseChannelMessage(const QByteArray &datagram)
{
    const std::optional<Header> head = parseHeader(datagram);
    // Only the length is checked against the header here; the command byte is not looked at.
    if (!head || datagram.size() < HeaderSize + ChannelHeaderSize)
        return std::nullopt;
    ChannelMessage message;
    message.totalSize = u16(datagram, HeaderSize);
    message.contentId = u16(datagram, HeaderSize + 2);
    message.timestamp = u32(datagram, HeaderSize + 4);
    // totalSize counts the channel header and body, not the packet header: a 20-byte datagram must
    // say 16. Without the top content bit it is no channel message.
    if (message.totalSize != datagram.size() - HeaderSize || !(message.contentId & ContentId::ChannelMessage))
        return std::nullopt;
    message.body = datagram.mid(HeaderSize + ChannelHeaderSize);
    return message;
}

QString unitIdText(const QByteArray &unitId)
{
    // Example: the bytes 0xC0 0x1A 0x2B give "c0-1a2b"; one byte gives "c0" with no dash, and no
    // bytes give an empty string.
    return QString::fromLatin1(unitId.left(1).toHex() + (unitId.size() > 1 ? "-" + unitId.mid(1).toHex() : ""));
}

QString statusText(quint8 status)
{
    QStringList flags;
    if (status & UnitStatus::Offline)
        flags << QStringLiteral("offline");
    if (status & UnitStatus::Occupied)
        flags << QStringLiteral("occupied");
    if (status & UnitStatus::Excluded)
        flags << QStringLiteral("excluded");
    if (status & UnitStatus::Malfunction)
        flags << QStringLiteral("malfunction");
    // Realtime is not among the flags listed, so a status of only that bit still reads "ready".
    return flags.isEmpty() ? QStringLiteral("ready") : flags.join(QLatin1String(", "));
}

QByteArray scanResponse(quint16 sequence, const Unit &unit)
{
    QByteArray out = header(Command::ScanResponse, sequence);
    out.append(char(ScanResponseSize));
    out.append(char(unit.version));
    out.append(char(unit.status));
    // The byte parseScanResponse skips is written as zero.
    out.append('\0');
    QByteArray id = unit.unitId.left(15);
    // The length is taken before padding to 15, so it counts only the real ID bytes.
    out.append(char(id.size()));
    id.resize(15, '\0');
    out += id;
    putName(out, unit.hostName, 20);
    return out;
}

QByteArray serviceMap(quint16 sequence, const QList<Service> &services)
{
    QByteArray out = header(Command::ServiceMapResponse, sequence);
    // A head of size 4 with no relays, so the first service entry starts right after it.
    out.append(char(4));
    out.append(char(ServiceEntrySize));
    out.append('\0');
    out.append(char(services.size()));
    for (const Service &service : services) {
        out.append(char(service.id));
        out.append(char(service.type));
        out.append(char(service.flags));
        out.append(char(service.relay));
        putName(out, service.name, 20);
    }
    return out;
}

QByteArray acknowledgement(quint16 sequence, quint8 result)
{
    QByteArray out = header(Command::Acknowledgement, sequence);
    out.append(char(AcknowledgementSize));
    out.append(char(result));
    // The event flags are always sent as zero.
    put16(out, 0);
    return out;
}

void appendConfig(QByteArray &out, quint8 flags, quint8 serviceId)
{
    // A closing configuration carries no descriptors and no service mode, only its 4-byte head.
    const bool describes = !(flags & ConfigFlag::Close);
    out.append(char(describes ? 4 : 0)); // words of two descriptor tags each
    out.append(char(flags));
    out.append(char(serviceId));
    out.append(char(describes ? DiscreteGraphics : 0));
    if (describes) {
        // Eight tags of two bytes each add 16 bytes to the 4-byte head, which makes ConfigSize,
        // 20.
        for (quint16 tag : Descriptors)
            put16(out, tag);
    }
}

void appendSamples(QByteArray &out, const DacPoint *points, int count)
{
    const qsizetype at = out.size();
    // Grows the array once, then writes each sample in place at its 7-byte stride.
    out.resize(at + qsizetype(count) * SampleSize);
    char *p = out.data() + at;
    for (int i = 0; i < count; ++i, p += SampleSize) {
        const DacPoint &point = points[i];
        // The quint16 cast keeps the low 16 bits of the coordinate; its high byte goes first.
        p[0] = char(quint16(point.x) >> 8);
        p[1] = char(quint16(point.x) & 0xFF);
        p[2] = char(quint16(point.y) >> 8);
        p[3] = char(quint16(point.y) & 0xFF);
        // The 16-bit channels carry 8-bit colours scaled by 257.
        p[4] = char(point.red >> 8);
        p[5] = char(point.green >> 8);
        p[6] = char(point.blue >> 8);
    }
}

} // namespace Idn
