// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/ildawriter.h"

#include "formats/colourquantiser.h"
#include "formats/outputfile.h"
#include "model/frame.h"
#include "model/palettebank.h"

#include <QCoreApplication>
#include <QIODevice>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace IldaWriter {

namespace {

using ColourQuantiser::Rgb;

constexpr int HeaderSize = 32;
constexpr int PaletteFormat = 2;
constexpr quint8 StatusBlanked = 0x40;
constexpr quint8 StatusLast = 0x80;
constexpr qint64 ChunkSize = qint64(1) << 20;

QString tr(const char *text)
{
    return QCoreApplication::translate("IldaWriter", text);
}

bool trueColour(int format)
{
    return format == 4 || format == 5;
}

inline uchar *putBe16(uchar *p, quint16 value)
{
    p[0] = uchar(value >> 8);
    p[1] = uchar(value);
    return p + 2;
}

inline Rgb colourOf(const FramePoint &p)
{
    return ColourQuantiser::rgb(p.red, p.green, p.blue);
}

bool threeD(int format)
{
    return format == 0 || format == 4;
}

// A name or company field: at most 8 bytes of printable Latin-1, padded
// with zeros. Other characters become '?'.
void nameField(const QString &text, uchar *field, Losses &losses)
{
    std::memset(field, 0, 8);
    const QList<uint> characters = text.toUcs4();
    const int kept = int(std::min<qsizetype>(characters.size(), 8));
    bool replaced = false;
    for (int i = 0; i < kept; ++i) {
        const uint c = characters.at(i);
        const bool printable = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
        field[i] = printable ? uchar(c) : uchar('?');
        replaced = replaced || !printable;
    }
    if (characters.size() > 8)
        ++losses.namesCut;
    if (replaced)
        ++losses.namesReplaced;
}

// The name and company fields of a frame's section, counting what the
// section cannot hold of the frame besides its points (every section is
// written for projector 0).
void frameFields(const Frame &frame, uchar *name, uchar *company, Losses &losses)
{
    nameField(frame.name(), name, losses);
    nameField(frame.company(), company, losses);
    losses.emptyFrames += frame.pointCount() == 0;
    losses.pointsDropped += frame.droppedPoints();
    losses.projectorsZeroed += frame.projector() != 0;
}

// The colour of every point as a palette index.
struct IndexedColours
{
    bool paletteSection = false;
    std::vector<Rgb> entries;                // the palette section, when written
    std::unordered_map<Rgb, quint8> indexOf; // every colour used
};

IndexedColours planPalette(const QList<Frame> &frames, Losses &losses)
{
    // The colours in order of first appearance, with how often each is used.
    std::unordered_map<Rgb, int> slotOf;
    std::vector<ColourQuantiser::WeightedColour> used;
    auto count = [&](Rgb colour, qint64 times) {
        const auto [it, added] = slotOf.emplace(colour, int(used.size()));
        if (added)
            used.push_back({colour, 0});
        used[size_t(it->second)].weight += times;
    };
    for (const Frame &frame : frames) {
        const FramePoint *p = frame.constData();
        const int n = frame.pointCount();
        if (n == 0) {
            count(0, 1); // the blanked black point that stands for the frame
            continue;
        }
        Rgb last = colourOf(p[0]);
        qint64 run = 0;
        for (int i = 0; i < n; ++i) {
            const Rgb colour = colourOf(p[i]);
            if (colour != last) {
                count(last, run);
                last = colour;
                run = 0;
            }
            ++run;
        }
        count(last, run);
    }

    IndexedColours plan;
    std::unordered_map<Rgb, quint8> defaults;
    for (int i = 63; i >= 0; --i) {
        const quint8 *c = PaletteBank::defaultColours[i];
        defaults[ColourQuantiser::rgb(c[0], c[1], c[2])] = quint8(i); // the lowest index wins
    }
    bool allDefault = true;
    for (const auto &u : used) {
        const auto it = defaults.find(u.colour);
        if (it == defaults.end()) {
            allDefault = false;
            break;
        }
        plan.indexOf.emplace(u.colour, it->second);
    }
    if (allDefault)
        return plan;

    plan.indexOf.clear();
    plan.paletteSection = true;
    if (used.size() <= 256) {
        for (size_t i = 0; i < used.size(); ++i) {
            plan.entries.push_back(used[i].colour);
            plan.indexOf.emplace(used[i].colour, quint8(i));
        }
        // A palette section holds at least two colours.
        if (plan.entries.size() < 2)
            plan.entries.push_back(plan.entries.front());
        return plan;
    }

    losses.distinctColours = int(used.size());
    plan.entries = ColourQuantiser::medianCut(used, 256);
    const ColourQuantiser::NearestEntry nearest(plan.entries);
    for (const auto &u : used) {
        const int index = nearest.find(u.colour);
        plan.indexOf.emplace(u.colour, quint8(index));
        if (plan.entries[size_t(index)] != u.colour)
            losses.coloursApproximated += u.weight;
    }
    return plan;
}

// Collects the file in a buffer and hands it to the device a chunk at a time.
class Output
{
public:
    explicit Output(QIODevice &device)
        : m_device(device), m_buffer(new uchar[size_t(ChunkSize) + size_t(Frame::MaxPoints) * 10 + HeaderSize * 2])
    {
    }

