// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "support/controllerwriter.h"
#include "support/testfiles.h"

#include <QColor>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Controller;

namespace {

// Text that readPicture returns when the file cannot be read as a picture; the tests below expect
// it for every refused layout.
const QString unknownFormat = QStringLiteral("Unknown file format!");
// Text of column 0 in the info row when the reader keeps the indexed palette, which is also the
// case when no usable colour chunk was found.
const QString indexedFormat = QStringLiteral("Brennix Picture (Indexed Color)");
// Text of column 0 when a complete type-2 colour chunk was read.
const QString trueColorFormat = QStringLiteral("Brennix Picture (True Color)");

// Reset before each read in headerAndChunks and compared with the row's expected count afterwards.
int unknownChunkMessages = 0;
// Filled by qInstallMessageHandler and put back once the read is done, so the counting handler is
// only active during one read.
QtMessageHandler previousHandler = nullptr;

// Counts the reader's diagnostics, so that a test also sees where none was
// written; everything else goes on to the test framework.
void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && message == QLatin1String("Unknown Extension Chunk!"))
        ++unknownChunkMessages;
    else
        previousHandler(type, context, message);
}

// Three recognisable points: x = 11, 22, 33.
QByteArray threePoints()
{
    // Only the x values are checked later; the first and last show that the records were found at
    // the right offset.
    return point(11, 1, 0, 4) + point(22, 2, 0, 8) + point(33, 3, 0, 12);
}

} // namespace

// Tests FrameDocument::readPicture against hand-built files: header and extension-chunk layouts,
// colour lag, z negation, point limit, row naming and error texts.
class TestPictureReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs this before every test function and every data row, so each case starts with no
    // frames, no info rows and a fresh file folder.
    void init();

    void headerAndChunks_data();
    void headerAndChunks();
    void unknownChunkIsReportedOnTheDebugChannel();
    void laterColourChunkReplacesEarlier();
    void indexedColoursLagOneRecord();
    void statusBitsAndByteZero();
    void zIsNegatedAs16Bit_data();
    void zIsNegatedAs16Bit();
    void trueColourMatchesQColorFromHsv();
    void trueColourLagsAndKnownColours();
    void longPictureKeepsFirst32768Points();
    void rowName_data();
    void rowName();
    void failureAddsNothing();
    void fileNameErrors();

private:
    // Writes the bytes to a file under the given name and reads it. Frames and rows pile up when
    // one test calls this more than once.
    QString read(const QByteArray &bytes, const QString &name = QStringLiteral("test.pic"));

    // Recreated in init; counts are checked against 0 or 1 on that basis.
    std::unique_ptr<FrameDocument> doc;
    std::unique_ptr<InfoRowList> info;
    // Owns the folder the test files are written into.
    std::unique_ptr<TestFiles> files;
};

void TestPictureReader::init()
{
    doc = std::make_unique<FrameDocument>();
    info = std::make_unique<InfoRowList>();
    files = std::make_unique<TestFiles>();
}

QString TestPictureReader::read(const QByteArray &bytes, const QString &name)
{
    // The result is the error text, empty on success.
    return doc->readPicture(files->write(name, bytes), *info);
}

