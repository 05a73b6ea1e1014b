// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/ildachecker.h"
#include "formats/ildawriter.h"
#include "formats/loadedfile.h"
#include "model/framedocument.h"
#include "support/controllerwriter.h"
#include "support/filesizelimit.h"
#include "support/ildawriter.h"
#include "support/programrun.h"
#include "support/testfiles.h"
#include "ui/infowindow.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <climits>
#include <memory>
#include <unistd.h>

namespace {

// Builds a point with the blanked flag stored as a byte of 0 or 1, in the order x, y, z, blanked,
// red, green, blue that FramePoint takes.
FramePoint pt(qint16 x, qint16 y, qint16 z, bool blanked, quint8 red, quint8 green, quint8 blue)
{
    return FramePoint{x, y, z, quint8(blanked ? 1 : 0), red, green, blue};
}

// Builds a frame from its points in order, added one by one through addPoint, so the frame holds
// exactly the given list.
Frame frame(const QString &name, const QString &company, const QList<FramePoint> &points)
{
    Frame f(name, company, 0, 1);
    for (const FramePoint &p : points)
        f.addPoint(p);
    return f;
}

// Two frames: "A" by "Co" with a lit and a blanked red point, "B" with one
// green point at the corners of the range. Every colour is in the default
// palette (red 0, green 24).
QList<Frame> twoFrames()
{
    // The second frame's point covers the sign and range edges: x 0x1234 is written as bytes 12
    // 34, y -32768 as 80 00 and z 32767 as 7F FF, all big-endian.
    return {frame(QStringLiteral("A"), QStringLiteral("Co"),
                  {pt(1, 2, 3, false, 255, 0, 0), pt(-1, -2, -3, true, 255, 0, 0)}),
            frame(QStringLiteral("B"), QString(), {pt(0x1234, -32768, 32767, false, 0, 255, 0)})};
}

// Lets expected bytes be written as spaced groups with '|' between records; both separators are
// stripped before decoding, so "0001 | FF" becomes the three bytes 00 01 FF.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', "").replace('|', ""));
}

// Writes into a memory buffer. A failed write only warns and still returns what the buffer holds,
// which may be empty, so the caller's byte comparison shows the failure. Losses are filled only
// when a pointer is given.
QByteArray writeToBytes(const QList<Frame> &frames, int format, IldaWriter::Losses *losses = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString error = IldaWriter::write(frames, format, buffer, losses);
    if (!error.isEmpty())
        qWarning("write failed: %s", qPrintable(error));
    return buffer.data();
}

// Runs the checker over bytes held in memory, through a read-only buffer, without touching the
// disk.
IldaChecker::Report checkBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return IldaChecker::check(buffer);
}

// One line per finding, giving offset, kind and text. An empty string means the checker found
// nothing, so tests compare it with QString() and a failure prints every finding.
QString findingsText(const IldaChecker::Report &report)
{
    QStringList lines;
    for (const IldaChecker::Finding &f : report.findings)
        lines << QStringLiteral("%1 %2 %3").arg(f.offset).arg(IldaChecker::kindText(f.kind), f.text);
    return lines.join(QLatin1Char('\n'));
}

// Picks the palette entry with the least squared RGB distance. The strict < keeps the lowest index
// on ties, and an empty palette gives -1. For palette black and red, the point (200,10,10) has d =
// 40200 to black and 3225 to red, so it gets index 1.
int nearestByHand(const QList<QColor> &palette, const FramePoint &p)
{
    int best = INT_MAX;
    int index = -1;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].red() - p.red, dg = palette[i].green() - p.green, db = palette[i].blue() - p.blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

} // namespace

// Tests of the ILDA writer: exact bytes for small inputs, palettes, names, counted losses and
// their text, round trips through the loader, the --convert command line and saving to disk.
class TestIldaWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Each _data slot supplies the rows that Qt Test feeds to the test slot of the same name.
    void twoFramesByHand_data();
    void twoFramesByHand();
    void defaultFormatFollowsZ();
    void palettes_data();
    void palettes();
    void manyColoursTakeNearestOfMedianCut();
    void names_data();
    void names();
    void frameWithoutPointsIsOneBlankedPoint();
    void tooManyFramesIsRefused();
    void lossLines();
    void lossesOfReading_data();
    void lossesOfReading();
    void assessMatchesWrite_data();
    void assessMatchesWrite();
    void controllerNamesAreWritten_data();
    void controllerNamesAreWritten();

    // Round trips write frames, run the checker on the result, load it back and compare every
    // point.
    void roundTripCorpus_data();
    void roundTripCorpus();
    void roundTripGenerated_data();
    void roundTripGenerated();

    void failedSaveLeavesOldFile();
    void saveIntoMissingFolder();

    void convertCommand_data();
    void convertCommand();

private:
    // Loads through the document and the Information window, so the frames and the window rows
    // match what the program itself shows.
    QList<Frame> load(const QString &path, QStringList *rowFormats = nullptr);
    void compareRoundTrip(const QList<Frame> &original, int format);

    // The document that load reads into, rebuilt before each test.
    std::unique_ptr<FrameDocument> doc;
    // The Information window whose rows give formats and names; load and controllerNamesAreWritten
    // read its cells.
    std::unique_ptr<InfoWindow> info;
    // Holds this test's files, made anew in init, so file names such as roundtrip.ild can be
    // reused from test to test.
    std::unique_ptr<TestFiles> files;
    TestFiles commandFiles; // lives from the data functions to the tests
};

// Qt Test calls init before every test function and every data row, so each run starts from an
// empty document, window and file set.
void TestIldaWriter::init()
{
    doc = std::make_unique<FrameDocument>();
    info = std::make_unique<InfoWindow>();
    files = std::make_unique<TestFiles>();
}

// A load that fails only warns and still returns the document's frames, and the caller's
// comparisons then fail. When rowFormats is given, it receives the first character of each row's
// first column, which roundTripCorpus reads as the section's format digit.
QList<Frame> TestIldaWriter::load(const QString &path, QStringList *rowFormats)
{
    const QString message = loadReportingMessage(*doc, path, *info);
    if (!message.isEmpty())
        qWarning("cannot load %s: %s", qPrintable(path), qPrintable(message));
    if (rowFormats) {
        rowFormats->clear();
        for (int row = 0; row < info->rowCount(); ++row)
            *rowFormats << info->cellText(row, 0).left(1);
    }
    return doc->frames();
}

