// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/ildachecker.h"
#include "formats/ildawriter.h"
#include "model/frame.h"
#include "support/ildawriter.h"
#include "support/programrun.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QTest>

using namespace Ilda;

namespace {

// Builds header fields for frame number of total on a projector; fields not set here keep the
// defaults of HeaderFields.
HeaderFields frameFields(quint16 number, quint16 total, quint8 projector = 0)
{
    HeaderFields fields;
    fields.frameNumber = number;
    fields.totalFrames = total;
    fields.projector = projector;
    return fields;
}

// One format-0 frame of two points (0 of 1), 48 bytes.
QByteArray goodFrame(quint8 lastStatus = 0x80, quint8 index = 2)
{
    // Layout: a 32-byte header, then two 8-byte format-0 records, so the last point's status byte
    // sits at 32 + 8 + 6 = 46 and its colour index at 47; the rows below rely on these offsets.
    return header(0, 2, frameFields(0, 1)) + point3(0, 0, 0, 0, 1) + point3(1, 1, 1, lastStatus, index);
}

// Renders each finding as offset, kind and text separated by tabs, the same shape the --check rows
// expect on standard output, so rows can be compared as plain string lists.
QStringList lines(const IldaChecker::Report &report)
{
    QStringList result;
    for (const IldaChecker::Finding &f : report.findings)
        result << QStringLiteral("%1\t%2\t%3").arg(f.offset).arg(IldaChecker::kindText(f.kind), f.text);
    return result;
}

// The checker reads from a device, so the bytes are wrapped in a read-only QBuffer.
IldaChecker::Report checkBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return IldaChecker::check(buffer);
}

} // namespace

class TestIldaChecker : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void writtenFileHasNoFindings();
    void everyCutIsAnError();
    void largeFileAcrossBlocks();
    void commandLine_data();
    void commandLine();

private:
    // Holds the files commandLine_data writes, whose paths commandLine passes to the program.
    TestFiles files;
};

