// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/ildachecker.h"

#include "formats/sourcefile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace IldaChecker {

namespace {

constexpr qint64 HeaderSize = 32;

QString tr(const char *text)
{
    return QCoreApplication::translate("IldaChecker", text);
}

// Big-endian: the bytes 0x01 0x2C give 256 + 44 = 300.
quint16 be16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

// Two upper-case hex digits behind a prefix, so 10 gives "0x0A".
QString hexByte(uchar byte)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
}

// Hex pairs without prefix, joined by spaces, e.g. "01 0A FF"; callers pass at most 4 bytes.
QString hexBytes(const uchar *p, int n)
{
    QStringList bytes;
    for (int i = 0; i < n; ++i)
        bytes << QStringLiteral("%1").arg(uint(p[i]), 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(' '));
}

// A window onto the device: the bytes from a given offset on, read in large
// blocks. Offsets asked for never go back.
class Window
{
public:
    explicit Window(QIODevice &device)
        : m_device(device), m_buffer(new uchar[BufferSize]) // not cleared: only bytes read are looked at
    {
    }

    // The bytes [offset, offset + n), or null when the device ends first;
    // *available is how many of them there are (at most n).
    const uchar *get(qint64 offset, qint64 n, qint64 *available)
    {
        // Drop what lies before offset, reading on where it is beyond.
        while (m_start + m_size < offset && fill(true)) { }
        // When offset lies at or past everything held, which happens only when it is exactly the
        // end or the device has ended, the window restarts empty there; otherwise the bytes before
        // offset are dropped by moving m_begin, with no copying.
        if (offset >= m_start + m_size) {
            m_start = offset;
            m_size = 0;
        } else if (offset > m_start) {
            m_size -= offset - m_start;
            m_begin += offset - m_start;
            m_start = offset;
        }
        // fill stops once the buffer is full, so asking for more than BufferSize bytes gives null.
        while (m_size < n && fill(false)) { }
        *available = std::min(m_size, n);
        // Null unless all n bytes are held; callers that can use fewer ask again with n set to
        // *available.
        return m_size >= n ? m_buffer.get() + m_begin : nullptr;
    }

    bool failed() const { return m_failed; }
    // The offset just after the last byte read so far.
    qint64 readEnd() const { return m_start + m_size; }
    QString errorString() const { return m_device.errorString(); }

private:
    // Reads one more block behind what is held; with discard, drops what is
    // held first. False at the end of the device or on a failure.
    bool fill(bool discard)
    {
        // Once the device has ended or failed it is not read again, so repeated requests past the
        // end cost no reads.
        if (m_finished)
            return false;
        if (discard) {
            m_start += m_size;
            m_size = 0;
        }
        if (m_begin > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_begin, size_t(m_size));
            m_begin = 0;
        }
        const qint64 room = BufferSize - m_size;
        // A full buffer gives false without setting m_finished: only the window is full, not the
        // device at its end.
        if (room == 0)
            return false;
        const qint64 got = m_device.read(reinterpret_cast<char *>(m_buffer.get()) + m_size, room);
        if (got <= 0) {
            m_finished = true;
            // A read of 0 is the end; a negative result marks a failure, which run reports instead
            // of the findings.
            m_failed = got < 0;
            return false;
        }
        m_size += got;
        return true;
    }

    // A section holds at most 65535 records of at most 10 bytes (655,350 bytes), and the searches
    // ask for 1 MiB, so every request fits.
    static constexpr qint64 BufferSize = qint64(4) << 20; // more than the largest section

    QIODevice &m_device;
    std::unique_ptr<uchar[]> m_buffer;
    qint64 m_begin = 0; // where the held bytes start in the buffer
    qint64 m_start = 0; // the file offset of the first held byte
    qint64 m_size = 0;  // how many bytes are held
    bool m_finished = false;
    bool m_failed = false;
};