// Writes original in format, checks the file, reads it back and compares
// every point (a frame without points comes back as its one blanked point).
void TestIldaWriter::compareRoundTrip(const QList<Frame> &original, int format)
{
    const QString path = files->path(QStringLiteral("roundtrip.ild"));
    // save reports success as an empty string; any text is an error message that QCOMPARE prints.
    QCOMPARE(IldaWriter::save(original, format, path), QString());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const IldaChecker::Report report = IldaChecker::check(written);
    // The written file must pass the checker with no findings before it is read back.
    QCOMPARE(findingsText(report), QString());

    const QList<Frame> back = load(path);
    QCOMPARE(back.size(), original.size());
    for (int f = 0; f < original.size(); ++f) {
        const Frame &a = original.at(f);
        const Frame &b = back.at(f);
        // A frame without points is written as one point, so it comes back as a single default
        // point rather than as an empty frame.
        if (a.pointCount() == 0) {
            QCOMPARE(b.pointCount(), 1);
            QCOMPARE(b.point(0), FramePoint::defaultPoint());
            continue;
        }
        QCOMPARE(b.pointCount(), a.pointCount());
        for (int i = 0; i < a.pointCount(); ++i) {
            FramePoint expected = a.point(i);
            // Formats 1 and 5 carry no z, so after the round trip the expected z is 0.
            if (format == 1 || format == 5)
                expected.z = 0;
            // QFAIL is used instead of QCOMPARE so that the message names the frame and point that
            // differ, out of what may be thousands.
            if (b.point(i) != expected)
                QFAIL(qPrintable(QStringLiteral("frame %1 point %2 differs").arg(f).arg(i)));
        }
        // Frame numbers and totals are taken from the position in the list and its length,
        // whatever the loaded frames held.
        QCOMPARE(b.frameNumber(), f);
        QCOMPARE(b.totalFrames(), int(original.size()));
    }
}

// Bytes expected for twoFrames in each writable format. In status bytes 0x40 marks a blanked point
// and 0x80 the last point of a frame: the blanked last point of frame A is C0 and the one lit
// point of B is 80. Each file ends with a header of zero records in the same format.
void TestIldaWriter::twoFramesByHand_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qint64>("zDropped");

    // Header: signature, 3 reserved bytes and the format, name, company,
    // records, frame number, total, projector, reserved.
    const char *eof0 = "494C4441 00000000 0000000000000000 0000000000000000 0000 0000 0000 00 00";
    // Format 0 records are x, y, z, status and a colour index: red is 00 and green is 18 hex,
    // index 24.
    QTest::newRow("format 0") << 0
                              << hex("494C4441 00000000 4100000000000000 436F000000000000 0002 0000 0002 00 00"
                                     "0001 0002 0003 00 00 | FFFF FFFE FFFD C0 00"
                                     "494C4441 00000000 4200000000000000 0000000000000000 0001 0001 0002 00 00"
                                     "1234 8000 7FFF 80 18")
            + hex(eof0) << qint64(0);
    // Format 1 drops z, and all three points have a nonzero z (3, -3 and 32767), so zDropped is 3.
    QTest::newRow("format 1") << 1
                              << hex("494C4441 00000001 4100000000000000 436F000000000000 0002 0000 0002 00 00"
                                     "0001 0002 00 00 | FFFF FFFE C0 00"
                                     "494C4441 00000001 4200000000000000 0000000000000000 0001 0001 0002 00 00"
                                     "1234 8000 80 18"
                                     "494C4441 00000001 0000000000000000 0000000000000000 0000 0000 0000 00 00")
                              << qint64(3);
    // Format 4 stores colour as three bytes after the status, blue first: red 255,0,0 appears as
    // 00 00 FF and green as 00 FF 00.
    QTest::newRow("format 4") << 4
                              << hex("494C4441 00000004 4100000000000000 436F000000000000 0002 0000 0002 00 00"
                                     "0001 0002 0003 00 0000FF | FFFF FFFE FFFD C0 0000FF"
                                     "494C4441 00000004 4200000000000000 0000000000000000 0001 0001 0002 00 00"
                                     "1234 8000 7FFF 80 00FF00"
                                     "494C4441 00000004 0000000000000000 0000000000000000 0000 0000 0000 00 00")
                              << qint64(0);
    // Format 5 uses the format 4 layout without z, so again 3 points lose their z.
    QTest::newRow("format 5") << 5
                              << hex("494C4441 00000005 4100000000000000 436F000000000000 0002 0000 0002 00 00"
                                     "0001 0002 00 0000FF | FFFF FFFE C0 0000FF"
                                     "494C4441 00000005 4200000000000000 0000000000000000 0001 0001 0002 00 00"
                                     "1234 8000 80 00FF00"
                                     "494C4441 00000005 0000000000000000 0000000000000000 0000 0000 0000 00 00")
                              << qint64(3);
}

void TestIldaWriter::twoFramesByHand()
{
    QFETCH(int, format);
    QFETCH(QByteArray, expected);
    IldaWriter::Losses losses;
    const QByteArray bytes = writeToBytes(twoFrames(), format, &losses);
    // Comparing spaced hex text rather than raw bytes makes a mismatch print readably, byte by
    // byte.
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    QTEST(losses.zDropped, "zDropped");
    // twoFrames needs no other loss, so any() must hold exactly when z was dropped.
    QCOMPARE(losses.any(), losses.zDropped != 0);
    // The output must also satisfy the checker, not just match the hand-written bytes.
    QCOMPARE(findingsText(checkBytes(bytes)), QString());
}

// With no frames, or only z of 0, the default is 2D true colour (5). twoFrames has nonzero z, so
// it gets 4.
void TestIldaWriter::defaultFormatFollowsZ()
{
    QCOMPARE(IldaWriter::defaultFormat({}), 5);
    QCOMPARE(IldaWriter::defaultFormat({frame(QString(), QString(), {pt(5, 5, 0, false, 1, 2, 3)})}), 5);
    QCOMPARE(IldaWriter::defaultFormat(twoFrames()), 4);
}

