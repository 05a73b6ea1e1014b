// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Ilda;

class TestIldaReader : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void results_data();
    void results();

    void diagnostics_data();
    void diagnostics();

    void decodesEveryFormat();
    void defaultPaletteColours();
    void paletteAppliesPerProjectorToLaterSections();
    void paletteSectionStoresAtMost256Entries();
    void secondLoadStartsFromDefaultPalettes();
    void longSectionKeeps32768Points();
    void headerTexts_data();
    void headerTexts();
    void rowsDescribeEverySection();
    void failureKeepsEarlierSectionsUntilFrontEndClears();
    void sectionsAcrossBlockBoundaries();
    void emptyFileNameAndMissingFile();

private:
    QString read(const QByteArray &bytes);

    std::unique_ptr<FrameDocument> doc;
    std::unique_ptr<InfoRowList> info;
    std::unique_ptr<TestFiles> files;
};

void TestIldaReader::init()
{
    doc = std::make_unique<FrameDocument>();
    info = std::make_unique<InfoRowList>();
    files = std::make_unique<TestFiles>();
}

QString TestIldaReader::read(const QByteArray &bytes)
{
    return doc->readIlda(files->write(QStringLiteral("test.ild"), bytes), *info);
}

void TestIldaReader::results_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("rows");

    const QByteArray three = header(0, 3) + points3(3);

    QTest::newRow("empty file") << QByteArray() << "No ILDA header found!" << 0 << 0;
    QTest::newRow("text file") << QByteArray("just some text\n") << "No ILDA header found!" << 0 << 0;
    QTest::newRow("zeros") << QByteArray(5000, '\0') << "No ILDA header found!" << 0 << 0;
    QTest::newRow("signature cut") << QByteArray("xxILD") << "No ILDA header found!" << 0 << 0;
    QTest::newRow("one section and end header") << three + eofHeader() << "" << 1 << 1;
    QTest::newRow("no end header") << three << "" << 1 << 1;
    QTest::newRow("only end header") << eofHeader() << "" << 0 << 0;
    QTest::newRow("junk before and between")
        << QByteArray("\x00\xffIL junk ILD") + three + QByteArray("IILDILD\x7f") + three + eofHeader() << "" << 2 << 2;
    QTest::newRow("data after end header") << three + eofHeader() + three << "" << 1 << 1;
    QTest::newRow("format 3") << header(3, 1) + points3(1) << "Unknown format (3)!" << 0 << 0;
    QTest::newRow("format 3 end header") << three + eofHeader(3) << "Unknown format (3)!" << 1 << 1;
    QTest::newRow("reserved byte set") << header(0x01000000, 3) + points3(3) << "Unknown format (16777216)!" << 0 << 0;
    QTest::newRow("format 6") << header(6, 0) << "Unknown format (6)!" << 0 << 0;
    QTest::newRow("ascii format code") << header(0x30303000, 0) << "Unknown format (808464384)!" << 0 << 0;
    QTest::newRow("cut in header") << three + header(0, 3).left(20) << "Invalid ILDA header!" << 1 << 1;
    QTest::newRow("header right after signature ends") << QByteArray("ILDA") << "Invalid ILDA header!" << 0 << 0;
    QTest::newRow("cut in format 0") << header(0, 3) + points3(3).chopped(1) << "Invalid data section (Format 0)!" << 0
                                     << 0;
    QTest::newRow("cut in format 1") << header(1, 2) + point2(1, 2, 0, 0) + QByteArray(5, '\0')
                                     << "Invalid data section (Format 1)!" << 0 << 0;
    QTest::newRow("cut in format 2") << header(2, 2) + colour(1, 2, 3) + QByteArray(2, '\0')
                                     << "Invalid data section (Format 2)!" << 0 << 0;
    QTest::newRow("cut in format 4") << header(4, 1) + truePoint3(0, 0, 0, 0, 1, 2, 3).left(9)
                                     << "Invalid data section (Format 4)!" << 0 << 0;
    QTest::newRow("cut in format 5") << three + header(5, 1) << "Invalid data section (Format 5)!" << 1 << 1;
    QTest::newRow("last-point flag mid section")
        << header(0, 3) + point3(0, 0, 0, 0x80, 1) + point3(1, 1, 1, 0x80, 1) + point3(2, 2, 2, 0, 1) + eofHeader()
        << "" << 1 << 1;
    QTest::newRow("palette only") << header(2, 2) + colour(1, 2, 3) + colour(4, 5, 6) + eofHeader() << "" << 0 << 1;
}