void TestIldaChecker::findings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // Filled with the three reserved bytes in hex per row; header bytes 4 to 7 hold the format
    // field, whose last byte is the code itself.
    const QString reserved = QStringLiteral(
        "reserved bytes 4 to 6 of the header are not zero (%1): readers must not test them, but this program's own "
        "reader reads the format code as 32 bits over bytes 4 to 7 and will refuse the file");

    QTest::newRow("clean") << goodFrame() + eofHeader() << QStringList();
    QTest::newRow("empty file") << QByteArray()
                                << QStringList{"0\terror\tno \"ILDA\" signature where a section header must begin: "
                                               "the file is empty"};

    // Errors
    QTest::newRow("no signature at the start")
        << "XXXX" + goodFrame() + eofHeader()
        << QStringList{"0\terror\tno \"ILDA\" signature where a section header must begin (found 58 58 58 58)"};
    // The junk starts at 48, the end of goodFrame, and its bytes print as 6A 75 6E 6B; the single
    // finding shows the checker still reaching the end-of-file header after it.
    QTest::newRow("bytes between sections")
        << goodFrame() + "junk" + eofHeader()
        << QStringList{"48\terror\tno \"ILDA\" signature where a section header must begin (found 6A 75 6E 6B)"};
    // Headers whose signature alone is damaged: their sections still count.
    QByteArray threeFrames;
    // Each frame is 32 + 8 = 40 bytes, so headers start at 0, 40 and 80 and the end-of-file header
    // at 120.
    for (quint16 i = 0; i < 3; ++i)
        threeFrames += header(0, 1, frameFields(i, 3)) + point3(0, 0, 0, 0x80, 1);
    threeFrames += eofHeader();
    QByteArray damagedFirst = threeFrames;
    damagedFirst[0] = 'X';
    // No numbering warning follows, which frame 1 would draw if frame 0 were not counted before
    // it.
    QTest::newRow("damaged signature at the start")
        << damagedFirst
        << QStringList{"0\terror\tno \"ILDA\" signature where a section header must begin (found 58 4C 44 41)"};
    QByteArray damagedSecond = threeFrames;
    // Offset 43 is the last signature byte of the second header at 40, turning A into a (0x61).
    damagedSecond[40 + 3] = 'a';
    QTest::newRow("damaged signature of a later frame")
        << damagedSecond
        << QStringList{"40\terror\tno \"ILDA\" signature where a section header must begin (found 49 4C 44 61)"};
    QByteArray damagedPalette = header(2, 2) + colour(1, 2, 3) + colour(4, 5, 6) + header(0, 1, frameFields(0, 1))
        + point3(0, 0, 0, 0x80, 99) + eofHeader();
    damagedPalette[0] = 'X';
    // The frame's index 99 draws no above-63 warning, so the damaged palette still serves
    // projector 0.
    QTest::newRow("damaged signature of a palette")
        << damagedPalette
        << QStringList{"0\terror\tno \"ILDA\" signature where a section header must begin (found 58 4C 44 41)"};
    // Format code 3 is reported at byte 7, the code's own byte; neither the three junk bytes nor
    // the frame after them add a finding.
    QTest::newRow("unknown format code 3") << header(3, 1) + "abc" + goodFrame()
            + eofHeader() << QStringList{"7\terror\tunknown format code 3: its records cannot be read or skipped"};
    // The end header at 48 has an unknown code, reported at 48 + 7 = 55, so it does not count as
    // the end-of-file section, whose absence is reported at 80, the file's size.
    QTest::newRow("unknown format code in the end section")
        << goodFrame() + eofHeader(6)
        << QStringList{"55\terror\tunknown format code 6: its records cannot be read or skipped",
                       "80\terror\tno end-of-file section (a header with 0 records) at the end of the file"};
    // Three format-0 records need 3 × 8 = 24 bytes but only 16 follow; the missing end section is
    // reported at the end of the file, 48.
    QTest::newRow("section cut short")
        << header(0, 3, frameFields(0, 1)) + point3(0, 0, 0, 0, 0) + point3(1, 1, 1, 0, 0)
        << QStringList{"0\terror\tsection cut short: its 3 records need 24 bytes after the header, the file ends "
                       "after 16",
                       "48\terror\tno end-of-file section (a header with 0 records) at the end of the file"};
    // Six header bytes at 48 end the file, so the missing end section is reported at 54.
    QTest::newRow("header cut short")
        << goodFrame() + QByteArray("ILDA\0\0", 6)
        << QStringList{"48\terror\tsection header cut short: the file ends after 6 of its 32 bytes",
                       "54\terror\tno end-of-file section (a header with 0 records) at the end of the file"};
    // Offset 24 is the record count in the header; colour records are 3 bytes each.
    QTest::newRow("palette of 1 colour") << header(2, 1) + colour(1, 2, 3) + goodFrame()
            + eofHeader() << QStringList{"24\terror\tpalette section with 1 colours: a palette holds 2 to 256"};
    QByteArray colours257;
    for (int i = 0; i < 257; ++i)
        colours257 += colour(quint8(i), 0, 0);
    QTest::newRow("palette of 257 colours") << header(2, 257) + colours257 + goodFrame()
            + eofHeader() << QStringList{"24\terror\tpalette section with 257 colours: a palette holds 2 to 256"};
    QTest::newRow("no end-of-file section")
        << goodFrame()
        << QStringList{"48\terror\tno end-of-file section (a header with 0 records) at the end of the file"};
    // The end header ends at 80, where the 3 extra bytes begin.
    QTest::newRow("bytes after the end-of-file section") << goodFrame() + eofHeader()
            + "xyz" << QStringList{"80\terror\t3 bytes after the end-of-file section: readers stop at that section"};

    // Warnings
    QTest::newRow("reserved bytes before the format")
        << header(0x00010000, 2, frameFields(0, 1)) + point3(0, 0, 0, 0, 1) + point3(1, 1, 1, 0x80, 2) + eofHeader()
        << QStringList{"4\twarning\t" + reserved.arg(QStringLiteral("00 01 00"))};
    // The end header starts at 48, so its reserved bytes are reported at 48 + 4 = 52.
    QTest::newRow("reserved bytes of the end-of-file section") << goodFrame()
            + eofHeader(0xFF000000) << QStringList{"52\twarning\t" + reserved.arg(QStringLiteral("FF 00 00"))};
    HeaderFields lastReserved = frameFields(0, 1);
    lastReserved.reserved = 7;
    QTest::newRow("reserved last byte")
        << header(0, 2, lastReserved) + point3(0, 0, 0, 0, 1) + point3(1, 1, 1, 0x80, 2) + eofHeader()
        << QStringList{"31\twarning\treserved byte 31 of the header is not zero (0x07): readers must not test it"};
    // The frame number sits at header byte 26; the second header at 40 puts it at 66.
    QTest::newRow("frame number out of sequence")
        << header(0, 1, frameFields(0, 2)) + point3(0, 0, 0, 0x80, 1) + header(0, 1, frameFields(2, 2))
            + point3(0, 0, 0, 0x80, 1) + eofHeader()
        << QStringList{"66\twarning\tframe number 2 out of sequence: 1 expected after the previous frame of "
                       "projector 0"};
    // Only the first frame is flagged: 2 follows 1, so numbering is checked against the previous
    // frame.
    QTest::newRow("numbered from 1")
        << header(0, 1, frameFields(1, 2)) + point3(0, 0, 0, 0x80, 1) + header(0, 1, frameFields(2, 2))
            + point3(0, 0, 0, 0x80, 1) + eofHeader()
        << QStringList{"26\twarning\tframe number 1 out of sequence: 0 expected after the previous frame of "
                       "projector 0"};
    // Totals sit at byte 28; a total wrong on several frames is reported once, at the first, with
    // their count.
    QTest::newRow("total frames wrong")
        << header(0, 1, frameFields(0, 3)) + point3(0, 0, 0, 0x80, 1) + header(0, 1, frameFields(1, 3))
            + point3(0, 0, 0, 0x80, 1) + eofHeader()
        << QStringList{"28\twarning\ttotal frames 3 does not match the 2 frames of projector 0 (2 frames with a "
                       "wrong total)"};
    // With one wrong total the note in brackets is left out; the second header's total lies at 40
    // + 28 = 68.
    QTest::newRow("one total wrong") << header(0, 1, frameFields(0, 2)) + point3(0, 0, 0, 0x80, 1)
            + header(0, 1, frameFields(1, 0)) + point3(0, 0, 0, 0x80, 1)
            + eofHeader() << QStringList{"68\twarning\ttotal frames 0 does not match the 2 frames of projector 0"};
    // Both frames are 0 of 1, on projectors 0 and 3; no finding, as numbering and totals are kept
    // per projector.
    QTest::newRow("projectors counted apart") << header(0, 1, frameFields(0, 1, 0)) + point3(0, 0, 0, 0x80, 1)
            + header(0, 1, frameFields(0, 1, 3)) + point3(0, 0, 0, 0x80, 1)
            + eofHeader() << QStringList();
    HeaderFields paletteTotal;
    paletteTotal.totalFrames = 1;
    // paletteTotal sets only the total field, at byte 28 of the palette header.
    QTest::newRow("palette with a total")
        << header(2, 2, paletteTotal) + colour(1, 2, 3) + colour(4, 5, 6) + goodFrame() + eofHeader()
        << QStringList{"28\twarning\ttotal frames 1 in a palette section: palettes have 0 there"};
    QTest::newRow("last-point bit missing")
        << goodFrame(0x00) + eofHeader()
        << QStringList{"46\twarning\tlast-point bit (status bit 7) missing on the frame's last point"};
    // Points 0 (0x80) and 1 (0xC0) carry bit 7 before the last point; the warning sits at the
    // first, 32 + 6 = 38, with a 1-based position and the count of such points. Bit 6 of 0xC0 is
    // outside bits 0 to 5, so no status warning follows.
    QTest::newRow("last-point bit early")
        << header(0, 3, frameFields(0, 1)) + point3(0, 0, 0, 0x80, 1) + point3(0, 0, 0, 0xC0, 1)
            + point3(0, 0, 0, 0x80, 1) + eofHeader()
        << QStringList{"38\twarning\tlast-point bit (status bit 7) set on point 1 of 3, before the frame's last "
                       "point, on 2 points of this frame"};
    // 0x81 keeps the last-point bit and sets bit 0, so only the status-bit warning appears at 46.
    QTest::newRow("status bits 0 to 5") << goodFrame(0x81) + eofHeader()
                                        << QStringList{"46\twarning\tstatus bits 0 to 5 are not zero (status 0x81)"};
    // Format 5 records are 2D: x and y take 4 bytes, so the first status byte is at 32 + 4 = 36.
    QTest::newRow("status bits in a 2D true-colour frame") << header(5, 2, frameFields(0, 1))
            + truePoint2(0, 0, 0x20, 1, 2, 3) + truePoint2(0, 0, 0x80, 1, 2, 3)
            + eofHeader(5) << QStringList{"36\twarning\tstatus bits 0 to 5 are not zero (status 0x20)"};
    // Index byte 47 holds 64, one above the range readers agree on.
    QTest::newRow("index above 63 without palette")
        << goodFrame(0x80, 64) + eofHeader()
        << QStringList{"47\twarning\tcolour index 64 is above 63 with no palette section for projector 0: default "
                       "palettes of readers differ above 63"};
    QTest::newRow("index above 63 after a palette")
        << header(2, 2) + colour(1, 1, 1) + colour(2, 2, 2) + goodFrame(0x80, 200) + eofHeader() << QStringList();
    HeaderFields projector1;
    projector1.projector = 1;
    // A palette of 32 + 6 = 38 bytes precedes the frame, so its index byte is at 38 + 47 = 85;
    // that palette counts only for projector 1.
    QTest::newRow("index above 63 after another projector's palette")
        << header(2, 2, projector1) + colour(1, 1, 1) + colour(2, 2, 2) + goodFrame(0x80, 200) + eofHeader()
        << QStringList{"85\twarning\tcolour index 200 is above 63 with no palette section for projector 0: "
                       "default palettes of readers differ above 63"};
    // The 0x01 is the second byte of the name field at 8, so it is reported at 9; the company
    // field starts at 16.
    HeaderFields names = frameFields(0, 1);
    names.name = "a\x01";
    names.company = "\x7f";
    QTest::newRow("names not printable")
        << header(0, 2, names) + point3(0, 0, 0, 0, 1) + point3(1, 1, 1, 0x80, 2) + eofHeader()
        << QStringList{"9\twarning\tname has a byte outside printable Latin-1 (0x01)",
                       "16\twarning\tcompany name has a byte outside printable Latin-1 (0x7F)"};
    HeaderFields fine = frameFields(0, 1);
    // 0xE9 and 0xA0 count as printable Latin-1, so only control bytes such as 0x01 and 0x7F are
    // flagged.
    fine.name = QByteArray("caf\xe9 \xa0z", 7);
    fine.company = QByteArray("ab\0\x01\x02", 5); // bytes after a zero are not part of the name
    QTest::newRow("names printable Latin-1")
        << header(0, 2, fine) + point3(0, 0, 0, 0, 1) + point3(1, 1, 1, 0x80, 2) + eofHeader() << QStringList();

    // Several findings in one file, in the order of their offsets.
    QTest::newRow("several")
        << "XX" + header(0x00000100, 2, frameFields(0, 1)) + point3(0, 0, 0, 0x01, 99) + point3(1, 1, 1, 0, 2)
            + eofHeader() + "Z"
        << QStringList{"0\terror\tno \"ILDA\" signature where a section header must begin (found 58 58 49 4C)",
                       "6\twarning\t" + reserved.arg(QStringLiteral("00 00 01")),
                       "40\twarning\tstatus bits 0 to 5 are not zero (status 0x01)",
                       "41\twarning\tcolour index 99 is above 63 with no palette section for projector 0: default "
                       "palettes of readers differ above 63",
                       "48\twarning\tlast-point bit (status bit 7) missing on the frame's last point",
                       "82\terror\t1 bytes after the end-of-file section: readers stop at that section"};
}