// All rows are written in format 1, the indexed 2D format, and each ends with a format 1 header of
// zero records.
void TestIldaWriter::palettes_data()
{
    QTest::addColumn<QList<Frame>>("frames");
    QTest::addColumn<QByteArray>("expected");

    const char *eof1 = "494C4441 00000001 0000000000000000 0000000000000000 0000 0000 0000 00 00";
    // A palette section is a header of format 2, followed by three bytes per colour in red, green,
    // blue order, as 010203 for the colour (1,2,3).
    const char *palette = "494C4441 00000002 0000000000000000 0000000000000000";
    // White, magenta and blue of the default palette: indices 56, 48, 40.
    QTest::newRow("default colours only")
        << QList<Frame>{frame(
               "d", "",
               {pt(1, 1, 0, false, 255, 255, 255), pt(2, 2, 0, false, 255, 0, 255), pt(3, 3, 0, true, 0, 0, 255)})}
        << hex("494C4441 00000001 6400000000000000 0000000000000000 0003 0000 0001 00 00"
               "0001 0001 00 38 | 0002 0002 00 30 | 0003 0003 C0 28")
            + hex(eof1);
    // Once one colour is missing from the default palette, a palette section of every used colour
    // is written first, in order of first use: (1,2,3), red, (4,5,6). The palette header gives
    // 0003 colours, and the last point of u reuses index 00.
    QTest::newRow("3 colours")
        << QList<Frame>{frame("t", "", {pt(1, 1, 0, false, 1, 2, 3), pt(2, 2, 0, false, 255, 0, 0)}),
                        frame("u", "", {pt(3, 3, 0, false, 4, 5, 6), pt(4, 4, 0, true, 1, 2, 3)})}
        << hex(palette) + hex("0003 0000 0000 00 00 | 010203 FF0000 040506")
            + hex("494C4441 00000001 7400000000000000 0000000000000000 0002 0000 0002 00 00"
                  "0001 0001 00 00 | 0002 0002 80 01"
                  "494C4441 00000001 7500000000000000 0000000000000000 0002 0001 0002 00 00"
                  "0003 0003 00 02 | 0004 0004 C0 00")
            + hex(eof1);
    // A palette holds at least two colours: the one colour is repeated.
    QTest::newRow("1 colour") << QList<Frame>{frame("o", "", {pt(7, 7, 0, false, 10, 20, 30)})}
                              << hex(palette) + hex("0002 0000 0000 00 00 | 0A141E 0A141E")
            + hex("494C4441 00000001 6F00000000000000 0000000000000000 0001 0000 0001 00 00"
                  "0007 0007 80 00")
            + hex(eof1);
}

// Every frame here has z 0 and at most 256 colours, so writing format 1 must lose nothing.
void TestIldaWriter::palettes()
{
    QFETCH(QList<Frame>, frames);
    QFETCH(QByteArray, expected);
    IldaWriter::Losses losses;
    const QByteArray bytes = writeToBytes(frames, 1, &losses);
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    QVERIFY(!losses.any());
    QCOMPARE(findingsText(checkBytes(bytes)), QString());
}

// 300 colours, one of them on many points: 256 chosen by median cut, every
// point the nearest of them.
void TestIldaWriter::manyColoursTakeNearestOfMedianCut()
{
    // One frame holding all 300 colours; point x is the colour number i, so a point's x later
    // identifies its colour.
    Frame f(QStringLiteral("many"), QString(), 0, 1);
    QList<QColor> colours;
    for (int i = 0; i < 300; ++i) {
        // Red follows i % 20 and green i / 20, so each i gives its own colour, which
        // distinctColours of 300 confirms.
        const QColor c(i % 20 * 13, i / 20 * 17, (i * 7) % 256);
        colours << c;
        // Colour 150 is placed on 1000 points, so it outweighs every other colour.
        const int times = i == 150 ? 1000 : 1;
        for (int k = 0; k < times; ++k)
            f.addPoint(pt(qint16(i), qint16(k), 0, false, quint8(c.red()), quint8(c.green()), quint8(c.blue())));
    }
    IldaWriter::Losses losses;
    // Format 0 is indexed, so 300 colours force a palette of 256.
    const QByteArray bytes = writeToBytes({f}, 0, &losses);
    QCOMPARE(findingsText(checkBytes(bytes)), QString());

    // One palette section of 256 colours first.
    QCOMPARE(bytes.left(8), hex("494C4441 00000002"));
    // The record count sits in bytes 24 and 25, big-endian, and here it holds the number of
    // palette entries.
    QCOMPARE(quint8(bytes[24]) * 256 + quint8(bytes[25]), 256);
    QList<QColor> palette;
    // Palette entries start at byte 32, right after the 32-byte header, three bytes each.
    for (int i = 0; i < 256; ++i)
        palette << QColor(quint8(bytes[32 + 3 * i]), quint8(bytes[33 + 3 * i]), quint8(bytes[34 + 3 * i]));

    const QString path = files->write(QStringLiteral("many.ild"), bytes);
    const QList<Frame> back = load(path);
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0].pointCount(), f.pointCount());
    qint64 changed = 0;
    QSet<int> exact;
    for (int i = 0; i < f.pointCount(); ++i) {
        const FramePoint original = f.point(i);
        const FramePoint read = back[0].point(i);
        // The colour read back must equal the palette entry nearest to the original by squared
        // distance.
        const QColor entry = palette.at(nearestByHand(palette, original));
        QCOMPARE(QColor(read.red, read.green, read.blue), entry);
        // changed counts points rather than colours, which is what coloursApproximated must equal.
        // exact collects the x, and so the colour number, of each colour that came back unchanged.
        if (entry != QColor(original.red, original.green, original.blue))
            ++changed;
        else
            exact.insert(original.x);
    }
    QCOMPARE(losses.coloursApproximated, changed);
    QCOMPARE(losses.distinctColours, 300);
    // Median cut splits boxes while they hold two colours: of 256 boxes for
    // 300 colours at least 212 hold one colour, which comes back exactly.
    QVERIFY2(exact.size() >= 212, qPrintable(QString::number(exact.size())));
    // The colour on most points is one of them.
    QVERIFY(exact.contains(150));
}

// Each row gives a name, the 8-byte field expected for it (zero-padded when short), and whether
// the name counts as cut and as replaced.
void TestIldaWriter::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("replaced");

    QTest::newRow("short") << QStringLiteral("ab") << QByteArray("ab\0\0\0\0\0\0", 8) << 0 << 0;
    QTest::newRow("eight") << QStringLiteral("abcdefgh") << QByteArray("abcdefgh") << 0 << 0;
    // Ten characters keep only the first eight and count as one cut.
    QTest::newRow("cut") << QStringLiteral("abcdefghij") << QByteArray("abcdefgh") << 1 << 0;
    // Characters inside Latin-1, such as é and ÿ, are written as their single Latin-1 byte.
    QTest::newRow("Latin-1 kept") << QString::fromUtf8("café ÿ") << QByteArray("caf\xe9 \xff\0\0", 8) << 0 << 0;
    QTest::newRow("outside Latin-1") << QString::fromUtf8("a€b") << QByteArray("a?b\0\0\0\0\0", 8) << 0 << 1;
    // A character outside the BMP, two UTF-16 units, becomes a single '?'.
    QTest::newRow("one character outside the BMP")
        << QString::fromUtf8("x\U0001F600y") << QByteArray("x?y\0\0\0\0\0", 8) << 0 << 1;
    // Tab and the C1 control 0x85 are not printable, so each becomes '?'; the name still counts
    // once, since names are counted and not characters.
    QTest::newRow("control characters") << QStringLiteral("a\tb\x85") << QByteArray("a?b?\0\0\0\0", 8) << 0 << 1;
    QTest::newRow("cut and replaced") << QString::fromUtf8("€bcdefghij") << QByteArray("?bcdefgh") << 1 << 1;
    // The € lies past the eighth character and is cut away, so the name is cut but nothing in it
    // is replaced.
    QTest::newRow("replaced beyond the cut") << QString::fromUtf8("abcdefgh€") << QByteArray("abcdefgh") << 1 << 0;
}