// What run has learnt so far about one projector number; the checks on later sections depend on
// it.
struct Projector
{
    // Set once a palette section for this projector has been met; frames before it are judged
    // without it.
    bool palette = false;
    int frames = 0;
    // -1 so that the first frame is expected to be number 0.
    int lastNumber = -1;
    // A total can only be judged once all frames are counted, so each one is kept until
    // checkTotals.
    std::vector<std::pair<qint64, int>> totals; // offset and value of each frame's total
};

// Bytes per record; format 2 is a palette of 3-byte colours. 0 marks format 3 and every code above
// 5, which have no known layout.
int recordSize(int format)
{
    switch (format) {
    case 0:
        return 8;
    case 1:
        return 6;
    case 2:
        return 3;
    case 4:
        return 10;
    case 5:
        return 8;
    default:
        return 0;
    }
}

class Checker
{
    // The same context as the free functions' messages, for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(IldaChecker)

public:
    Checker(QIODevice &device, Report &report) : m_window(device), m_report(report) { }

    void run();

private:
    void error(qint64 offset, const QString &text) { m_report.findings.append({offset, Kind::Error, text}); }
    void warning(qint64 offset, const QString &text) { m_report.findings.append({offset, Kind::Warning, text}); }

    // The offset of the next "ILDA" at or after from, or -1 when the file
    // ends (or fails) first.
    qint64 findSignature(qint64 from);
    // How many bytes there are from offset to the end.
    qint64 bytesFrom(qint64 offset);
    void checkText(qint64 offset, const uchar *field, const QString &what);
    void checkRecords(qint64 offset, const uchar *records, int complete, int total, int format, int projector);
    void checkTotals();
    // Follows the numbering of a frame section (projector's sequence and total).
    void countFrame(qint64 offset, int number, int total, int projector);

    Window m_window;
    Report &m_report;
    // Indexed by the header's projector byte, so every value 0 to 255 has a slot.
    std::array<Projector, 256> m_projectors;
};

qint64 Checker::findSignature(qint64 from)
{
    // Searches 1 MiB at a time; near the end the shorter rest is fetched again with the length
    // there is.
    const qint64 block = qint64(1) << 20;
    for (;;) {
        qint64 available = 0;
        const uchar *p = m_window.get(from, block, &available);
        if (!p)
            p = m_window.get(from, available, &available);
        if (available < 4)
            return -1;
        // memchr covers only the starts that still have four bytes behind them; after a false 'I'
        // the scan goes on from the byte after it.
        for (qint64 i = 0; i + 4 <= available; ++i) {
            const void *hit = std::memchr(p + i, 'I', size_t(available - 3 - i));
            if (!hit)
                break;
            i = static_cast<const uchar *>(hit) - p;
            if (std::memcmp(p + i, "ILDA", 4) == 0)
                return from + i;
        }
        // A short block means the device has ended and every possible start has been tried.
        if (available < block)
            return -1;
        // The last three bytes are searched again: after a full block of 1,048,576 bytes the next
        // pass starts at from + 1,048,573, so a signature that straddles the block end is still
        // found.
        from += available - 3;
    }
}

// Counts by reading on to the end in 1 MiB blocks, which consumes the device; the first short
// block marks the end.
qint64 Checker::bytesFrom(qint64 offset)
{
    const qint64 block = qint64(1) << 20;
    qint64 count = 0;
    for (;;) {
        qint64 available = 0;
        m_window.get(offset, block, &available);
        count += available;
        offset += available;
        if (available < block)
            return count;
    }
}

// Only the first offending byte of a field is reported, and a zero byte ends the field early.
void Checker::checkText(qint64 offset, const uchar *field, const QString &what)
{
    for (int i = 0; i < 8 && field[i] != 0; ++i) {
        const uchar c = field[i];
        // Control bytes such as a tab (0x09), and 0x7F to 0x9F, are not printable Latin-1.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            warning(offset + i, tr("%1 has a byte outside printable Latin-1 (%2)").arg(what, hexByte(c)));
            return;
        }
    }
}