void TestIldaReader::results()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, frames);
    QFETCH(int, rows);

    QCOMPARE(read(bytes), message);
    QCOMPARE(doc->frameCount(), frames);
    QCOMPARE(info->rowCount(), rows);
}

void TestIldaReader::diagnostics_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("debugMessage");

    const QByteArray section = header(1, 1) + point2(5, 5, 0, 0);
    QTest::newRow("missing end header") << section << "Missing end of file header!";
    QTest::newRow("data after end header") << section + eofHeader() + "more"
                                           << "Data follow after end of file header!";
    QTest::newRow("clean end") << section + eofHeader() << "";
}

void TestIldaReader::diagnostics()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, debugMessage);
    if (!debugMessage.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, debugMessage.toUtf8().constData());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(read(bytes), QString());
    QCOMPARE(doc->frameCount(), 1);
}

void TestIldaReader::decodesEveryFormat()
{
    const QByteArray bytes = header(0, 2) + point3(-32768, 32767, -5, 0x40, 0) + point3(1, 2, 3, 0xBF, 24)
        + header(1, 1) + point2(100, -100, 0, 40) + header(4, 1) + truePoint3(7, 8, 9, 0, 30, 20, 10) + header(5, 1)
        + truePoint2(-1, -2, 0x40, 200, 100, 50) + eofHeader();
    QCOMPARE(read(bytes), QString());
    QCOMPARE(doc->frameCount(), 4);

    const QList<Frame> &frames = doc->frames();
    QCOMPARE(frames[0].point(0), (FramePoint{-32768, 32767, -5, 1, 255, 0, 0}));
    QCOMPARE(frames[0].point(1), (FramePoint{1, 2, 3, 0, 0, 255, 0}));
    QCOMPARE(frames[1].point(0), (FramePoint{100, -100, 0, 0, 0, 0, 255}));
    // True colour: bytes blue, green, red in the file.
    QCOMPARE(frames[2].point(0), (FramePoint{7, 8, 9, 0, 30, 20, 10}));
    QCOMPARE(frames[3].point(0), (FramePoint{-1, -2, 0, 1, 200, 100, 50}));
}

void TestIldaReader::defaultPaletteColours()
{
    const QByteArray bytes = header(0, 4) + point3(0, 0, 0, 0, 0) + point3(0, 0, 0, 0, 63) + point3(0, 0, 0, 0, 64)
        + point3(0, 0, 0, 0, 200);
    QCOMPARE(read(bytes), QString());
    const Frame frame = doc->frames().at(0);
    auto rgb = [&](int i) { return QList<int>{frame.point(i).red, frame.point(i).green, frame.point(i).blue}; };
    QCOMPARE(rgb(0), (QList<int>{255, 0, 0}));
    QCOMPARE(rgb(1), (QList<int>{255, 32, 32}));
    QCOMPARE(rgb(2), (QList<int>{255, 255, 255}));
    QCOMPARE(rgb(3), (QList<int>{255, 255, 255}));
}