void TestIldaWriter::names()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, field);
    // The same string serves as name and company, so both fields are checked and every count comes
    // out doubled.
    const QList<Frame> frames{frame(name, name, {pt(0, 0, 0, false, 255, 0, 0)})};
    IldaWriter::Losses losses;
    const QByteArray bytes = writeToBytes(frames, 5, &losses);
    // In the first header the name fills bytes 8 to 15 and the company bytes 16 to 23.
    QCOMPARE(bytes.mid(8, 8), field);
    QCOMPARE(bytes.mid(16, 8), field);
    QFETCH(int, cut);
    QFETCH(int, replaced);
    QCOMPARE(losses.namesCut, 2 * cut);
    QCOMPARE(losses.namesReplaced, 2 * replaced);
    QCOMPARE(findingsText(checkBytes(bytes)), QString());
}

void TestIldaWriter::frameWithoutPointsIsOneBlankedPoint()
{
    const QList<Frame> frames{Frame(QStringLiteral("empty"), QString(), 0, 1)};
    // In every format an empty frame counts as a loss and loads back as one default point.
    for (int format : {0, 1, 4, 5}) {
        IldaWriter::Losses losses;
        const QByteArray bytes = writeToBytes(frames, format, &losses);
        QCOMPARE(losses.emptyFrames, 1);
        QCOMPARE(findingsText(checkBytes(bytes)), QString());
        const QList<Frame> back = load(files->write(QStringLiteral("empty.ild"), bytes));
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].pointCount(), 1);
        QCOMPARE(back[0].point(0), FramePoint::defaultPoint());
    }
    // In format 4 the section is exactly one record: origin, blanked and last, black.
    const QByteArray bytes = writeToBytes(frames, 4);
    // The record count in bytes 24 and 25 is 1.
    QCOMPARE(bytes.mid(24, 2), hex("0001"));
    // The one record starts at byte 32: x, y and z of 0, status C0 and colour 000000, 10 bytes in
    // format 4.
    QCOMPARE(bytes.mid(32, 10), hex("0000 0000 0000 C0 000000"));
}