void TestPictureReader::headerAndChunks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("format");  // row format on success
    QTest::addColumn<int>("diagnostics"); // "Unknown Extension Chunk!" messages

    const QByteArray pts = threePoints();
    const QByteArray cols = colours(3);

    // Too short for a whole header, so the read is refused.
    QTest::newRow("13 bytes") << pictureHeader(4, 0, 0).left(13) << unknownFormat << QString() << 0;
    // Header versions below 4 are refused even though the points are complete.
    for (quint16 version : {0, 1, 2, 3})
        QTest::newRow(qPrintable(QStringLiteral("version %1").arg(version)))
            << pictureHeader(version, 3, 0) + pts << unknownFormat << QString() << 0;
    QTest::newRow("version 4") << pictureHeader(4, 3, 0) + pts << QString() << indexedFormat << 0;
    // No upper limit on the version: the largest 16-bit value still reads.
    QTest::newRow("version 65535") << pictureHeader(65535, 3, 0) + pts << QString() << indexedFormat << 0;
    QTest::newRow("bytes behind the points")
        << pictureHeader(4, 3, 0) + pts + "tail" << QString() << indexedFormat << 0;
    // 23 bytes cannot hold all three records, so the count in the header is not met.
    QTest::newRow("points cut") << pictureHeader(4, 3, 0) + pts.left(23) << unknownFormat << QString() << 0;
    // Both odd filler lengths must be skipped exactly, or the x values 11 and 33 would not be
    // found.
    QTest::newRow("filler of 5") << pictureHeader(4, 3, 5) + "fffff" + pts << QString() << indexedFormat << 0;
    QTest::newRow("filler of 7") << pictureHeader(4, 3, 7) + "fffffff" + pts << QString() << indexedFormat << 0;
    QTest::newRow("filler cut") << pictureHeader(4, 0, 5) + "fff" << unknownFormat << QString() << 0;
    // An 8-byte area holding only 7 bytes cannot supply a full chunk head.
    QTest::newRow("chunk head cut") << pictureHeader(4, 0, 8) + "0123456" << unknownFormat << QString() << 0;
    // Area of 20 bytes is the chunk head plus the 12 bytes of three colours, as the row "colour
    // chunk, no points" shows the head alone fills 8.
    QTest::newRow("colour chunk exact") << pictureHeader(4, 3, 20) + chunk(2, cols) + pts << QString()
                                        << trueColorFormat << 0;
    // Extra bytes inside the colour chunk are ignored; the colours still count.
    QTest::newRow("colour chunk + 6") << pictureHeader(4, 3, 26) + chunk(2, cols + "extra!") + pts << QString()
                                      << trueColorFormat << 0;
    // One byte short of three colours: the chunk is skipped and the picture stays indexed.
    QTest::newRow("colour chunk - 1") << pictureHeader(4, 3, 19) + chunk(2, cols.left(11)) + pts << QString()
                                      << indexedFormat << 0;
    QTest::newRow("colour chunk then filler")
        << pictureHeader(4, 3, 23) + chunk(2, cols) + "fff" + pts << QString() << trueColorFormat << 0;
    // 31 = 11 bytes for the type-9 chunk plus 20 for the colour chunk; the unknown one is reported
    // once and reading goes on.
    QTest::newRow("unknown chunk then colour chunk")
        << pictureHeader(4, 3, 31) + chunk(9, "abc") + chunk(2, cols) + pts << QString() << trueColorFormat << 1;
    QTest::newRow("colour chunk cut") << pictureHeader(4, 3, 20) + chunk(2, cols).left(15) << unknownFormat << QString()
                                      << 0;
    QTest::newRow("colour chunk, no points")
        << pictureHeader(4, 0, 8) + chunkHead(2, 0) << QString() << trueColorFormat << 0;
    QTest::newRow("no points, no chunk") << pictureHeader(4, 0, 0) << QString() << indexedFormat << 0;
    // A chunk that claims more than the extension area holds is refused at
    // once rather than walked into the point records.
    QTest::newRow("chunk longer than the area")
        << pictureHeader(4, 3, 12) + chunkHead(7, 5) + "abcd" + pts << unknownFormat << QString() << 0;
    // A declared length of 12 with only 8 bytes left in the area fails the whole read.
    QTest::newRow("colour chunk longer than the area")
        << pictureHeader(4, 3, 16) + chunkHead(2, 12) + cols + pts << unknownFormat << QString() << 0;
    // A length with the top bit set is still reported once as unknown, then the read fails rather
    // than the length being taken as negative or wrapping.
    QTest::newRow("chunk of 2^31 bytes") << pictureHeader(4, 0, 0xFFFFFFFF) + chunkHead(7, 0x80000000) + pts
                                         << unknownFormat << QString() << 1;
    // An area that runs past the end of the file fails after the first chunk inside it was
    // reported.
    QTest::newRow("extension longer than the file")
        << pictureHeader(4, 3, 1000) + chunk(9, "abc") + pts << unknownFormat << QString() << 1;
}

void TestPictureReader::headerAndChunks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, format);
    QFETCH(int, diagnostics);
    // Any warning during the read fails the row; debug messages are not warnings, so they are
    // counted by the handler instead.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    unknownChunkMessages = 0;
    // The counter is cleared before installing the handler so earlier rows cannot leak into this
    // row's count.
    previousHandler = qInstallMessageHandler(countingHandler);
    const QString result = read(bytes);
    // Restored before any QCOMPARE, because a failing comparison returns from the function and
    // would leave the counting handler installed.
    qInstallMessageHandler(previousHandler);
    QCOMPARE(result, message);
    QCOMPARE(unknownChunkMessages, diagnostics);
    // A failed read must leave both the document and the info list empty.
    if (!message.isEmpty()) {
        QCOMPARE(doc->frameCount(), 0);
        QCOMPARE(info->rowCount(), 0);
        return;
    }
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(info->rowCount(), 1);
    QCOMPARE(info->cellText(0, 0), format);
    const Frame frame = doc->frames().at(0);
    // Column 3 shows the point count as decimal text.
    QCOMPARE(info->cellText(0, 3), QString::number(frame.pointCount()));
    // The points are found where they start, whatever came before them.
    if (frame.pointCount() == 3) {
        QCOMPARE(frame.point(0).x, qint16(11));
        QCOMPARE(frame.point(2).x, qint16(33));
    }
}