// complete is how many whole records the file holds, fewer than total when the section is cut
// short; each kind of problem is counted and reported once, at its first point.
void Checker::checkRecords(qint64 offset, const uchar *records, int complete, int total, int format, int projector)
{
    const int size = recordSize(format);
    // The status byte follows x, y and, in the 3D formats 0 and 4, z; in the indexed formats 0 and
    // 1 the colour index is the byte after it.
    const int statusAt = (format == 0 || format == 4) ? 6 : 4;
    const bool indexed = format == 0 || format == 1;
    // The flag as it stands at this section: a palette section later in the file does not count
    // for this frame.
    const bool palette = m_projectors[size_t(projector)].palette;

    int early = 0, firstEarly = -1;
    int lowBits = 0, firstLowBits = -1;
    int highIndex = 0, firstHighIndex = -1;
    const uchar *p = records + statusAt;
    for (int i = 0; i < complete; ++i, p += size) {
        const uchar status = p[0];
        // Compared with total, not complete: in a cut section no checked point is the frame's
        // last, so every set bit there counts as early.
        if ((status & 0x80) && i != total - 1 && early++ == 0)
            firstEarly = i;
        if ((status & 0x3F) && lowBits++ == 0)
            firstLowBits = i;
        if (indexed && !palette && p[1] > 63 && highIndex++ == 0)
            firstHighIndex = i;
    }
    auto statusOffset = [&](int i) { return offset + qint64(i) * size + statusAt; };
    // Adds the number of points when more than one shares the problem, e.g. ", on 12 points of
    // this frame".
    auto more = [](int count, const QString &text) {
        return count > 1 ? text + tr(", on %1 points of this frame").arg(count) : text;
    };
    if (early)
        warning(statusOffset(firstEarly),
                more(early,
                     tr("last-point bit (status bit 7) set on point %1 of %2, before the frame's last point")
                         .arg(firstEarly + 1)
                         .arg(total)));
    if (lowBits) {
        const uchar status = records[qint64(firstLowBits) * size + statusAt];
        warning(statusOffset(firstLowBits),
                more(lowBits, tr("status bits 0 to 5 are not zero (status %1)").arg(hexByte(status))));
    }
    if (highIndex) {
        const uchar index = records[qint64(firstHighIndex) * size + statusAt + 1];
        warning(statusOffset(firstHighIndex) + 1,
                more(highIndex,
                     tr("colour index %1 is above 63 with no palette section for projector %2: default "
                        "palettes of readers differ above 63")
                         .arg(index)
                         .arg(projector)));
    }
    // Checked only when the whole section is there, since a cut frame has no last point to look
    // at.
    if (complete == total && total > 0 && !(records[qint64(total - 1) * size + statusAt] & 0x80))
        warning(statusOffset(total - 1), tr("last-point bit (status bit 7) missing on the frame's last point"));
}

// Example: a projector with 3 frames whose totals say 2, 3 and 2 gives one warning at the first
// frame's total field, 2 against 3 frames, with "(2 frames with a wrong total)".
void Checker::checkTotals()
{
    for (size_t projector = 0; projector < m_projectors.size(); ++projector) {
        const Projector &state = m_projectors[projector];
        int wrong = 0;
        std::pair<qint64, int> first{0, 0};
        for (const auto &total : state.totals) {
            if (total.second != state.frames && wrong++ == 0)
                first = total;
        }
        if (!wrong)
            continue;
        QString text = tr("total frames %1 does not match the %2 frames of projector %3")
                           .arg(first.second)
                           .arg(state.frames)
                           .arg(projector);
        if (wrong > 1)
            text += tr(" (%1 frames with a wrong total)").arg(wrong);
        warning(first.first, text);
    }
}