void TestIldaWriter::tooManyFramesIsRefused()
{
    // The largest count the writer accepts; these default frames have no points, so each is
    // written as a 32-byte header and one 10-byte record.
    QList<Frame> frames(IldaWriter::MaxFrames);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QCOMPARE(IldaWriter::write(frames, 4, buffer), QString());
    const QByteArray bytes = buffer.data();
    // Counting back past the 32-byte end header, the last frame's 10-byte record and its 32-byte
    // header, then forward 26, reaches the frame number and total: FFFE and FFFF.
    QCOMPARE(bytes.mid(bytes.size() - 32 - 10 - 32 + 26, 4), hex("FFFE FFFF")); // frame 65534 of 65535

    // One frame more is refused before anything is written: the buffer stays empty, and save
    // neither writes nor leaves a file.
    frames.append(Frame());
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    QCOMPARE(IldaWriter::write(frames, 4, again),
             QStringLiteral("An ILDA file holds at most 65535 frames; this one has 65536."));
    QVERIFY(again.data().isEmpty());
    const QString path = files->path(QStringLiteral("none.ild"));
    QVERIFY(!IldaWriter::save(frames, 4, path).isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestIldaWriter::lossLines()
{
    IldaWriter::Losses losses;
    // Losses with every count at zero describe as no lines at all.
    QCOMPARE(IldaWriter::describe(losses, 1), QStringList());
    losses.zDropped = 12;
    losses.namesCut = 2;
    losses.namesReplaced = 1;
    losses.coloursApproximated = 40;
    losses.distinctColours = 300;
    losses.emptyFrames = 3;
    // Each nonzero count gives one line, in a fixed order. The format passed in appears in the z
    // line as "format 1 (2D)".
    QCOMPARE(IldaWriter::describe(losses, 1),
             (QStringList{"z dropped: 12 points have a z other than 0, which format 1 (2D) cannot hold",
                          "names cut: 2 names or company names were longer than 8 characters",
                          "characters replaced: 1 names or company names had characters outside printable "
                          "Latin-1, written as ?",
                          "colours approximated: 40 points, whose 300 colours do not fit a palette of 256; each "
                          "took the nearest of 256 colours chosen by median cut",
                          "frames without points: 3, each written as one blanked black point at the origin"}));
}

// Every count of a Losses, in a form QCOMPARE shows.
QList<qint64> lossCounts(const IldaWriter::Losses &losses)
{
    // Returned as a list, so a mismatch in QCOMPARE prints every count side by side.
    return {losses.zDropped,        losses.namesCut,    losses.namesReplaced, losses.coloursApproximated,
            losses.distinctColours, losses.emptyFrames, losses.pointsDropped, losses.projectorsZeroed};
}

// Each row: the files to write, as path and bytes in turn; the last one is loaded.
void TestIldaWriter::lossesOfReading_data()
{
    QTest::addColumn<QByteArrayList>("fileBytes");
    QTest::addColumn<qint64>("pointsDropped");
    QTest::addColumn<int>("projectorsZeroed");
    QTest::addColumn<QStringList>("lines");

    Ilda::HeaderFields projector2;
    projector2.projector = 2;
    // A single 10-byte true-colour 3D record with the last-point bit set, reused for each
    // one-point frame below.
    const QByteArray small = Ilda::truePoint3(1, 2, 3, 0x80, 4, 5, 6);
    // A frame keeps at most 32,768 points when read: 35184 - 32768 = 2416 dropped.
    QTest::newRow("frame of 35,184 records")
        << QByteArrayList{"big.ild", Ilda::header(0, 35184) + Ilda::points3(35184) + Ilda::eofHeader()} << qint64(2416)
        << 0 << QStringList{"points beyond 32,768 in a frame, dropped when read: 2416"};
    // Two of the three frames name projector 2, so 2 frames are set to 0.
    QTest::newRow("projectors 2 and 0") << QByteArrayList{"p.ild",
                                                          Ilda::header(4, 1, projector2) + small + Ilda::header(4, 1)
                                                              + small + Ilda::header(4, 1, projector2) + small
                                                              + Ilda::eofHeader()}
                                        << qint64(0) << 2 << QStringList{"projector numbers set to 0: 2 frames"};
    // Two frames over the limit: 33000 - 32768 = 232 and 32769 - 32768 = 1, so 233 dropped. Only
    // the first names projector 2.
    QTest::newRow("both") << QByteArrayList{"b.ild",
                                            Ilda::header(0, 33000, projector2) + Ilda::points3(33000)
                                                + Ilda::header(0, 32769) + Ilda::points3(32769) + Ilda::eofHeader()}
                          << qint64(233) << 1
                          << QStringList{"points beyond 32,768 in a frame, dropped when read: 233",
                                         "projector numbers set to 0: 1 frames"};
    // The same limit holds for pictures: 40000 - 32768 = 7232.
    QTest::newRow("picture of 40,000 points")
        << QByteArrayList{"p.pic", Controller::picture(40000, Controller::points(40000))} << qint64(7232) << 0
        << QStringList{"points beyond 32,768 in a frame, dropped when read: 7232"};
    // In a catalog too: 33000 - 32768 = 232.
    QTest::newRow("catalog of 33,000 points")
        << QByteArrayList{"c.ccat",
                          Controller::catalogHeader(4, 1) + Controller::groupRecord(1)
                              + Controller::pictureRecord("dots", 33000) + Controller::points(33000)}
        << qint64(232) << 0 << QStringList{"points beyond 32,768 in a frame, dropped when read: 232"};
    // The animation shows the picture twice, so its 2 dropped points are counted once per frame, 4
    // in all.
    QTest::newRow("animation naming a big picture twice")
        << QByteArrayList{"show/Main.catl/big.pic", Controller::picture(32770, Controller::points(32770)),
                          "show/demo.ani",
                          Controller::animationHead(2) + Controller::reference("Main", "big")
                              + Controller::reference("Main", "big") + Controller::trailer()}
        << qint64(4) << 0 << QStringList{"points beyond 32,768 in a frame, dropped when read: 4"};
}

void TestIldaWriter::lossesOfReading()
{
    QFETCH(QByteArrayList, fileBytes);
    QString last;
    // The list alternates path and bytes; every file is written, the last path written is the one
    // loaded, and an unpaired last entry is ignored.
    for (int i = 0; i + 1 < fileBytes.size(); i += 2)
        last = files->write(QString::fromLatin1(fileBytes[i]), fileBytes[i + 1]);
    const QList<Frame> frames = load(last);
    QVERIFY(!frames.isEmpty());
    // Losses from reading are kept with the frames and reported whatever format is written.
    for (int format : {0, 1, 4, 5}) {
        IldaWriter::Losses losses;
        const QByteArray bytes = writeToBytes(frames, format, &losses);
        QTEST(losses.pointsDropped, "pointsDropped");
        QTEST(losses.projectorsZeroed, "projectorsZeroed");
        QVERIFY(losses.any());
        // Every section written names projector 0.
        QCOMPARE(findingsText(checkBytes(bytes)), QString());
    }
    // Describing these two counts alone checks their lines without the z or other losses that some
    // formats add.
    IldaWriter::Losses only;
    QFETCH(qint64, pointsDropped);
    QFETCH(int, projectorsZeroed);
    only.pointsDropped = pointsDropped;
    only.projectorsZeroed = projectorsZeroed;
    QTEST(IldaWriter::describe(only, 4), "lines");
}

void TestIldaWriter::assessMatchesWrite_data()
{
    QTest::addColumn<QList<Frame>>("frames");

    // Frames with only a z loss in 2D formats.
    QTest::newRow("two frames") << twoFrames();
    QList<FramePoint> many;
    for (int i = 0; i < 300; ++i)
        many << pt(qint16(i), 0, qint16(i % 3), false, quint8(i), quint8(i * 7), 9);
    // Nonzero z on a third of the points, a name over 8 characters, a company with € outside
    // Latin-1, and more points than Frame::MaxPoints, all in one frame.
    Frame big = frame(QStringLiteral("a long name"), QString::fromUtf8("caf\u00e9\u20ac"), many);
    for (int i = 0; i < Frame::MaxPoints + 10; ++i)
        big.addPoint(pt(1, 1, 1, true, 0, 0, 0));
    Frame elsewhere = frame(QStringLiteral("p3"), QString(), {pt(0, 0, 0, false, 255, 0, 0)});
    elsewhere.setProjector(3);
    // A default frame adds an empty frame, and projector 3 adds a projector set to 0.
    QTest::newRow("every kind of loss") << QList<Frame>{big, Frame(), elsewhere};
    QTest::newRow("nothing") << QList<Frame>();
}

void TestIldaWriter::assessMatchesWrite()
{
    QFETCH(QList<Frame>, frames);
    for (int format : {0, 1, 4, 5}) {
        IldaWriter::Losses written;
        writeToBytes(frames, format, &written);
        // assess must predict, without writing, exactly the counts that writing reports, in every
        // format and also for no frames at all.
        QCOMPARE(lossCounts(IldaWriter::assess(frames, format)), lossCounts(written));
    }
}

// Each row: the files to write, as path and bytes in turn; the last one is loaded.
void TestIldaWriter::controllerNamesAreWritten_data()
{
    QTest::addColumn<QByteArrayList>("fileBytes");
    QTest::addColumn<QByteArrayList>("nameFields");
    QTest::addColumn<QStringList>("lines");

    using namespace Controller;
    // A picture takes its name from the file name, cut to 8 characters here.
    QTest::newRow("picture") << QByteArrayList{"longpicturename.pic", picture(2, points(2))}
                             << QByteArrayList{"longpict"}
                             << QStringList{"names cut: 1 names or company names were longer than 8 characters"};
    // The name stops at the first dot of the file name, so star.v2.pic gives "star".
    QTest::newRow("short picture name") << QByteArrayList{"star.v2.pic", picture(2, points(2))}
                                        << QByteArrayList{QByteArray("star\0\0\0\0", 8)} << QStringList();
    // 0xB0 is U+2018, outside Latin-1; 0x81 is U+00FC, inside.
    QTest::newRow("catalog")
        << QByteArrayList{"c.ccat",
                          catalogHeader(4, 1) + groupRecord(3) + pictureRecord("it\xB0s", 1) + points(1)
                              + pictureRecord("gr\x81n", 1) + points(1) + pictureRecord("sixteen bytes ok", 1)
                              + points(1)}
        << QByteArrayList{QByteArray("it?s\0\0\0\0", 8), QByteArray("gr\xFCn\0\0\0\0", 8), "sixteen "}
        << QStringList{"names cut: 1 names or company names were longer than 8 characters",
                       "characters replaced: 1 names or company names had characters outside printable Latin-1, "
                       "written as ?"};
    // Each reference becomes its own frame, so "introduction" is cut twice and the count is 2.
    QTest::newRow("animation") << QByteArrayList{"show/Main.catl/introduction.pic",
                                                 picture(1, points(1)),
                                                 "show/Main.catl/end.pic",
                                                 picture(1, points(1)),
                                                 "show/demo.ani",
                                                 animationHead(3) + reference("Main", "introduction")
                                                     + reference("Main", "end") + reference("Main", "introduction")
                                                     + trailer()}
                               << QByteArrayList{"introduc", QByteArray("end\0\0\0\0\0", 8), "introduc"}
                               << QStringList{"names cut: 2 names or company names were longer than 8 characters"};
    // The palette's row comes first and stands for no frame: ILDA frames
    // keep the names of their own sections.
    Ilda::HeaderFields palette;
    // The palette's name must not reach any frame; only "laser" is written.
    palette.name = "colours";
    Ilda::HeaderFields framed;
    framed.name = "laser";
    QTest::newRow("ILDA with a palette") << QByteArrayList{"i.ild",
                                                           Ilda::header(2, 1, palette) + Ilda::colour(1, 2, 3)
                                                               + Ilda::header(0, 1, framed)
                                                               + Ilda::point3(1, 2, 3, 0x80, 0) + Ilda::eofHeader()}
                                         << QByteArrayList{QByteArray("laser\0\0\0", 8)} << QStringList();
}

void TestIldaWriter::controllerNamesAreWritten()
{
    QFETCH(QByteArrayList, fileBytes);
    QFETCH(QByteArrayList, nameFields);
    QString last;
    for (int i = 0; i + 1 < fileBytes.size(); i += 2)
        last = files->write(QString::fromLatin1(fileBytes[i]), fileBytes[i + 1]);
    const QList<Frame> loaded = load(last);
    // Column 1 of every row holds the name shown for it, and framesToWrite names the frames after
    // these rows.
    QStringList rowNames;
    for (int row = 0; row < info->rowCount(); ++row)
        rowNames << info->cellText(row, 1);
    const QList<Frame> frames = LoadedFile::framesToWrite(loaded, last, rowNames);
    QCOMPARE(frames.size(), nameFields.size());
    // Each frame is named as its row in the Information window, the loaded
    // frames keep theirs, and both share the points.
    for (int f = 0; f < frames.size(); ++f) {
        // rowOfFrame maps a frame to its row, since a palette row may come first.
        QCOMPARE(frames[f].name(), info->cellText(info->rowOfFrame(f), 1));
        QCOMPARE(frames[f].company(), loaded[f].company());
        QCOMPARE(frames[f].pointCount(), loaded[f].pointCount());
        QCOMPARE(frames[f].constData(), loaded[f].constData());
        // Frames from controller files carry no name of their own; theirs come only from the rows.
        if (!last.endsWith(QLatin1String(".ild")))
            QCOMPARE(loaded[f].name(), QString());
    }

    IldaWriter::Losses losses;
    const QByteArray bytes = writeToBytes(frames, 4, &losses);
    qint64 at = 0;
    for (int f = 0; f < frames.size(); ++f) {
        // Walks the sections: the name sits at offset 8 and the company at 16 must be all zeros.
        // Each section is 32 bytes plus 10 per record in format 4, with at least one record for an
        // empty frame.
        QCOMPARE(bytes.mid(at + 8, 8), nameFields[f]);
        QCOMPARE(bytes.mid(at + 16, 8), QByteArray(8, '\0'));
        at += 32 + 10 * qint64(std::max(1, frames[f].pointCount()));
    }
    QFETCH(QStringList, lines);
    QCOMPARE(IldaWriter::describe(losses, 4), lines);

    // --convert writes the same file and lists the same losses.
    const QString out = files->path(QStringLiteral("out.ild"));
    // runProgram starts the program with these arguments, and its output must match the in-process
    // write byte for byte.
    const ProgramRun run = runProgram({"--convert", last, "-o", out, "--format", "4"});
    QCOMPARE(run.status, 0);
    // The loss lines go to standard error, each ended by a newline; with no losses standard error
    // is empty.
    QCOMPARE(run.standardError, lines.isEmpty() ? QByteArray() : lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
}

void TestIldaWriter::roundTripCorpus_data()
{
    QTest::addColumn<QString>("file");
    // QUORVANE_CORPUS_DIR is fixed at build time; its files folder is searched with all its
    // subfolders.
    const QString filesDir = QDir(QStringLiteral(QUORVANE_CORPUS_DIR)).filePath(QStringLiteral("files"));
    if (!QFileInfo(filesDir).isDir()) {
        // A single empty row stands for a missing corpus, so the test reports a skip.
        QTest::newRow("no corpus") << QString();
        return;
    }
    QDirIterator it(filesDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QTest::newRow(qPrintable(QDir(filesDir).relativeFilePath(file))) << file;
    }
}

void TestIldaWriter::roundTripCorpus()
{
    QFETCH(QString, file);
    if (file.isEmpty())
        QSKIP("the corpus folder is not there");
    // Files that do not load are skipped rather than failed, since the corpus may hold files the
    // loader rejects.
    if (!loadReportingMessage(*doc, file, *info).isEmpty())
        QSKIP("the file does not load");
    QStringList rows;
    const QList<Frame> original = load(file, &rows);
    compareRoundTrip(original, 4);
    // A failing QCOMPARE inside compareRoundTrip returns only from that helper, so the test stops
    // here by checking currentTestFailed.
    if (QTest::currentTestFailed())
        return;

    // In its own indexed format, when it has one and at most 256 colours.
    rows.removeAll(QStringLiteral("2"));
    rows.removeDuplicates();
    if (rows != QStringList{"0"} && rows != QStringList{"1"})
        return;
    QSet<QRgb> colours;
    for (const Frame &f : original) {
        for (int i = 0; i < f.pointCount(); ++i)
            colours.insert(qRgb(f.point(i).red, f.point(i).green, f.point(i).blue));
    }
    // Above 256 colours an indexed format approximates them, and the exact point comparison would
    // fail.
    if (colours.size() > 256)
        return;
    compareRoundTrip(original, rows.first().toInt());
}

// Each row: the files to write, as path and bytes in turn; the last one is loaded.
void TestIldaWriter::roundTripGenerated_data()
{
    QTest::addColumn<QByteArrayList>("fileBytes");
    QTest::addColumn<bool>("fitsPalette");

    using namespace Controller;
    QTest::newRow("picture") << QByteArrayList{"p.pic", picture(70, points(70))} << true;
    // 300 points with 300 colour entries, written as a true-colour picture.
    QTest::newRow("true-colour picture") << QByteArrayList{"t.pic", trueColorPicture(300, points(300), colours(300))}
                                         << true;
    QByteArray manyColours;
    // 600 colour entries for a picture flagged as not fitting a palette, so it is compared in
    // format 4 only.
    for (int i = 0; i < 600; ++i)
        manyColours += colour(quint8(i % 240), quint8(128 + i % 100), quint8(100 + i % 150));
    QTest::newRow("picture of many colours")
        << QByteArrayList{"m.pic", trueColorPicture(600, points(600), manyColours)} << false;
    // Long picture names, a byte outside ASCII, an empty picture and two groups, all in one
    // catalog.
    QTest::newRow("catalog") << QByteArrayList{
        "c.ccat",
        catalogHeader(22, 2) + groupRecord(2) + pictureRecord("a long picture name", 3, 0x08) + points(3) + colours(3)
            + pictureRecord("caf\x82", 0) + groupRecord(1) + pictureRecord("dots", 5)
            + points(5)} << true;
    QTest::newRow("animation") << QByteArrayList{
        "show/Main.catl/intro.pic",
        picture(3, points(3)),
        "show/Main.catl/outro.pic",
        trueColorPicture(2, points(2), colours(2)),
        "show/demo.ani",
        animationHead(3) + reference("Main", "intro") + reference("Main", "outro") + reference("Main", "intro")
            + trailer()} << true;
    // A palette of three colours, then one section in each of formats 0, 1, 4 and 5.
    QTest::newRow("ILDA of every format")
        << QByteArrayList{"i.ild",
                          Ilda::header(2, 3) + Ilda::colour(1, 2, 3) + Ilda::colour(9, 8, 7) + Ilda::colour(0, 0, 0)
                              + Ilda::header(0, 2) + Ilda::point3(-5, 5, -5, 0x40, 1) + Ilda::point3(6, 6, 6, 0x80, 2)
                              + Ilda::header(1, 1) + Ilda::point2(7, 7, 0, 0) + Ilda::header(4, 1)
                              + Ilda::truePoint3(1, 2, 3, 0, 11, 22, 33) + Ilda::header(5, 1)
                              + Ilda::truePoint2(4, 5, 0x40, 0, 0, 0) + Ilda::eofHeader()}
        << true;
}

void TestIldaWriter::roundTripGenerated()
{
    QFETCH(QByteArrayList, fileBytes);
    QFETCH(bool, fitsPalette);
    QString last;
    for (int i = 0; i + 1 < fileBytes.size(); i += 2)
        last = files->write(QString::fromLatin1(fileBytes[i]), fileBytes[i + 1]);
    const QList<Frame> original = load(last);
    QVERIFY(!original.isEmpty());
    compareRoundTrip(original, 4);
    // Format 0 is tried only when the colours fit a palette, since approximated colours would not
    // compare equal.
    if (fitsPalette)
        compareRoundTrip(original, 0);
}

void TestIldaWriter::convertCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("stderrText"); // "=": the losses of writing the same frames here
    QTest::addColumn<int>("writtenFormat");     // byte 7 of the file written, -1: no file

    using namespace Controller;
    // Test files are made here in commandFiles, which outlives init, because data rows hold their
    // paths. The picture "none" has no points, so it becomes an empty frame.
    const QString catalog = commandFiles.write(QStringLiteral("lib.ccat"),
                                               catalogHeader(4, 1) + groupRecord(2) + pictureRecord("star", 3)
                                                   + points(3) + pictureRecord("none", 0));
    Ilda::HeaderFields named;
    // Control characters in both name and company give 2 replaced names when written.
    named.name = "a\x01z";
    named.company = "tab\tco";
    const QString controlNames
        = commandFiles.write(QStringLiteral("names.ild"),
                             Ilda::header(5, 1, named) + Ilda::truePoint2(0, 0, 0, 1, 1, 1) + Ilda::eofHeader());
    const QString flat = commandFiles.write(
        QStringLiteral("flat.ild"), Ilda::header(5, 1) + Ilda::truePoint2(1, 2, 0, 3, 4, 5) + Ilda::eofHeader());
    // Red is i % 256, green 0 or 128 by i / 256 and blue i * 7, so the 300 colours are all
    // distinct and format 0 must approximate them.
    QByteArray manyColours = Ilda::header(5, 300);
    for (int i = 0; i < 300; ++i)
        manyColours += Ilda::truePoint2(qint16(i), 0, 0, quint8(i % 256), quint8(i / 256 * 128), quint8(i * 7));
    const QString many = commandFiles.write(QStringLiteral("many.ild"), manyColours + Ilda::eofHeader());
    // Plain text with no ILDA header, so reading it fails.
    const QString text = commandFiles.write(QStringLiteral("text.ild"), "no laser here");
    const QString out = commandFiles.path(QStringLiteral("out.ild"));

    // The catalog written in 2D loses the z of 2 points and writes "none" as one blanked point.
    QTest::newRow("catalog to format 1")
        << QStringList{"--convert", catalog, "-o", out, "--format", "1"} << 0
        << QByteArray("z dropped: 2 points have a z other than 0, which format 1 (2D) cannot hold\n"
                      "frames without points: 1, each written as one blanked black point at the origin\n")
        << 1;
    QTest::newRow("names with control characters")
        << QStringList{"--convert", controlNames, "-o", out} << 0
        << QByteArray("characters replaced: 2 names or company names had characters outside printable Latin-1, "
                      "written as ?\n")
        << 5;
    // With no --format the catalog is written in format 4. "=" has the expected lines computed in
    // the test from the same frames.
    QTest::newRow("catalog, default format 4")
        << QStringList{"--convert", catalog, "-o", out} << 0 << QByteArray("=") << 4;
    // A 2D true-colour file defaults to format 5 and loses nothing, so standard error stays empty.
    QTest::newRow("2D file, default format 5") << QStringList{"--convert", flat, "-o", out} << 0 << QByteArray() << 5;
    Ilda::HeaderFields second;
    second.frameNumber = 1;
    second.totalFrames = 2;
    second.projector = 1;
    // The first frame loses 35184 - 32768 = 2416 points when read; the second names projector 1,
    // which is set to 0.
    const QString lost = commandFiles.write(QStringLiteral("lost.ild"),
                                            Ilda::header(0, 35184) + Ilda::points3(35184) + Ilda::header(0, 1, second)
                                                + Ilda::point3(1, 2, 3, 0x80, 4) + Ilda::eofHeader());
    QTest::newRow("points and projector lost when read")
        << QStringList{"--convert", lost, "-o", out} << 0
        << QByteArray("points beyond 32,768 in a frame, dropped when read: 2416\n"
                      "projector numbers set to 0: 1 frames\n")
        << 4;
    // "a picture" has nine characters, so the name is cut.
    const QString longName = commandFiles.write(QStringLiteral("a picture.pic"), picture(1, points(1)));
    QTest::newRow("picture name cut") << QStringList{"--convert", longName, "-o", out, "--format", "4"} << 0
                                      << QByteArray(
                                             "names cut: 1 names or company names were longer than 8 characters\n")
                                      << 4;
    // The --name=value forms of the options are accepted too.
    QTest::newRow("--convert=FILE --output=OUT")
        << QStringList{"--convert=" + flat, "--output=" + out, "--format=0"} << 0 << QByteArray() << 0;
    QTest::newRow("300 colours to format 0")
        << QStringList{"--convert", many, "-o", out, "--format", "0"} << 0 << QByteArray("=") << 0;
    // Each error row ends with status 1 and writtenFormat -1, meaning no output file may exist.
    QTest::newRow("no output") << QStringList{"--convert", flat} << 1
                               << QByteArray("No output file given (-o OUT.ild).\n") << -1;
    QTest::newRow("format 2") << QStringList{"--convert", flat, "-o", out, "--format", "2"} << 1
                              << QByteArray("Invalid format: 2 (use 0, 1, 4 or 5)\n") << -1;
    QTest::newRow("format without convert") << QStringList{"--info", flat, "--format", "4"} << 1
                                            << QByteArray("--format goes only with --convert.\n") << -1;
    QTest::newRow("unreadable input") << QStringList{"--convert", text, "-o", out} << 1
                                      << QByteArray("No ILDA header found!\n") << -1;
    const QString gone = commandFiles.path(QStringLiteral("gone/out.ild"));
    // The system's reason follows "Cannot write '...': ", so this row gives only the prefix.
    QTest::newRow("missing folder") << QStringList{"--convert", flat, "-o", gone} << 1
                                    << QStringLiteral("Cannot write '%1': ").arg(gone).toUtf8() << -1;
}

void TestIldaWriter::convertCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, stderrText);
    QFETCH(int, writtenFormat);
    const QString out = arguments.value(arguments.indexOf(QStringLiteral("-o")) + 1);
    // Removes any out.ild left by an earlier row, so the existence check reflects this run alone.
    QFile::remove(commandFiles.path(QStringLiteral("out.ild")));

    // No display is needed.
    const ProgramRun run = runProgram(arguments);
    QTEST(run.status, "status");
    QCOMPARE(run.standardOutput, QByteArray());
    const QByteArray &err = run.standardError;

    // In the rows that use "=", arguments.at(1) is the input file. Its frames are loaded and
    // written here in the same format, and the resulting loss lines become the expected standard
    // error.
    if (stderrText == "=") {
        // What writing the loaded frames here reports, line for line.
        const QList<Frame> frames = load(arguments.at(1));
        IldaWriter::Losses losses;
        writeToBytes(frames, writtenFormat, &losses);
        QVERIFY(losses.any());
        stderrText = IldaWriter::describe(losses, writtenFormat).join(QLatin1Char('\n')).toUtf8() + '\n';
    }
    // An expected text ending in ": " is only a prefix; the message must then be exactly one line,
    // whatever the system's reason.
    if (stderrText.endsWith(": "))
        QVERIFY2(err.startsWith(stderrText) && err.endsWith('\n') && err.count('\n') == 1, err.constData());
    else
        QCOMPARE(err, stderrText);

    const QString written = commandFiles.path(QStringLiteral("out.ild"));
    // A file must exist exactly when the row expects a format, so no failing run leaves one
    // behind.
    QCOMPARE(QFile::exists(written), writtenFormat >= 0);
    if (writtenFormat < 0)
        return;
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Byte 7 holds the first section's format; a format 0 write may open with a palette section of
    // format 2.
    QCOMPARE(int(bytes.at(7)), bytes.at(7) == 2 ? 2 : writtenFormat);
    // The end header, the last 32 bytes, carries the written format.
    QCOMPARE(int(bytes.at(bytes.size() - 32 + 7)), writtenFormat); // the end-of-file section
    QCOMPARE(findingsText(checkBytes(bytes)), QString());
    Q_UNUSED(out);
}