void TestPictureReader::unknownChunkIsReportedOnTheDebugChannel()
{
    // Type 7: reported once and skipped. A short type-2 chunk is skipped
    // silently.
    QTest::ignoreMessage(QtDebugMsg, "Unknown Extension Chunk!");
    // Guards that the skipped short type-2 chunk raises no warning of its own.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QByteArray ext = chunk(7, "seven") + chunk(2, "ab");
    // picture() is given the extension bytes; the second point still being x = 22 shows both
    // chunks were stepped over exactly.
    QCOMPARE(read(picture(3, threePoints(), ext)), QString());
    QCOMPARE(doc->frames().at(0).point(1).x, qint16(22));
    QCOMPARE(info->cellText(0, 0), indexedFormat);
}

void TestPictureReader::laterColourChunkReplacesEarlier()
{
    const QByteArray pts = point(0, 0, 0, 0) + point(1, 1, 1, 0);
    // Hue byte 0 maps to red and hue byte 80 to 80 * 3 / 2 = 120 degrees, green.
    const QByteArray ext = chunk(2, colour(0, 255, 255) + colour(0, 255, 255)) // red
        + chunk(2, colour(80, 255, 255) + colour(80, 255, 255));               // green
    QCOMPARE(read(picture(2, pts, ext)), QString());
    const FramePoint p = doc->frames().at(0).point(1);
    // Point 1 takes the colour of record 0 from the later table, green, so the second chunk
    // replaced the first rather than being ignored.
    QCOMPARE(QColor(p.red, p.green, p.blue), QColor(0, 255, 0));
}

void TestPictureReader::indexedColoursLagOneRecord()
{
    // Indices 4, 8, 12 (red, green, blue) with blanked flags 1, 0, 0: each
    // point after the first shows the record before it.
    const QByteArray pts = point(1, 2, 3, 0x40 | 4) + point(4, 5, 6, 8) + point(7, 8, 9, 12);
    QCOMPARE(read(picture(3, pts)), QString());
    const Frame frame = doc->frames().at(0);
    // Fields are x, y, z, blanked flag, then red, green, blue; z is stored negated.
    QCOMPARE(frame.pointCount(), 3);
    QCOMPARE(frame.point(0), (FramePoint{1, 2, -3, 1, 255, 0, 0}));
    // Point 1 repeats record 0's red and blanking; point 2 repeats record 1's green and unblanked
    // state.
    QCOMPARE(frame.point(1), (FramePoint{4, 5, -6, 1, 255, 0, 0}));
    QCOMPARE(frame.point(2), (FramePoint{7, 8, -9, 0, 0, 255, 0}));
    QCOMPARE(frame.name(), QString());
    QCOMPARE(frame.company(), QString());
    // A picture file carries no name, company or frame position, so these stay at empty and a
    // single frame of one.
    QCOMPARE(frame.frameNumber(), 0);
    QCOMPARE(frame.totalFrames(), 1);
}

void TestPictureReader::statusBitsAndByteZero()
{
    // Bit 7 and byte 0 mean nothing; indices 16..63 are white. Each point
    // shows the record before it, so the expectations are shifted by one.
    const QList<QPair<quint8, FramePoint>> cases = {
        {0x80, {0, 0, 0, 0, 255, 255, 255}},    {0x40 | 5, {0, 0, 0, 1, 255, 128, 0}},
        {0xC0 | 13, {0, 0, 0, 1, 128, 0, 255}}, {15, {0, 0, 0, 0, 255, 0, 128}},
        {16, {0, 0, 0, 0, 255, 255, 255}},      {63, {0, 0, 0, 0, 255, 255, 255}},
        {1, {0, 0, 0, 0, 255, 128, 128}},       {0x3F | 0x80, {0, 0, 0, 0, 255, 255, 255}},
    };
    // Each case record is followed by another, so case i appears in point i + 1; the trailing
    // plain record gives the last case a successor.
    QByteArray pts;
    for (const auto &c : cases)
        pts += point(0, 0, 0, c.first, 0xFF);
    pts += point(0, 0, 0, 0);
    // Count is cases plus the extra record, 9 here.
    QCOMPARE(read(picture(quint16(cases.size() + 1), pts)), QString());
    const Frame frame = doc->frames().at(0);
    // Point 0 shows its own record and is not checked.
    for (int i = 0; i < cases.size(); ++i)
        QCOMPARE(frame.point(i + 1), cases.at(i).second);
}