void TestIldaChecker::findings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    // failure stays empty for every row, even the empty file, whose problem is a finding.
    const IldaChecker::Report report = checkBytes(bytes);
    QCOMPARE(report.failure, QString());
    QCOMPARE(lines(report), expected);
    // The report's own counters must agree with the kinds in the expected lines.
    int errors = 0;
    for (const QString &line : expected)
        errors += line.contains(QLatin1String("\terror\t"));
    QCOMPARE(report.errors, errors);
    QCOMPARE(report.warnings, int(expected.size()) - errors);
}

void TestIldaChecker::writtenFileHasNoFindings()
{
    Frame a(QStringLiteral("first"), QStringLiteral("me"), 0, 1);
    for (int i = 0; i < 100; ++i)
        a.addPoint(FramePoint{qint16(i), qint16(-i), qint16(i * 3), quint8(i % 3 == 0), quint8(i), 0, quint8(255 - i)});
    // A 100-point frame twice around an empty Frame, written in formats 0, 1, 4 and 5, must check
    // clean, so writer and checker agree on every rule above.
    const QList<Frame> frames{a, Frame(), a};
    for (int format : {0, 1, 4, 5}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // An empty string from write means success.
        QCOMPARE(IldaWriter::write(frames, format, buffer), QString());
        const IldaChecker::Report report = checkBytes(buffer.data());
        QCOMPARE(lines(report), QStringList());
        // summary gives the closing line that --check also prints.
        QCOMPARE(IldaChecker::summary(report), QStringLiteral("0 errors, 0 warnings"));
    }
}