    // Room for n more bytes (n at most a frame's records and a header).
    uchar *reserve() { return m_buffer.get() + m_used; }
    bool commit(qint64 n)
    {
        m_used += n;
        return m_used < ChunkSize || flush();
    }
    bool flush()
    {
        if (m_used == 0)
            return true;
        const qint64 written = m_device.write(reinterpret_cast<const char *>(m_buffer.get()), m_used);
        const bool ok = written == m_used;
        m_used = 0;
        return ok;
    }

private:
    QIODevice &m_device;
    std::unique_ptr<uchar[]> m_buffer;
    qint64 m_used = 0;
};

uchar *putHeader(uchar *p, int format, const uchar *name, const uchar *company, int records, int number, int total)
{
    std::memcpy(p, "ILDA", 4);
    p[4] = p[5] = p[6] = 0;
    p[7] = uchar(format);
    std::memcpy(p + 8, name, 8);
    std::memcpy(p + 16, company, 8);
    putBe16(p + 24, quint16(records));
    putBe16(p + 26, quint16(number));
    putBe16(p + 28, quint16(total));
    p[30] = 0; // projector
    p[31] = 0;
    return p + HeaderSize;
}

// The records of one frame; returns the end of what was written.
template <int Format>
uchar *putRecords(uchar *out, const FramePoint *p, int n, const IndexedColours &colours, Losses &losses)
{
    constexpr bool ThreeD = Format == 0 || Format == 4;
    constexpr bool TrueColour = Format == 4 || Format == 5;
    Rgb lastColour = 0xFFFFFFFF;
    quint8 lastIndex = 0;
    qint64 zDropped = 0;
    for (int i = 0; i < n; ++i) {
        const FramePoint &point = p[i];
        out = putBe16(out, quint16(point.x));
        out = putBe16(out, quint16(point.y));
        if (ThreeD)
            out = putBe16(out, quint16(point.z));
        else
            zDropped += point.z != 0;
        *out++ = (point.blanked ? StatusBlanked : 0) | (i == n - 1 ? StatusLast : 0);
        if (TrueColour) {
            *out++ = point.blue;
            *out++ = point.green;
            *out++ = point.red;
        } else {
            const Rgb colour = colourOf(point);
            if (colour != lastColour) {
                lastColour = colour;
                lastIndex = colours.indexOf.at(colour);
            }
            *out++ = lastIndex;
        }
    }
    losses.zDropped += zDropped;
    return out;
}

using RecordWriter = uchar *(*)(uchar *, const FramePoint *, int, const IndexedColours &, Losses &);

RecordWriter recordWriter(int format)
{
    switch (format) {
    case 0:
        return putRecords<0>;
    case 1:
        return putRecords<1>;
    case 4:
        return putRecords<4>;
    default:
        return putRecords<5>;
    }
}

QString writeFailed(QIODevice &device)
{
    return tr("Cannot write the file: %1").arg(device.errorString());
}

} // namespace

bool isFrameFormat(int format)
{
    return format == 0 || format == 1 || format == 4 || format == 5;
}

int defaultFormat(const QList<Frame> &frames)
{
    for (const Frame &frame : frames) {
        const FramePoint *p = frame.constData();
        for (int i = 0, n = frame.pointCount(); i < n; ++i) {
            if (p[i].z != 0)
                return 4;
        }
    }
    return 5;
}

namespace {

// What makes frames unwritable in a format, before anything is written.
QString refusal(const QList<Frame> &frames, int format)
{
    if (!isFrameFormat(format))
        return tr("ILDA files cannot be written in format %1: use 0, 1, 4 or 5.").arg(format);
    if (frames.size() > MaxFrames)
        return tr("An ILDA file holds at most %1 frames; this one has %2.").arg(MaxFrames).arg(frames.size());
    return QString();
}

} // namespace