void TestPictureReader::zIsNegatedAs16Bit_data()
{
    QTest::addColumn<qint16>("stored");
    QTest::addColumn<qint16>("z");
    QTest::newRow("100") << qint16(100) << qint16(-100);
    QTest::newRow("-1") << qint16(-1) << qint16(1);
    QTest::newRow("0") << qint16(0) << qint16(0);
    QTest::newRow("32767") << qint16(32767) << qint16(-32767);
    // Negating -32768 in 16 bits gives -32768 again, so it is expected unchanged.
    QTest::newRow("-32768") << qint16(-32768) << qint16(-32768);
}

void TestPictureReader::zIsNegatedAs16Bit()
{
    QFETCH(qint16, stored);
    // x and y at the 16-bit extremes go through unchanged; only z is negated.
    QCOMPARE(read(picture(1, point(-32768, 32767, stored, 0))), QString());
    const FramePoint p = doc->frames().at(0).point(0);
    QCOMPARE(p.x, qint16(-32768));
    QCOMPARE(p.y, qint16(32767));
    QTEST(p.z, "z");
}

void TestPictureReader::trueColourMatchesQColorFromHsv()
{
    // Every hue byte with a spread of saturations and values, in an order
    // that mixes runs of equal colours with changes, against the toolkit's
    // own conversion. Hue bytes of 240 and up are black, without warnings.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QByteArray pts;
    QByteArray cols;
    QList<QColor> expected;
    int n = 0;
    for (int hue = 0; hue < 256; ++hue) {
        for (int sv : {0, 1, 77, 128, 200, 254, 255}) {
            const int s = sv;
            // v falls as the hue and saturation change, covering many values without a third loop.
            const int v = 255 - (sv * 7 + hue) % 256;
            // hue % 3 gives runs of one, two or three equal colours.
            for (int repeat = 0; repeat < (hue % 3) + 1; ++repeat) {
                cols += colour(quint8(hue), quint8(s), quint8(v), quint8(n));
                // Status index 0x3F is set but ignored in a true colour picture.
                pts += point(qint16(n), 0, 0, 0x3F);
                // Hue bytes 0..239 scale by 3 / 2 onto degrees 0..358; for example 160 becomes
                // 240, blue.
                expected << (hue >= 240 ? QColor(0, 0, 0) : QColor::fromHsv(hue * 3 / 2, s, v));
                ++n;
            }
        }
    }
    // 256 hues give 86 runs of one, 85 of two and 85 of three, times 7, so 3577 points, well under
    // the 32768 kept points.
    QVERIFY(n < 32768);
    QCOMPARE(read(trueColorPicture(quint16(n), pts, cols)), QString());
    const Frame frame = doc->frames().at(0);
    QCOMPARE(frame.pointCount(), n);
    // Starts at 1 because point i shows the colour of record i - 1.
    for (int i = 1; i < n; ++i) {
        const FramePoint p = frame.point(i);
        const QColor want = expected.at(i - 1);
        if (QColor(p.red, p.green, p.blue) != QColor(want.red(), want.green(), want.blue()))
            QFAIL(qPrintable(QStringLiteral("point %1: got %2,%3,%4 want %5,%6,%7")
                                 .arg(i)
                                 .arg(p.red)
                                 .arg(p.green)
                                 .arg(p.blue)
                                 .arg(want.red())
                                 .arg(want.green())
                                 .arg(want.blue())));
    }
}

