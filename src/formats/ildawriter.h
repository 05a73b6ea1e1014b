// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Frame;
class QIODevice;

// Writes frames as one ILDA file in format 0 (3D, indexed colour), 1 (2D,
// indexed colour), 4 (3D, true colour) or 5 (2D, true colour).
//
// One section per frame, numbered 0 to n-1 of n, projector 0; records
// big-endian, bit 6 of the status for blanked points and bit 7 on the last
// record of each frame only; an end-of-file section (the frames' format code,
// no records) closes the file.
//
// Indexed formats use the standard's default palette when it holds every
// colour of the frames, and write no palette then. Otherwise one palette
// section (format 2, projector 0) comes first: the colours in the order they
// first appear when there are at most 256 of them, else 256 colours chosen by
// median cut (ColourQuantiser), each point taking its nearest entry.
//
// A frame without points would end the file (a section of no records is the
// end-of-file section), so it is written as one blanked black point at the
// origin.
namespace IldaWriter {

// Frame numbers and totals are 16-bit fields: 0 to 65534 of at most 65535.
constexpr int MaxFrames = 65535;

// What the chosen format could not hold, counted per kind.
struct Losses
{
    qint64 zDropped = 0;            // points with z other than 0 written in a 2D format
    int namesCut = 0;               // names and company names longer than 8 characters
    int namesReplaced = 0;          // names and company names with characters outside printable Latin-1
    qint64 coloursApproximated = 0; // points given a palette entry other than their colour
    int distinctColours = 0;        // the colours the palette of 256 stands for, when approximated
    int emptyFrames = 0;            // frames written as one blanked point
    qint64 pointsDropped = 0;       // points beyond a frame's limit, dropped when the file was read
    int projectorsZeroed = 0;       // frames whose projector number was not 0

    bool any() const
    {
        return zDropped || namesCut || namesReplaced || coloursApproximated || emptyFrames || pointsDropped
            || projectorsZeroed;
    }
};

// True for the formats the writer writes: 0, 1, 4 and 5.
bool isFrameFormat(int format);
// 4 when any point has a z other than 0, else 5.
int defaultFormat(const QList<Frame> &frames);

// What writing frames in format would lose, found without writing them
// (the same counts write() reports). format is one of 0, 1, 4 and 5.
Losses assess(const QList<Frame> &frames, int format);

// Writes frames to device (open for writing). Returns "" on success, else
// the message for the user. losses, when given, receives what was lost.
QString write(const QList<Frame> &frames, int format, QIODevice &device, Losses *losses = nullptr);

// Writes frames to fileName through OutputFile: the file appears only when it
// has been written completely and has reached the disk, and a failure leaves
// any existing file as it was. A name that exists is replaced only as
// OutputFile::refusal() allows; the file being read may be, as it has been
// read whole. Returns "" or the message, which names the file and the reason.
// cancelled, when given, is asked before the file is opened and before it
// is put in place: when it says so, nothing is written and save returns
// Cancelled (a text for no user).
QString save(const QList<Frame> &frames, int format, const QString &fileName, Losses *losses = nullptr,
             const std::function<bool()> &cancelled = {});
inline const QString Cancelled = QStringLiteral("cancelled");

// One line for each kind of loss, with its count.
QStringList describe(const Losses &losses, int format);

} // namespace IldaWriter
