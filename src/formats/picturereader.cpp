// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Reader for controller picture files (".pic"): a 14-byte header, an
// extension area of tagged chunks (one of which may hold a colour per point)
// and the point records. Also the conversion of raw controller point records
// into a frame, which the catalog reader shares.

#include "formats/controllerformat.h"
#include "formats/controllerstream.h"
#include "formats/hsvcolor.h"
#include "formats/sourcefile.h"
#include "model/framedocument.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <limits>

using namespace ControllerFormat;

namespace {

constexpr int HeaderSize = 14;
constexpr int ChunkHeadSize = 8;
constexpr quint32 TrueColorChunk = 2;
constexpr int MaxRowNameLength = 14;

// The controller's fixed colour table for indexed-colour pictures: sixteen
// colours, then white.
constexpr Rgb indexedColors[64] = {
    {255, 255, 255}, {255, 128, 128}, {128, 255, 128}, {128, 128, 255}, {255, 0, 0},     {255, 128, 0},
    {255, 255, 0},   {128, 255, 0},   {0, 255, 0},     {0, 255, 128},   {0, 255, 255},   {0, 128, 255},
    {0, 0, 255},     {128, 0, 255},   {255, 0, 255},   {255, 0, 128},   {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
};

// Converts controller HSV colour records to RGB exactly as QColor::fromHsv
// does, remembering earlier conversions: pictures mostly hold runs of equal
// colours and few distinct ones, and the conversion is the costly part of
// decoding a true-colour picture. The conversion never changes, so one
// memo serves every picture the thread reads.
class HsvConverter
{
public:
    static HsvConverter &forThisThread()
    {
        static thread_local HsvConverter converter;
        return converter;
    }

    Rgb convert(const uchar *record)
    {
        const qint32 key = (record[1] << 16) | (record[2] << 8) | record[3];
        if (key == m_last.key)
            return m_last.rgb;
        Entry &entry = m_entries[(quint32(key) * 0x9E3779B1u) >> (32 - CacheBits)];
        if (entry.key != key) {
            entry.key = key;
            entry.rgb = fromHsv(record[1], record[2], record[3]);
        }
        m_last = entry;
        return entry.rgb;
    }

private:
    static Rgb fromHsv(int hueByte, int saturation, int value)
    {
        // One hue step is 1.5 degrees. Bytes of 240 and up give 360 degrees
        // or more, which fromHsv refuses (with a warning) by giving an
        // invalid, black colour: give that black directly.
        const int hue = hueByte * 3 / 2;
        if (hue >= 360)
            return Rgb{0, 0, 0};
        // QColor's own conversion, without making a QColor (several times
        // faster, which matters with a new colour on every point).
        return HsvColor::fromHsv(hue, saturation, value);
    }

    struct Entry
    {
        qint32 key = -1; // hue, saturation and value bytes; -1 for none
        Rgb rgb = {0, 0, 0};
    };
    static constexpr int CacheBits = 12;
    Entry m_entries[1 << CacheBits];
    Entry m_last;
};

} // namespace

namespace ControllerFormat {

bool skipFileCount(QIODevice &device, quint32 count)
{
    if (count > quint32(std::numeric_limits<qint32>::max()))
        return false;
    return skipBytes(device, qint32(count));
}

QString pictureRowName(const QString &fileName)
{
    QString name = QFileInfo(fileName).baseName();
    if (name.size() > MaxRowNameLength) {
        name.truncate(MaxRowNameLength);
        // Half of a character outside the basic plane would show as a
        // replacement sign: the cut drops it.
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

QString readPictureData(FrameDocument &document, QIODevice &device, PictureRow &row)
{
    uchar header[HeaderSize];
    if (device.read(reinterpret_cast<char *>(header), HeaderSize) != HeaderSize || qFromBigEndian<quint16>(header) <= 3)
        return unknownFormat();
    const quint16 count = qFromBigEndian<quint16>(header + 6);
    const quint32 colorBytes = quint32(count) * FrameDocument::RawColorSize;
    quint32 remaining = qFromBigEndian<quint32>(header + 10);
    bool trueColor = false;

    while (remaining != 0) {
        if (remaining < ChunkHeadSize) {
            // Filler too short to hold a chunk.
            if (!skipBytes(device, qint32(remaining)))
                return unknownFormat();
            break;
        }
        uchar head[ChunkHeadSize];
        if (device.read(reinterpret_cast<char *>(head), ChunkHeadSize) != ChunkHeadSize)
            return unknownFormat();
        remaining -= ChunkHeadSize;
        const quint32 type = qFromBigEndian<quint32>(head);
        quint32 length = qFromBigEndian<quint32>(head + 4);
        // A chunk that runs past the end of the extension area would leave the
        // rest of the walk reading point data as chunk heads.
        if (length > remaining)
            return unknownFormat();
        if (type == TrueColorChunk && length >= colorBytes) {
            if (device.read(reinterpret_cast<char *>(document.rawColors()), colorBytes) != qint64(colorBytes))
                return unknownFormat();
            trueColor = true;
            length -= colorBytes;
            remaining -= colorBytes;
        } else if (type != TrueColorChunk) {
            qDebug("Unknown Extension Chunk!");
        }
        if (length != 0) {
            if (!skipFileCount(device, length))
                return unknownFormat();
            remaining -= length;
        }
    }

    const qint64 pointBytes = qint64(count) * FrameDocument::RawPointSize;
    if (pointBytes > 0 && device.read(reinterpret_cast<char *>(document.rawPoints()), pointBytes) != pointBytes)
        return unknownFormat();
    document.addRawFrame(count, trueColor);

    row.trueColor = trueColor;
    row.records = count;
    return QString();
}

QString readPictureFile(FrameDocument &document, const QString &fileName, PictureRow &row)
{
    if (fileName.isEmpty())
        return QCoreApplication::translate("QObject", "No file specified!");
    QFile file;
    if (!openRegularFile(file, fileName))
        return QCoreApplication::translate("QObject", "Cannot open '%1'!").arg(fileName);
    const QString error = readPictureData(document, file, row);
    if (error.isEmpty())
        row.name = pictureRowName(fileName);
    return error;
}

} // namespace ControllerFormat

QString FrameDocument::readPicture(const QString &fileName, InfoRowSink &rows, const Progress &progress)
{
    if (fileName.isEmpty())
        return QCoreApplication::translate("QObject", "No file specified!");
    SourceFile file(progress);
    if (!file.open(fileName))
        return QCoreApplication::translate("QObject", "Cannot open '%1'!").arg(fileName);
    return readPicture(file.device(), pictureRowName(fileName), rows);
}

QString FrameDocument::readPicture(QIODevice &device, const QString &rowName, InfoRowSink &rows)
{
    PictureRow row;
    const QString error = readPictureData(*this, device, row);
    if (error.isEmpty())
        rows.addRow(rowFormat(row.trueColor), rowName, QString(), row.records, QString());
    return error;
}

void FrameDocument::addRawFrame(int count, bool trueColor)
{
    Frame frame(QString(), QString(), 0, 1);
    count = std::min(count, MaxRawRecords);
    // Only the points a frame can hold are decoded; the colours they take
    // come from records within that range too.
    const int kept = std::min(count, Frame::MaxPoints);
    frame.setDroppedPoints(count - kept);
    if (kept > 0) {
        // From the load's point storage, like ILDA frames: thousands of
        // small pictures would otherwise each take fresh memory of their own.
        PointArena::Allocation storage = m_pointArena.allocate(kept);
        FramePoint *out = storage.points;
        frame.setSharedPoints(std::move(storage.owner), out, kept);
        HsvConverter &hsv = HsvConverter::forThisThread();
        auto attributes = [&](int i, Rgb &colour, quint8 &blanked) {
            const quint8 status = m_rawPoints[i * RawPointSize + 1];
            blanked = (status & 0x40) ? 1 : 0;
            colour = trueColor ? hsv.convert(m_rawColors + i * RawColorSize) : indexedColors[status & 0x3F];
        };
        // Colour and blanking reach the beam one record late: every point but
        // the first takes them from the record before it.
        Rgb colour;
        quint8 blanked;
        attributes(0, colour, blanked);
        for (int i = 0; i < kept; ++i) {
            if (i > 0)
                attributes(i - 1, colour, blanked);
            const uchar *record = m_rawPoints + i * RawPointSize;
            // The file stores z negated; negating as a 16-bit number keeps
            // -32768 at -32768.
            const quint16 storedZ = qFromBigEndian<quint16>(record + 6);
            out[i] = FramePoint{qFromBigEndian<qint16>(record + 2),
                                qFromBigEndian<qint16>(record + 4),
                                qint16(quint16(0u - storedZ)),
                                blanked,
                                colour.red,
                                colour.green,
                                colour.blue};
        }
    }
    addFrame(frame);
}