void TestPictureReader::trueColourLagsAndKnownColours()
{
    // Point colours and blanking come from the record before; in a true
    // colour picture the status index is ignored.
    const QByteArray pts
        = point(0, 0, 0, 0x40 | 4) + point(1, 0, 0, 4) + point(2, 0, 0, 4) + point(3, 0, 0, 4) + point(4, 0, 0, 4);
    // colour(0, 0, 77) has no saturation, so it reads as grey with all channels 77.
    const QByteArray cols = colour(160, 255, 255) + colour(0, 0, 77) + colour(240, 255, 255) + colour(255, 255, 255)
        + colour(40, 255, 255);
    // Every status index is 4, yet the colours below come from the colour table.
    QCOMPARE(read(trueColorPicture(5, pts, cols)), QString());
    const Frame frame = doc->frames().at(0);
    QCOMPARE(frame.point(0), (FramePoint{0, 0, 0, 1, 0, 0, 255}));  // own record: blue
    QCOMPARE(frame.point(1), (FramePoint{1, 0, 0, 1, 0, 0, 255}));  // record 0
    QCOMPARE(frame.point(2), (FramePoint{2, 0, 0, 0, 77, 77, 77})); // grey
    QCOMPARE(frame.point(3), (FramePoint{3, 0, 0, 0, 0, 0, 0}));    // hue byte 240: black
    QCOMPARE(frame.point(4), (FramePoint{4, 0, 0, 0, 0, 0, 0}));    // hue byte 255: black
    QCOMPARE(info->cellText(0, 0), trueColorFormat);
}

void TestPictureReader::longPictureKeepsFirst32768Points()
{
    // Only 32768 points are stored, but the info row still shows the count from the header.
    QCOMPARE(read(picture(40000, points(40000))), QString());
    const Frame frame = doc->frames().at(0);
    QCOMPARE(frame.pointCount(), 32768);
    QCOMPARE(frame.point(32767).x, qint16(32767));
    QCOMPARE(info->cellText(0, 3), QStringLiteral("40000"));

    // A second read adds a second row; 65535 is the largest count a 16-bit header field allows.
    QCOMPARE(read(picture(65535, points(65535))), QString());
    QCOMPARE(info->cellText(1, 3), QStringLiteral("65535"));
}

void TestPictureReader::rowName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // The row name is the file name without folder, up to its first dot, cut to 14 UTF-16 units.
    QTest::newRow("plain") << "intro.pic"
                           << "intro";
    QTest::newRow("up to first dot") << "intro.part2.pic"
                                     << "intro";
    QTest::newRow("cut to 14") << "abcdefghijklmnopqrst.pic"
                               << "abcdefghijklmn";
    // The dot in the folder name does not count; only the file name is cut at a dot.
    QTest::newRow("dotted folder") << "my.folder/laser.pic"
                                   << "laser";
    QTest::newRow("non-ASCII") << "Grüße.pic"
                               << "Grüße";
    // U+1F3B5 (a musical note) is two UTF-16 units. Cut between them, the
    // name keeps neither half.
    QTest::newRow("pair across the cut") << "abcdefghijklm\U0001F3B5z.pic"
                                         << "abcdefghijklm";
    // 12 + 2 = 14 units, so the whole pair fits.
    QTest::newRow("pair ends at the cut") << "abcdefghijkl\U0001F3B5z.pic"
                                          << "abcdefghijkl\U0001F3B5";
    // 11 + 2 + 1 = 14 units, so the letter after the pair is kept.
    QTest::newRow("pair before the cut") << "abcdefghijk\U0001F3B5zz.pic"
                                         << "abcdefghijk\U0001F3B5z";
    // 13 + 2 = 15 units; the cut at 14 would split the pair, so it is dropped.
    QTest::newRow("pair of 14 units exactly") << "abcdefghijklm\U0001F3B5.pic"
                                              << "abcdefghijklm";
}

void TestPictureReader::rowName()
{
    QFETCH(QString, file);
    QCOMPARE(read(picture(1, points(1)), file), QString());
    QCOMPARE(info->rowCount(), 1);
    QTEST(info->cellText(0, 1), "name");
    QCOMPARE(info->cellText(0, 2), QString()); // company
    QCOMPARE(info->cellText(0, 4), QString()); // projector
}

void TestPictureReader::failureAddsNothing()
{
    QCOMPARE(read(picture(2, points(2))), QString());
    // Header claims 3 points but only 2 follow, so the read is refused.
    QCOMPARE(read(picture(3, points(2))), unknownFormat);
    // The failed read left the first read's frame and row alone and added none.
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(info->rowCount(), 1);
}

void TestPictureReader::fileNameErrors()
{
    QCOMPARE(doc->readPicture(QString(), *info), QStringLiteral("No file specified!"));
    const QString missing = files->path(QStringLiteral("missing.pic"));
    // The missing path is quoted back in full in the error text.
    QCOMPARE(doc->readPicture(missing, *info), QStringLiteral("Cannot open '%1'!").arg(missing));
    QCOMPARE(doc->frameCount(), 0);
}

QTEST_MAIN(TestPictureReader)
#include "tst_picturereader.moc"