void TestIldaReader::paletteAppliesPerProjectorToLaterSections()
{
    HeaderFields projector1;
    projector1.projector = 1;
    const QByteArray bytes = header(0, 1, projector1) + point3(0, 0, 0, 0, 1) // before the palette
        + header(2, 2, projector1) + colour(10, 20, 30) + colour(40, 50, 60)  // palette of projector 1
        + header(0, 1) + point3(0, 0, 0, 0, 1)                                // projector 0
        + header(1, 2, projector1) + point2(0, 0, 0, 1) + point2(0, 0, 0, 2)  // after, projector 1
        + eofHeader();
    QCOMPARE(read(bytes), QString());
    QCOMPARE(doc->frameCount(), 3);
    const QList<Frame> &frames = doc->frames();
    QCOMPARE(frames[0].point(0), (FramePoint{0, 0, 0, 0, 255, 16, 0}));
    QCOMPARE(frames[1].point(0), (FramePoint{0, 0, 0, 0, 255, 16, 0}));
    QCOMPARE(frames[2].point(0), (FramePoint{0, 0, 0, 0, 40, 50, 60}));
    // Entries the palette did not set keep their defaults.
    QCOMPARE(frames[2].point(1), (FramePoint{0, 0, 0, 0, 255, 32, 0}));
}

void TestIldaReader::paletteSectionStoresAtMost256Entries()
{
    QByteArray palette = header(2, 300);
    for (int j = 0; j < 300; ++j)
        palette += colour(quint8(j), 1, 2);
    const QByteArray bytes = palette + header(0, 2) + point3(0, 0, 0, 0, 255) + point3(0, 0, 0, 0, 44) + eofHeader();
    QCOMPARE(read(bytes), QString());
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(doc->frames()[0].point(0), (FramePoint{0, 0, 0, 0, 255, 1, 2}));
    QCOMPARE(doc->frames()[0].point(1), (FramePoint{0, 0, 0, 0, 44, 1, 2}));
    QCOMPARE(info->rowCount(), 2);
    QCOMPARE(info->cellText(0, 0), QStringLiteral("2 = Color Palette for Indexed Color Frames"));
    QCOMPARE(info->cellText(0, 3), QStringLiteral("300"));
}

void TestIldaReader::secondLoadStartsFromDefaultPalettes()
{
    QCOMPARE(read(header(2, 1) + colour(1, 2, 3) + eofHeader()), QString());
    QCOMPARE(doc->paletteEntry(0, 0), (Rgb{1, 2, 3}));
    QCOMPARE(read(header(0, 1) + point3(0, 0, 0, 0, 0) + eofHeader()), QString());
    QCOMPARE(doc->frames().last().point(0), (FramePoint{0, 0, 0, 0, 255, 0, 0}));
}

void TestIldaReader::longSectionKeeps32768Points()
{
    const QByteArray bytes = header(0, 40000) + points3(40000) + header(1, 1) + point2(9, 9, 0, 0) + eofHeader();
    QCOMPARE(read(bytes), QString());
    QCOMPARE(doc->frameCount(), 2);
    QCOMPARE(doc->frames()[0].pointCount(), 32768);
    QCOMPARE(doc->frames()[0].point(32767).x, qint16(32767));
    QCOMPARE(info->cellText(0, 3), QStringLiteral("40000"));
    // The dropped records were consumed: the next section is read normally.
    QCOMPARE(doc->frames()[1].point(0).x, qint16(9));
}

