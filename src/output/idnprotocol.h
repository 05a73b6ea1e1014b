// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacpoint.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The ILDA Digital Network's messages as bytes: big-endian throughout, one
// message per UDP datagram, each beginning with a 4-byte packet header. The
// parsers take bytes from the network: they check every length and return
// nothing for what does not fit.
namespace Idn {

constexpr quint16 Port = 7255;
// The most a datagram carries here: more would be split by IP on ordinary
// networks, and a lost piece loses the whole datagram.
constexpr int MaxDatagram = 1454;
constexpr int HeaderSize = 4;
constexpr int ChannelHeaderSize = 8;
constexpr int ConfigSize = 20; // the configuration header and its eight descriptor tags
constexpr int ChunkHeaderSize = 4;
constexpr int SampleSize = 7; // x, y (16-bit), red, green, blue (8-bit)
constexpr int ScanResponseSize = 40;
constexpr int ServiceEntrySize = 24;
constexpr int AcknowledgementSize = 4;
// The longest frame a sample chunk can describe: 24 bits of microseconds.
constexpr quint32 MaxDurationUs = 0xFFFFFF;

namespace Command {
constexpr quint8 PingRequest = 0x08;
constexpr quint8 PingResponse = 0x09;
constexpr quint8 ScanRequest = 0x10;
constexpr quint8 ScanResponse = 0x11;
constexpr quint8 ServiceMapRequest = 0x12;
constexpr quint8 ServiceMapResponse = 0x13;
constexpr quint8 ChannelMessage = 0x40;
constexpr quint8 ChannelMessageAckRequest = 0x41;
constexpr quint8 Close = 0x44;
constexpr quint8 CloseAckRequest = 0x45;
constexpr quint8 Acknowledgement = 0x47;
} // namespace Command

// A unit's status in its scan response.
namespace UnitStatus {
constexpr quint8 Malfunction = 0x80;
constexpr quint8 Offline = 0x40;
constexpr quint8 Excluded = 0x20;
constexpr quint8 Occupied = 0x10;
constexpr quint8 Realtime = 0x01;
} // namespace UnitStatus

namespace ContentId {
constexpr quint16 ChannelMessage = 0x8000;
// A configuration follows the channel header; on a continuation: the last one.
constexpr quint16 ConfigOrLast = 0x4000;
constexpr quint16 ChannelMask = 0x3F00;
constexpr quint16 ChunkMask = 0x00FF;
} // namespace ContentId

namespace Chunk {
constexpr quint8 Void = 0x00;
constexpr quint8 Frame = 0x02;
constexpr quint8 FrameFirst = 0x03;
constexpr quint8 FrameContinuation = 0xC0;
} // namespace Chunk

namespace ConfigFlag {
constexpr quint8 Routing = 0x01; // open the channel to the service before taking the message
constexpr quint8 Close = 0x02;   // close the channel after it
} // namespace ConfigFlag

constexpr quint8 DiscreteGraphics = 0x02; // the service mode of frames
constexpr quint8 LaserProjector = 0x80;   // the service type
constexpr quint8 DefaultService = 0x01;   // a service entry's flag
constexpr quint8 FrameOnce = 0x01;        // a sample chunk's flag: scan this frame once

// An acknowledgement's result codes (negative as signed bytes: errors).
namespace Result {
constexpr quint8 NotConnected = 0xEB;
constexpr quint8 Occupied = 0xEC;
constexpr quint8 Excluded = 0xED;
constexpr quint8 BadPayload = 0xEE;
constexpr quint8 Other = 0xEF;
} // namespace Result

// The channel configuration's descriptor tags: X and Y at 16 bits, red
// (638 nm), green (532 nm) and blue (460 nm) at 8 bits, and a void tag
// that fills the last word.
extern const quint16 Descriptors[8];

struct Header
{
    quint8 command = 0;
    quint8 flags = 0; // low nibble: the client group
    quint16 sequence = 0;
};

struct Unit
{
    quint8 version = 0; // upper nibble major, lower minor
    quint8 status = 0;  // UnitStatus flags
    QByteArray unitId;  // category and ID bytes, as the unit gives them
    QString hostName;
};

struct Service
{
    quint8 id = 0;
    quint8 type = 0;
    quint8 flags = 0;
    quint8 relay = 0;
    QString name;
};

struct Acknowledgement
{
    quint8 result = 0; // 0 accepted; Result codes
    quint16 events = 0;
};

// The channel message of a datagram, as it came.
struct ChannelMessage
{
    quint16 totalSize = 0;
    quint16 contentId = 0;
    quint32 timestamp = 0;
    QByteArray body; // what follows the channel header
};

QByteArray header(quint8 command, quint16 sequence, quint8 flags = 0);
std::optional<Header> parseHeader(const QByteArray &datagram);

// The scan response's unit block (after the packet header).
std::optional<Unit> parseScanResponse(const QByteArray &datagram);
// The service map's services (relays are read over); nothing when any
// entry lies outside the datagram.
std::optional<QList<Service>> parseServiceMap(const QByteArray &datagram);
std::optional<Acknowledgement> parseAcknowledgement(const QByteArray &datagram);
std::optional<ChannelMessage> parseChannelMessage(const QByteArray &datagram);

// A unit's ID as text, "c0-1a2b3c4d..." (category, then ID bytes, in hex).
QString unitIdText(const QByteArray &unitId);
// A unit's status as the device list shows it, untranslated: "ready", or
// its refusing flags ("offline, occupied").
QString statusText(quint8 status);

// The bytes of a scan response and a service map: what a unit sends (the
// tests' stand-in and the fuzzer's seeds are built from them).
QByteArray scanResponse(quint16 sequence, const Unit &unit);
QByteArray serviceMap(quint16 sequence, const QList<Service> &services);
QByteArray acknowledgement(quint16 sequence, quint8 result);

// Appends the configuration header and descriptors; flags ConfigFlag.
void appendConfig(QByteArray &out, quint8 flags, quint8 serviceId);
// Appends one sample per point: x, y, then 8-bit red, green, blue.
void appendSamples(QByteArray &out, const DacPoint *points, int count);

} // namespace Idn