Losses assess(const QList<Frame> &frames, int format)
{
    Losses losses;
    if (!trueColour(format))
        planPalette(frames, losses);
    for (const Frame &frame : frames) {
        uchar name[8];
        uchar company[8];
        frameFields(frame, name, company, losses);
        if (!threeD(format)) {
            const FramePoint *p = frame.constData();
            for (int i = 0, n = frame.pointCount(); i < n; ++i)
                losses.zDropped += p[i].z != 0;
        }
    }
    return losses;
}

QString write(const QList<Frame> &frames, int format, QIODevice &device, Losses *lossesOut)
{
    Losses losses;
    const QString refused = refusal(frames, format);
    if (!refused.isEmpty())
        return refused;

    IndexedColours colours;
    if (!trueColour(format))
        colours = planPalette(frames, losses);

    Output out(device);
    static const uchar noName[8] = {};
    if (colours.paletteSection) {
        const int n = int(colours.entries.size());
        uchar *p = putHeader(out.reserve(), PaletteFormat, noName, noName, n, 0, 0);
        for (Rgb colour : colours.entries) {
            *p++ = uchar(ColourQuantiser::red(colour));
            *p++ = uchar(ColourQuantiser::green(colour));
            *p++ = uchar(ColourQuantiser::blue(colour));
        }
        if (!out.commit(HeaderSize + 3 * n))
            return writeFailed(device);
    }

    const RecordWriter putRecordsOf = recordWriter(format);
    const int total = int(frames.size());
    static const FramePoint emptyFrameStandIn = FramePoint::defaultPoint();
    for (int f = 0; f < total; ++f) {
        const Frame &frame = frames.at(f);
        const FramePoint *points = frame.constData();
        int n = frame.pointCount();
        if (n == 0) {
            points = &emptyFrameStandIn;
            n = 1;
        }
        uchar name[8];
        uchar company[8];
        frameFields(frame, name, company, losses);
        uchar *start = out.reserve();
        uchar *p = putHeader(start, format, name, company, n, f, total);
        p = putRecordsOf(p, points, n, colours, losses);
        if (!out.commit(p - start))
            return writeFailed(device);
    }

    if (!out.commit(putHeader(out.reserve(), format, noName, noName, 0, 0, 0) - out.reserve()) || !out.flush())
        return writeFailed(device);
    if (lossesOut)
        *lossesOut = losses;
    return QString();
}

QString save(const QList<Frame> &frames, int format, const QString &fileName, Losses *losses,
             const std::function<bool()> &cancelled)
{
    const QString refused = refusal(frames, format);
    if (!refused.isEmpty())
        return refused;
    if (cancelled && cancelled())
        return Cancelled;
    OutputFile file(fileName);
    if (!file.open())
        return file.errorString();
    const QString error = write(frames, format, file.device(), losses);
    if (!error.isEmpty())
        return file.errorString();
    // Flushed to the disk first, which may take a while.
    if (!file.close())
        return file.errorString();
    if (cancelled && cancelled())
        return Cancelled; // the file removes its temporary
    if (!file.commit())
        return file.errorString();
    return QString();
}

QStringList describe(const Losses &losses, int format)
{
    QStringList lines;
    if (losses.zDropped)
        lines << tr("z dropped: %1 points have a z other than 0, which format %2 (2D) cannot hold")
                     .arg(losses.zDropped)
                     .arg(format);
    if (losses.namesCut)
        lines << tr("names cut: %1 names or company names were longer than 8 characters").arg(losses.namesCut);
    if (losses.namesReplaced)
        lines << tr("characters replaced: %1 names or company names had characters outside printable Latin-1, "
                    "written as ?")
                     .arg(losses.namesReplaced);
    if (losses.coloursApproximated)
        lines << tr("colours approximated: %1 points, whose %2 colours do not fit a palette of 256; each took the "
                    "nearest of 256 colours chosen by median cut")
                     .arg(losses.coloursApproximated)
                     .arg(losses.distinctColours);
    if (losses.emptyFrames)
        lines << tr("frames without points: %1, each written as one blanked black point at the origin")
                     .arg(losses.emptyFrames);
    if (losses.pointsDropped)
        lines << tr("points beyond 32,768 in a frame, dropped when read: %1").arg(losses.pointsDropped);
    if (losses.projectorsZeroed)
        lines << tr("projector numbers set to 0: %1 frames").arg(losses.projectorsZeroed);
    return lines;
}

} // namespace IldaWriter