void TestIldaReader::headerTexts_data()
{
    QTest::addColumn<QByteArray>("nameField");
    QTest::addColumn<QString>("name");

    QTest::newRow("eight bytes") << QByteArray("ABCDEFGH") << "ABCDEFGH";
    QTest::newRow("zero at 3") << QByteArray("abc\0efgh", 8) << "abc";
    QTest::newRow("latin-1") << QByteArray("caf\xe9") << QString::fromUtf8("café");
    QTest::newRow("trailing blanks kept") << QByteArray(".dec    ") << ".dec    ";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestIldaReader::headerTexts()
{
    QFETCH(QByteArray, nameField);
    QFETCH(QString, name);
    HeaderFields fields;
    fields.name = nameField;
    fields.company = nameField;
    fields.frameNumber = 65535;
    fields.totalFrames = 4660;
    QCOMPARE(read(header(0, 1, fields) + points3(1)), QString());
    const Frame frame = doc->frames().at(0);
    QCOMPARE(frame.name(), name);
    QCOMPARE(frame.company(), name);
    QCOMPARE(frame.frameNumber(), 65535);
    QCOMPARE(frame.totalFrames(), 4660);
    QCOMPARE(info->cellText(0, 1), name);
    QCOMPARE(info->cellText(0, 2), name);
}

void TestIldaReader::rowsDescribeEverySection()
{
    HeaderFields fields;
    fields.name = "pal";
    fields.projector = 200;
    const QByteArray bytes = header(0, 1) + points3(1) + header(1, 0xFFFF) + QByteArray(0xFFFF * 6, '\0')
        + header(2, 1, fields) + colour(1, 1, 1) + header(4, 1) + truePoint3(0, 0, 0, 0, 0, 0, 0) + header(5, 1)
        + truePoint2(0, 0, 0, 0, 0, 0) + eofHeader();
    QCOMPARE(read(bytes), QString());
    const QStringList expected[] = {
        {"0 = 3D Coordinates with Indexed Color", "", "", "1", "0"},
        {"1 = 2D Coordinates with Indexed Color", "", "", "65535", "0"},
        {"2 = Color Palette for Indexed Color Frames", "pal", "", "1", "200"},
        {"4 = 3D Coordinates with True Color", "", "", "1", "0"},
        {"5 = 2D Coordinates with True Color", "", "", "1", "0"},
    };
    QCOMPARE(info->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells << info->cellText(row, column);
        QCOMPARE(cells, expected[row]);
    }
}

void TestIldaReader::failureKeepsEarlierSectionsUntilFrontEndClears()
{
    const QByteArray bytes = header(0, 1) + points3(1) + header(0, 2) + points3(1);
    QCOMPARE(read(bytes), QStringLiteral("Invalid data section (Format 0)!"));
    // The reader leaves what it had; the front end empties the document.
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(info->rowCount(), 1);
}

// The reader walks the file in large blocks: signatures, headers and records
// that straddle block boundaries must read exactly as any others.
void TestIldaReader::sectionsAcrossBlockBoundaries()
{
    QRandomGenerator random(1234);
    QByteArray bytes;
    QList<FramePoint> expectedFirst;
    QList<int> expectedCounts;
    while (bytes.size() < 3 * 1024 * 1024 + 5000) {
        const int junk = int(random.bounded(4));
        bytes += QByteArray(junk, 'I');
        const int n = 1 + int(random.bounded(20000));
        const qint16 x = qint16(random.bounded(65536) - 32768);
        bytes += header(4, quint16(n)) + truePoint3(x, 1, 2, 0, 3, 4, 5);
        bytes += QByteArray((n - 1) * 10, '\x11');
        expectedFirst << FramePoint{x, 1, 2, 0, 3, 4, 5};
        expectedCounts << n;
    }
    QCOMPARE(read(bytes + eofHeader()), QString());
    QCOMPARE(doc->frameCount(), expectedCounts.size());
    for (int f = 0; f < expectedCounts.size(); ++f) {
        const Frame &frame = doc->frames().at(f);
        QCOMPARE(frame.pointCount(), expectedCounts[f]);
        QCOMPARE(frame.point(0), expectedFirst[f]);
        QCOMPARE(frame.point(frame.pointCount() - 1).x, expectedCounts[f] > 1 ? qint16(0x1111) : expectedFirst[f].x);
    }
}

void TestIldaReader::emptyFileNameAndMissingFile()
{
    QCOMPARE(doc->readIlda(QString(), *info), QStringLiteral("No file specified!"));
    const QString missing = files->path(QStringLiteral("nowhere/none.ild"));
    QCOMPARE(doc->readIlda(missing, *info), QStringLiteral("Cannot open '%1'!").arg(missing));
    QCOMPARE(doc->readIlda(files->path(), *info), QStringLiteral("Cannot open '%1'!").arg(files->path()));
}

QTEST_MAIN(TestIldaReader)
#include "tst_ildareader.moc"