// A file cut anywhere has lost its end-of-file section: an error, never a crash.
void TestIldaChecker::everyCutIsAnError()
{
    // Palette 38 bytes, format-0 frame 48, format-4 frame 32 + 10 and end header 32 make 160
    // bytes, so the loop cuts at every length from 0, the empty file, to 159.
    const QByteArray whole = header(2, 2) + colour(1, 2, 3) + colour(4, 5, 6) + goodFrame()
        + header(4, 1, frameFields(0, 1)) + truePoint3(1, 2, 3, 0x80, 4, 5, 6) + eofHeader(4);
    // The whole file must be clean, or the loop would pass without testing the cuts.
    QCOMPARE(checkBytes(whole).errors, 0);
    for (int n = 0; n < whole.size(); ++n)
        QVERIFY2(checkBytes(whole.left(n)).errors > 0, qPrintable(QString::number(n)));
}

// Sections and junk larger than the blocks the checker reads.
void TestIldaChecker::largeFileAcrossBlocks()
{
    QByteArray bytes;
    QByteArray records;
    // 65535 is the largest count a 16-bit field holds; each format-4 record is 10 bytes, so a
    // section is 32 + 655,350 bytes and the eight frames make 5,243,056.
    for (int i = 0; i < 65535; ++i)
        records += truePoint3(qint16(i), 0, 0, i == 65534 ? 0x80 : 0, 1, 2, 3);
    for (int f = 0; f < 8; ++f)
        bytes += header(4, 65535, frameFields(quint16(f), 9)) + records;
    const qint64 junkAt = bytes.size();
    // 3 << 20 is 3 MiB of 'I', the first signature letter, so every position starts a partial
    // match; it is reported once, at its start.
    bytes += QByteArray(3 << 20, 'I'); // no signature, but many of its first letter
    const qint64 lastAt = bytes.size();
    QByteArray last = records;
    // Record 40000 has its status at 10 × 40000 + 6; with point 65534 also marked, the warning
    // names point 40001 and, with a single early point, leaves out the point count.
    last[10 * 40000 + 6] = char(0x80); // an early last-point bit
    bytes += header(4, 65535, frameFields(8, 9)) + last + eofHeader(4);

    const IldaChecker::Report report = checkBytes(bytes);
    // Frames 0 to 8 of 9 match their totals, so the only findings are the junk and the early bit.
    QCOMPARE(lines(report),
             (QStringList{QStringLiteral("%1\terror\tno \"ILDA\" signature where a section header must begin "
                                         "(found 49 49 49 49)")
                              .arg(junkAt),
                          QStringLiteral("%1\twarning\tlast-point bit (status bit 7) set on point 40001 of 65535, "
                                         "before the frame's last point")
                              .arg(lastAt + 32 + 10 * 40000 + 6)}));
}

