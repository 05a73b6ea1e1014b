// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacpoint.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The Helios USB DAC's messages, as bytes. Frames go to the bulk endpoint,
// control messages to the interrupt endpoint, and the answers come back from
// another interrupt endpoint. The DAC plays one frame while it holds the next.
namespace Helios {

constexpr quint16 VendorId = 0x1209;
constexpr quint16 ProductId = 0xE500;
constexpr unsigned char FrameEndpoint = 0x02;
constexpr unsigned char ControlEndpoint = 0x06;
constexpr unsigned char AnswerEndpoint = 0x83;
// The interface and its alternate setting that carry these endpoints.
constexpr int Interface = 0;
constexpr int AlternateSetting = 1;

constexpr int PointSize = 7;
// After the points: rate (u16), count (u16), flags (u8).
constexpr int FrameTrailerSize = 5;
constexpr int MaxFramePoints = 4095;
constexpr quint32 MinRate = 7;
constexpr quint32 MaxRate = 65535;
// Control messages and their answers are at most this long.
constexpr int ControlSize = 32;

// Without this flag the DAC repeats its last frame for ever when no next one
// comes; with it, the light ends when the stream does.
constexpr quint8 SingleScanFlag = 0x02;

enum Command : quint8 {
    Stop = 0x01,
    Shutter = 0x02,
    Status = 0x03,
    Firmware = 0x04,
    Name = 0x05,
};
// An answer starts with its command's code plus this.
constexpr quint8 AnswerMark = 0x80;

// The 7 bytes of one point: X and Y at 12 bits (the signed 16-bit range
// shifted to 0..65535, its top 12 bits), packed into three bytes, then red,
// green, blue and intensity at 8 bits (the top byte of each channel).
void writePoint(const DacPoint &point, char *out);

// A whole frame: the points, the rate, the count and the flags. count must be
// 1 to MaxFramePoints and rate MinRate to MaxRate (see rateProblem()).
QByteArray frame(const DacPoint *points, int count, quint32 rate, quint8 flags = SingleScanFlag);

// Whether the DAC's firmware mishandles a frame of this many points: the
// transfer of such a frame ends on an awkward packet boundary that the
// microcontroller does not receive correctly. It happens when (count - 45)
// is a multiple of 64.
constexpr bool firmwareMishandles(int count)
{
    return count >= 45 && (count - 45) % 64 == 0;
}

// Why the DAC cannot play at rate (for the user), empty when it can.
QString rateProblem(quint32 rate);

// The control messages.
QByteArray stop();
QByteArray shutter(bool open);
QByteArray statusRequest();
QByteArray firmwareRequest();
QByteArray nameRequest();

// The answers. Each takes the bytes that came and gives nothing when they
// are not that answer (another answer, too short, or garbage).
// Status: true when the DAC is ready for the next frame.
std::optional<bool> parseStatus(const QByteArray &answer);
std::optional<quint32> parseFirmware(const QByteArray &answer);
// The name the DAC keeps, up to its first zero byte; characters that are no
// printable ASCII become '?'. Empty names are no answer.
std::optional<QString> parseName(const QByteArray &answer);

} // namespace Helios
