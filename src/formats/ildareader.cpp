// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Reader for the ILDA Image Data Transfer Format: sections of format 0 (3D,
// indexed colour), 1 (2D, indexed colour), 2 (palette), 4 (3D, true colour)
// and 5 (2D, true colour).
//
// The file is read in large blocks and walked in memory; every rule is that
// of reading it piece by piece: a signature search byte by byte from wherever
// the previous section ended, a 28-byte rest of header, then exact records.

#include "formats/blockinput.h"
#include "formats/sourcefile.h"
#include "model/framedocument.h"

#include <QCoreApplication>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int HeaderRestSize = 28; // a header's bytes after its "ILDA" signature

QString latin1Field(const uchar *p, int size)
{
    const void *zero = std::memchr(p, 0, size_t(size));
    const int length = zero ? int(static_cast<const uchar *>(zero) - p) : size;
    return QString::fromLatin1(reinterpret_cast<const char *>(p), length);
}

// The reader's messages share the context "QObject" with those of the other
// readers; a class of its own lets lupdate file them there too.
struct ReaderText
{
    Q_DECLARE_TR_FUNCTIONS(QObject)
};

struct FormatInfo
{
    int recordSize;
    bool threeD;
    bool trueColour;
};

// Record layouts of the coordinate formats 0, 1, 4 and 5.
bool coordinateFormat(quint32 code, FormatInfo *info)
{
    switch (code) {
    case 0:
        *info = {8, true, false};
        return true;
    case 1:
        *info = {6, false, false};
        return true;
    case 4:
        *info = {10, true, true};
        return true;
    case 5:
        *info = {8, false, true};
        return true;
    default:
        return false;
    }
}

// Decodes records of one coordinate format into points. The colour of an
// indexed record is looked up in the palette of the section's projector.
template <bool ThreeD, bool TrueColour>
void decodeRecords(const uchar *in, int count, FramePoint *out, const PaletteBank &palettes, int projector)
{
    constexpr int size = ThreeD ? (TrueColour ? 10 : 8) : (TrueColour ? 8 : 6);
    constexpr int statusAt = ThreeD ? 6 : 4;
    const int paletteBase = projector << 8;
    for (int i = 0; i < count; ++i, in += size, ++out) {
        out->x = qFromBigEndian<qint16>(in);
        out->y = qFromBigEndian<qint16>(in + 2);
        out->z = ThreeD ? qFromBigEndian<qint16>(in + 4) : qint16(0);
        out->blanked = (in[statusAt] & 0x40) ? 1 : 0;
        if (TrueColour) {
            out->blue = in[statusAt + 1];
            out->green = in[statusAt + 2];
            out->red = in[statusAt + 3];
        } else {
            const int at = paletteBase | in[statusAt + 1];
            out->red = palettes.red[at];
            out->green = palettes.green[at];
            out->blue = palettes.blue[at];
        }
    }
}

using Decoder = void (*)(const uchar *, int, FramePoint *, const PaletteBank &, int);

Decoder decoderFor(const FormatInfo &format)
{
    if (format.threeD)
        return format.trueColour ? decodeRecords<true, true> : decodeRecords<true, false>;
    return format.trueColour ? decodeRecords<false, true> : decodeRecords<false, false>;
}

// Consumes bytes up to and including the next "ILDA". The signature cannot
// overlap itself, so a count of matched bytes is the whole search state.
bool findSignature(BlockInput &input)
{
    static const uchar signature[4] = {'I', 'L', 'D', 'A'};
    int matched = 0;
    for (;;) {
        if (matched == 0) {
            // Fast path: jump to the next 'I' of what is buffered.
            const uchar *begin = input.buffered();
            const qint64 size = input.bufferedSize();
            const void *hit = size > 0 ? std::memchr(begin, 'I', size_t(size)) : nullptr;
            if (!hit) {
                input.skipBuffered(size);
                const int byte = input.nextByte();
                if (byte < 0)
                    return false;
                matched = byte == 'I' ? 1 : 0;
                continue;
            }
            input.skipBuffered(static_cast<const uchar *>(hit) - begin + 1);
            matched = 1;
            continue;
        }
        const int byte = input.nextByte();
        if (byte < 0)
            return false;
        if (byte == signature[matched]) {
            if (++matched == 4)
                return true;
        } else {
            matched = byte == 'I' ? 1 : 0;
        }
    }
}