void TestIldaWriter::failedSaveLeavesOldFile()
{
    const QString path = files->write(QStringLiteral("show.ild"), QByteArray("the old file"));
    Frame big(QStringLiteral("big"), QString(), 0, 1);
    // Frame::MaxPoints points in each of two frames makes the file far larger than the 64 KiB
    // limit below.
    for (int i = 0; i < Frame::MaxPoints; ++i)
        big.addPoint(pt(qint16(i), 0, 0, false, 1, 2, 3));

    // A file system that takes no more than 64 KiB of a file, as a full disk
    // does: writing fails part of the way through.
    QString error;
    QVERIFY(runWithFileSizeLimit(64 * 1024, [&] { error = IldaWriter::save({big, big}, 4, path); }));

    // The error names the path and adds the system's reason after the colon.
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write '%1': ").arg(path)), qPrintable(error));
    QVERIFY(error.size() > QStringLiteral("Cannot write '%1': ").arg(path).size());
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The failed save leaves the old contents in place.
    QCOMPARE(old.readAll(), QByteArray("the old file"));
    QCOMPARE(QDir(files->path()).entryList(QDir::Files), QStringList{"show.ild"}); // no temporary file left

    // Without the limit the same save replaces the file.
    QCOMPARE(IldaWriter::save({big, big}, 4, path), QString());
    // The end header plus two sections of a 32-byte header and 10 bytes per point: 32 + 2 * (32 +
    // 10 * MaxPoints).
    QCOMPARE(QFileInfo(path).size(), 32 + 2 * (32 + qint64(Frame::MaxPoints) * 10));
}

void TestIldaWriter::saveIntoMissingFolder()
{
    const QString path = files->path(QStringLiteral("gone/out.ild"));
    // save does not create missing folders: it returns an error, and the folder still does not
    // exist afterwards.
    const QString error = IldaWriter::save(twoFrames(), 4, path);
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write '%1': ").arg(path)), qPrintable(error));
    QVERIFY(!QFileInfo::exists(files->path(QStringLiteral("gone"))));
}

// Runs every private slot as a test, with init before each.
QTEST_MAIN(TestIldaWriter)
#include "tst_ildawriter.moc"
