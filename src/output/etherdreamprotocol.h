// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacpoint.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The Ether Dream network DAC's wire format: the commands a host sends over
// TCP, the responses and status the DAC returns, and the broadcast it sends
// once a second over UDP. Everything is little-endian. The parsers take any
// bytes: a block of the wrong size or with values the protocol does not allow
// is refused (an empty optional), never read past its end.
namespace EtherDream {

constexpr quint16 BroadcastPort = 7654;
constexpr quint16 CommandPort = 7765;

constexpr int StatusSize = 20;
constexpr int ResponseSize = 22;
constexpr int BroadcastSize = 36;
constexpr int PointSize = 18;
constexpr int VersionSize = 32;
// A data command's count is 16 bits wide.
constexpr int MaxPointsPerCommand = 65535;

enum class LightEngine : quint8 { Ready = 0, WarmUp = 1, CoolDown = 2, EmergencyStop = 3 };
enum class Playback : quint8 { Idle = 0, Prepared = 1, Playing = 2 };

// Playback flags of the status.
enum PlaybackFlag : quint16 {
    ShutterOpen = 1u << 0,
    Underflow = 1u << 1,
    EmergencyStopped = 1u << 2,
};

struct Status
{
    quint8 protocol = 0;
    LightEngine lightEngine = LightEngine::Ready;
    Playback playback = Playback::Idle;
    quint8 source = 0;
    quint16 lightEngineFlags = 0;
    quint16 playbackFlags = 0;
    quint16 sourceFlags = 0;
    quint16 bufferFullness = 0; // points
    quint32 pointRate = 0;      // points per second
    quint32 pointCount = 0;     // points played since the stream began

    bool underflowed() const { return playbackFlags & Underflow; }
    bool emergencyStopped() const
    {
        return lightEngine == LightEngine::EmergencyStop || (playbackFlags & EmergencyStopped);
    }
};

enum class Reply : char {
    Ack = 'a',
    BufferFull = 'F',
    Invalid = 'I',
    EmergencyStop = '!',
};

struct Response
{
    Reply reply = Reply::Ack;
    char command = 0; // the command byte this answers
    Status status;
};

// What a DAC says of itself in its broadcast.
struct Identity
{
    QByteArray mac; // 6 bytes
    quint16 hardwareRevision = 0;
    quint16 softwareRevision = 0;
    quint16 bufferCapacity = 0; // points
    quint32 maxPointRate = 0;   // points per second
    Status status;

    // "xx:xx:xx:xx:xx:xx", lower case.
    QByteArray macText() const;
};

std::optional<Status> parseStatus(const char *data, qsizetype size);
std::optional<Response> parseResponse(const char *data, qsizetype size);
std::optional<Identity> parseBroadcast(const char *data, qsizetype size);
// The version string of a 'v' reply, up to its first zero byte.
std::optional<QByteArray> parseVersion(const char *data, qsizetype size);

// Command bytes.
namespace Command {
constexpr char Prepare = 'p';
constexpr char Begin = 'b';
// The rate-change command is the character 'q' (0x71): the DAC drops a
// connection on any byte it does not know.
constexpr char QueueRate = 'q';
constexpr char Data = 'd';
constexpr char Stop = 's';
constexpr char EmergencyStop = '\xFF';
constexpr char ClearEmergencyStop = 'c';
constexpr char Ping = '?';
constexpr char Version = 'v';
} // namespace Command

QByteArray prepare();
QByteArray begin(quint32 rate);
QByteArray queueRate(quint32 rate);
QByteArray stop();
QByteArray emergencyStop();
QByteArray clearEmergencyStop();
QByteArray ping();
QByteArray version();

// A data command for count points (0 to MaxPointsPerCommand; more are cut);
// the point at index rateChangeAt, if any, applies the next queued rate
// change. Appends to out so that a stream reuses one buffer.
void appendData(QByteArray &out, const DacPoint *points, int count, int rateChangeAt = -1);
// One 18-byte point record.
void appendPoint(QByteArray &out, const DacPoint &point, bool applyRateChange = false);

} // namespace EtherDream