// offset is the header's; the frame number field is 26 bytes into it, the total 28.
void Checker::countFrame(qint64 offset, int number, int total, int projector)
{
    Projector &state = m_projectors[size_t(projector)];
    // lastNumber takes the number found, not the one expected, so one gap gives one warning:
    // numbers 0, 1, 5, 6 warn only at 5, expecting 2.
    if (number != state.lastNumber + 1)
        warning(offset + 26,
                tr("frame number %1 out of sequence: %2 expected after the previous frame of "
                   "projector %3")
                    .arg(number)
                    .arg(state.lastNumber + 1)
                    .arg(projector));
    state.lastNumber = number;
    ++state.frames;
    state.totals.emplace_back(offset + 28, total);
}

// Each pass reads the header at pos and moves pos past its section or on to the next signature;
// after the loop pos is where the walk stopped, where a missing end section is reported.
void Checker::run()
{
    qint64 pos = 0;
    bool endSection = false;
    for (;;) {
        qint64 available = 0;
        const uchar *h = m_window.get(pos, HeaderSize, &available);
        // A read failure ends the walk at once; the failure message set below then stands for the
        // whole file.
        if (m_window.failed())
            break;
        if (available == 0) {
            if (pos == 0) {
                error(0, tr("no \"ILDA\" signature where a section header must begin: the file is empty"));
                // Only an empty file sets endSection here; data that end exactly at a header
                // boundary elsewhere still get the missing end section error.
                endSection = true; // nothing more to say about a file without bytes
            }
            break;
        }
        // Fewer than 32 bytes remain: they are fetched as they are, and if they begin like a
        // signature (all of them, when fewer than 4) the header counts as cut short.
        if (!h) {
            h = m_window.get(pos, available, &available);
            if (std::memcmp(h, "ILDA", size_t(std::min<qint64>(available, 4))) == 0)
                error(pos, tr("section header cut short: the file ends after %1 of its 32 bytes").arg(available));
            else
                error(pos,
                      tr("no \"ILDA\" signature where a section header must begin (found %1)")
                          .arg(hexBytes(h, int(std::min<qint64>(available, 4)))));
            // pos moves to the file's end, where the missing end section is then reported.
            pos += available;
            break;
        }
        if (std::memcmp(h, "ILDA", 4) != 0) {
            error(pos, tr("no \"ILDA\" signature where a section header must begin (found %1)").arg(hexBytes(h, 4)));
            // The fields are read before findSignature, which moves the window on and can leave h
            // pointing at other bytes.
            const int format = h[7];
            const int records = be16(h + 24);
            const int number = be16(h + 26);
            const int total = be16(h + 28);
            const int projector = h[30];
            const qint64 next = findSignature(pos + 1);
            // A header whose signature alone is damaged still tells where its
            // section ends. When the next signature lies exactly there, the
            // section is counted as what it is: the frames after it are then
            // not taken for out of sequence, nor the totals for wrong.
            const int size = recordSize(format);
            // Example: format 1 with 10 records claims 32 + 60 bytes, so the section counts only
            // when the next signature is at pos + 92.
            if (next >= 0 && size > 0 && records > 0 && next == pos + HeaderSize + qint64(records) * size) {
                if (format == 2)
                    m_projectors[size_t(projector)].palette = true;
                else
                    countFrame(pos, number, total, projector);
            }
            if (next < 0) {
                // With no signature left, the walk ends where reading stopped.
                pos = m_window.readEnd();
                break;
            }
            pos = next;
            continue;
        }

        if (h[4] || h[5] || h[6])
            warning(pos + 4,
                    tr("reserved bytes 4 to 6 of the header are not zero (%1): readers must not test them, "
                       "but this program's own reader reads the format code as 32 bits over bytes 4 to 7 "
                       "and will refuse the file")
                        .arg(hexBytes(h + 4, 3)));
        if (h[31])
            warning(
                pos + 31,
                tr("reserved byte 31 of the header is not zero (%1): readers must not test it").arg(hexByte(h[31])));
        checkText(pos + 8, h + 8, tr("name"));
        checkText(pos + 16, h + 16, tr("company name"));

        const int format = h[7];
        const int size = recordSize(format);
        if (size == 0) {
            error(pos + 7, tr("unknown format code %1: its records cannot be read or skipped").arg(format));
            // The search starts behind this signature: "ILDA" cannot overlap itself, so no header
            // begins before pos + 4.
            const qint64 next = findSignature(pos + 4);
            if (next < 0) {
                pos = m_window.readEnd();
                break;
            }
            pos = next;
            continue;
        }
        const int records = be16(h + 24);
        const int number = be16(h + 26);
        const int total = be16(h + 28);
        const int projector = h[30];

        // A header with 0 records ends the file whatever its known format code; what follows is
        // counted and reported, not walked.
        if (records == 0) {
            endSection = true;
            const qint64 after = bytesFrom(pos + HeaderSize);
            if (after > 0)
                error(pos + HeaderSize,
                      tr("%1 bytes after the end-of-file section: readers stop at that section").arg(after));
            break;
        }

        // Palettes are not frames: they take no part in the numbering or the totals.
        if (format == 2) {
            if (records < 2 || records > 256)
                error(pos + 24, tr("palette section with %1 colours: a palette holds 2 to 256").arg(records));
            if (total != 0)
                warning(pos + 28, tr("total frames %1 in a palette section: palettes have 0 there").arg(total));
        } else {
            // A frame is counted before its records are read, so a cut-short last frame still
            // enters the numbering and the totals.
            countFrame(pos, number, total, projector);
        }

        const qint64 length = qint64(records) * size;
        const uchar *body = m_window.get(pos + HeaderSize, length, &available);
        if (m_window.failed())
            break;
        if (format != 2) {
            // For a cut-short frame the whole records that are there are checked: format 1 (6
            // bytes) with 20 bytes left gives 3.
            const uchar *complete = body ? body : m_window.get(pos + HeaderSize, available, &available);
            checkRecords(pos + HeaderSize, complete, int(available / size), records, format, projector);
        } else {
            // Set for a cut-short palette section too.
            m_projectors[size_t(projector)].palette = true;
        }
        // Behind a cut section there is no next header to find, so the walk stops at the file's
        // end.
        if (!body) {
            error(pos,
                  tr("section cut short: its %1 records need %2 bytes after the header, the file ends after %3")
                      .arg(records)
                      .arg(length)
                      .arg(available));
            pos += HeaderSize + available;
            break;
        }
        pos += HeaderSize + length;
    }

    if (m_window.failed()) {
        m_report.failure = tr("Error reading file: %1").arg(m_window.errorString());
        return;
    }
    // endSection is set only by an end-of-file header or an empty file.
    if (!endSection)
        error(pos, tr("no end-of-file section (a header with 0 records) at the end of the file"));
    // Runs last, as only now are the frame counts final; a read failure returns before it.
    checkTotals();
}

} // namespace

Report check(QIODevice &device)
{
    Report report;
    Checker(device, report).run();
    // Findings such as the totals are made last but point back into the file; the stable sort
    // orders by offset and keeps findings at the same offset in the order they were made.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding &a, const Finding &b) { return a.offset < b.offset; });
    for (const Finding &finding : report.findings)
        ++(finding.kind == Kind::Error ? report.errors : report.warnings);
    return report;
}

Report checkFile(const QString &fileName)
{
    // As the readers open it: a pipe without writer or a device fails at
    // once instead of blocking or never ending.
    QFile file;
    QString reason;
    // An empty name fails without an attempt to open, so reason stays empty.
    if (fileName.isEmpty() || !openRegularFile(file, fileName, QIODevice::Unbuffered, &reason)) {
        Report report;
        report.failure = tr("Cannot open '%1': %2").arg(fileName, reason);
        return report;
    }
    return check(file);
}

QString kindText(Kind kind)
{
    return kind == Kind::Error ? tr("error") : tr("warning");
}

QString summary(const Report &report)
{
    return tr("%1 errors, %2 warnings").arg(report.errors).arg(report.warnings);
}

} // namespace IldaChecker