QString incompleteSection(quint32 formatCode)
{
    switch (formatCode) {
    case 0:
        return ReaderText::tr("Invalid data section (Format 0)!");
    case 1:
        return ReaderText::tr("Invalid data section (Format 1)!");
    case 2:
        return ReaderText::tr("Invalid data section (Format 2)!");
    case 4:
        return ReaderText::tr("Invalid data section (Format 4)!");
    default:
        return ReaderText::tr("Invalid data section (Format 5)!");
    }
}

} // namespace

QString FrameDocument::readIlda(const QString &fileName, InfoRowSink &rows, const Progress &progress)
{
    resetPalettes();

    if (fileName.isEmpty())
        return ReaderText::tr("No file specified!");

    // The reader walks the file in large blocks of its own.
    SourceFile file(progress);
    if (!file.open(fileName, QIODevice::Unbuffered))
        return ReaderText::tr("Cannot open '%1'!").arg(fileName);
    return readIlda(file.device(), rows);
}

QString FrameDocument::readIlda(QIODevice &device, InfoRowSink &rows)
{
    resetPalettes();

    const QString rowTexts[6] = {
        ReaderText::tr("0 = 3D Coordinates with Indexed Color"),
        ReaderText::tr("1 = 2D Coordinates with Indexed Color"),
        ReaderText::tr("2 = Color Palette for Indexed Color Frames"),
        QString(),
        ReaderText::tr("4 = 3D Coordinates with True Color"),
        ReaderText::tr("5 = 2D Coordinates with True Color"),
    };

    // The controller readers' scratch space is free while an ILDA file is
    // read; walking the file through it needs no memory of its own.
    BlockInput input(device, m_rawPoints, sizeof m_rawPoints);
    bool sectionRead = false;

    for (;;) {
        if (!findSignature(input)) {
            if (!sectionRead)
                return ReaderText::tr("No ILDA header found!");
            if (!input.failed() && input.atEnd()) {
                qDebug("Missing end of file header!");
                return QString();
            }
            return ReaderText::tr("Error reading file!");
        }

        const uchar *header = input.take(HeaderRestSize);
        if (!header)
            return ReaderText::tr("Invalid ILDA header!");

        const quint32 formatCode = qFromBigEndian<quint32>(header);
        if (formatCode > 5 || formatCode == 3)
            return ReaderText::tr("Unknown format (%1)!").arg(formatCode);

        const QString name = latin1Field(header + 4, 8);
        const QString company = latin1Field(header + 12, 8);
        const int records = qFromBigEndian<quint16>(header + 20);
        const int frameNumber = qFromBigEndian<quint16>(header + 22);
        const int totalFrames = qFromBigEndian<quint16>(header + 24);
        const int projector = header[26];

        if (records == 0) {
            if (!input.atEnd())
                qDebug("Data follow after end of file header!");
            return QString();
        }

        if (formatCode == 2) {
            for (int j = 0; j < records; ++j) {
                const uchar *rgb = input.take(3);
                if (!rgb)
                    return incompleteSection(formatCode);
                if (j <= 255)
                    m_palettes.setEntry(projector, j, Rgb{rgb[0], rgb[1], rgb[2]});
            }
        } else {
            FormatInfo format{};
            coordinateFormat(formatCode, &format);
            const Decoder decode = decoderFor(format);
            const int size = format.recordSize;

            Frame frame(name, company, frameNumber, totalFrames);
            frame.setProjector(projector);
            const int kept = std::min(records, Frame::MaxPoints);
            frame.setDroppedPoints(records - kept);
            FramePoint *out = nullptr;
            if (kept > 0) {
                PointArena::Allocation storage = m_pointArena.allocate(kept);
                out = storage.points;
                frame.setSharedPoints(std::move(storage.owner), out, kept);
            }

            // Walk whole records in the buffer; refill between runs. Records
            // beyond the point limit are read and dropped.
            int done = 0;
            while (done < records) {
                int run = int(std::min<qint64>(input.bufferedSize() / size, records - done));
                const uchar *in;
                if (run > 0) {
                    in = input.buffered();
                    input.skipBuffered(qint64(run) * size);
                } else {
                    in = input.take(size);
                    if (!in)
                        return incompleteSection(formatCode);
                    run = 1;
                }
                const int keep = std::max(0, std::min(run, kept - done));
                if (keep > 0)
                    decode(in, keep, out + done, m_palettes, projector);
                done += run;
            }
            addFrame(frame);
        }

        rows.addRow(rowTexts[formatCode], name, company, quint16(records), QString::number(projector));
        sectionRead = true;
        if (loadStopsHere())
            return QString();
    }
}