void TestIldaChecker::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("stdoutText");
    QTest::addColumn<QByteArray>("stderrStart");

    // Files are written while the data is built; missing.ild only gets a path and is never
    // written.
    const QString clean = files.write(QStringLiteral("clean.ild"), goodFrame() + eofHeader());
    const QString warned = files.write(QStringLiteral("warned.ild"), goodFrame(0x00) + eofHeader());
    const QString broken = files.write(QStringLiteral("broken.ild"), goodFrame(0x00));
    const QString missing = files.path(QStringLiteral("missing.ild"));
    // Exit status 0 means clean or warnings only, 1 errors or misused options, 2 a file that
    // cannot be opened; --check takes its file as the next argument or after '='.
    QTest::newRow("clean") << QStringList{"--check", clean} << 0 << QByteArray("0 errors, 0 warnings\n")
                           << QByteArray();
    QTest::newRow("warnings only")
        << QStringList{"--check=" + warned} << 0
        << QByteArray("46\twarning\tlast-point bit (status bit 7) missing on the frame's last point\n"
                      "0 errors, 1 warnings\n")
        << QByteArray();
    QTest::newRow("errors")
        << QStringList{"--check", broken} << 1
        << QByteArray("46\twarning\tlast-point bit (status bit 7) missing on the frame's last point\n"
                      "48\terror\tno end-of-file section (a header with 0 records) at the end of the file\n"
                      "1 errors, 1 warnings\n")
        << QByteArray();
    // The text after the colon is not compared.
    QTest::newRow("missing file") << QStringList{"--check", missing} << 2 << QByteArray()
                                  << QStringLiteral("Cannot open '%1': ").arg(missing).toUtf8();
    QTest::newRow("a folder") << QStringList{"--check", files.path()} << 2 << QByteArray()
                              << QStringLiteral("Cannot open '%1': ").arg(files.path()).toUtf8();
    QTest::newRow("with another mode") << QStringList{"--check", clean, "--info", clean} << 1 << QByteArray()
                                       << QByteArray("Use only one of --info, --dump, --stats, --render, --convert "
                                                     "and --check.\n");
    QTest::newRow("with --format") << QStringList{"--check", clean, "--format", "4"} << 1 << QByteArray()
                                   << QByteArray("--format goes only with --convert.\n");
}

void TestIldaChecker::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, stderrStart);
    // No display is needed.
    const ProgramRun run = runProgram(arguments);
    // QTEST compares with the named data column, so status and stdoutText need no QFETCH.
    QTEST(run.status, "status");
    QTEST(run.standardOutput, "stdoutText");
    const QByteArray &err = run.standardError;
    // An empty expected start demands an empty standard error; otherwise it must begin with that
    // start and end with a newline, and the error text becomes the failure message.
    QVERIFY2(err.startsWith(stderrStart) && (stderrStart.isEmpty() ? err.isEmpty() : err.endsWith('\n')),
             err.constData());
}

QTEST_MAIN(TestIldaChecker)
#include "tst_ildachecker.moc"
