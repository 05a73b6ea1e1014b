// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "support/controllerwriter.h"
#include "support/testfiles.h"

#include <QTest>

#include <memory>

using namespace Controller;

namespace {

// The format names the info list shows in column 0.
const QString unknownFormat = QStringLiteral("Unknown file format!");
const QString indexedFormat = QStringLiteral("Brennix Picture (Indexed Color)");
const QString trueColorFormat = QStringLiteral("Brennix Picture (True Color)");

// A picture record and its data; the point records' x counts up from x0.
QByteArray catalogPicture(const QByteArray &name, int count, int x0 = 0, quint8 flags = 0,
                          const QByteArray &colourRecords = QByteArray())
{
    // Point i has x = x0 + i, with y and z 0 and the fourth field 4. For example, ("a", 2, 100)
    // gives x 100 and 101. colourRecords are appended unchanged after the points.
    QByteArray pts;
    for (int i = 0; i < count; ++i)
        pts += point(qint16(x0 + i), 0, 0, 4);
    return pictureRecord(name, quint16(count), flags) + pts + colourRecords;
}

} // namespace

class TestCatalogReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void structure_data();
    void structure();
    void trueColourFromVersion22();
    void groupsAndPicturesInFileOrder();
    void pictureNames();
    void failureKeepsEarlierPicturesUntilFrontEndClears();
    void fileNameErrors();

private:
    QString read(const QByteArray &bytes);

    std::unique_ptr<FrameDocument> doc;
    std::unique_ptr<InfoRowList> info;
    std::unique_ptr<TestFiles> files;
};

void TestCatalogReader::init()
{
    doc = std::make_unique<FrameDocument>();
    info = std::make_unique<InfoRowList>();
    files = std::make_unique<TestFiles>();
}

// Each call rewrites test.ccat with the bytes and returns readCatalog's message.
QString TestCatalogReader::read(const QByteArray &bytes)
{
    return doc->readCatalog(files->write(QStringLiteral("test.ccat"), bytes), *info);
}

// pointCounts holds one entry per frame expected on success.
void TestCatalogReader::structure_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("pointCounts"); // frames on success

    // One group of one picture "a" with two points starting at x 100, reused by several rows.
    const QByteArray one = groupRecord(1) + catalogPicture("a", 2, 100);
    // A header cut to 15 bytes is refused.
    QTest::newRow("15 bytes") << catalogHeader(4, 0).left(15) << unknownFormat << QList<int>();
    // Version 3 is refused with the general format message, while version 4 is read.
    QTest::newRow("version 3") << catalogHeader(3, 1) + one << unknownFormat << QList<int>();
    QTest::newRow("version 4") << catalogHeader(4, 1) + one << QString() << QList<int>{2};
    QTest::newRow("empty catalog") << catalogHeader(4, 0) << QString() << QList<int>();
    QTest::newRow("bytes after the last group") << catalogHeader(4, 1) + one + "junk" << QString() << QList<int>{2};
    // catalogHeader's third argument declares a block that is skipped after the header. Nine bytes
    // of a declared ten fail.
    QTest::newRow("skipped block of 10") << catalogHeader(4, 1, 10) + QByteArray(10, '\xee') + one << QString()
                                         << QList<int>{2};
    QTest::newRow("skipped block cut") << catalogHeader(4, 0, 10) + QByteArray(9, '\xee') << unknownFormat
                                       << QList<int>();
    // No real file has a block of 2^31 bytes or more to skip.
    QTest::newRow("skipped block of 2^31") << catalogHeader(4, 1, 0x80000000) + one << unknownFormat << QList<int>();
    // A group's record declares how many pictures follow it, so groupRecord(0) adds no frame. The
    // header here counts three groups.
    QTest::newRow("groups without pictures")
        << catalogHeader(4, 3) + groupRecord(0) + groupRecord(0) + one << QString() << QList<int>{2};
    QTest::newRow("picture without points")
        << catalogHeader(4, 1) + groupRecord(1) + catalogPicture("e", 0) << QString() << QList<int>{0};
    // The second group's record is cut after 21 bytes.
    QTest::newRow("group record cut") << catalogHeader(4, 2) + one + groupRecord(1).left(21) << unknownFormat
                                      << QList<int>();
    QTest::newRow("picture record cut") << catalogHeader(4, 1) + groupRecord(1) + pictureRecord("a", 0).left(45)
                                        << unknownFormat << QList<int>();
    // Dropping the last byte cuts the second point.
    QTest::newRow("points cut") << catalogHeader(4, 1) + one.left(one.size() - 1) << unknownFormat << QList<int>();
    // The header counts two groups but only one follows.
    QTest::newRow("group missing") << catalogHeader(4, 2) + one << unknownFormat << QList<int>();
}

// Frame contents are checked only on success. Every two-point row comes from one, so its first x
// must be 100.
void TestCatalogReader::structure()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QList<int>, pointCounts);
    QCOMPARE(read(bytes), message);
    if (!message.isEmpty())
        return;
    QCOMPARE(doc->frameCount(), pointCounts.size());
    QCOMPARE(info->rowCount(), pointCounts.size());
    for (int i = 0; i < pointCounts.size(); ++i) {
        QCOMPARE(doc->frames().at(i).pointCount(), pointCounts.at(i));
        QCOMPARE(info->cellText(i, 3), QString::number(pointCounts.at(i)));
    }
    if (!pointCounts.isEmpty() && pointCounts.first() == 2)
        QCOMPARE(doc->frames().at(0).point(0).x, qint16(100));
}

void TestCatalogReader::trueColourFromVersion22()
{
    // Version 21 ignores the flag: no colour records follow, and the next
    // picture record starts right behind the points.
    const QByteArray cols = colour(80, 255, 255) + colour(80, 255, 255);
    // Picture "old" sets flag 0x08 but stays indexed. "next" is read from the bytes right after
    // old's points.
    QByteArray v21
        = catalogHeader(21, 1) + groupRecord(2) + catalogPicture("old", 2, 0, 0x08) + catalogPicture("next", 1, 50);
    QCOMPARE(read(v21), QString());
    QCOMPARE(info->cellText(0, 0), indexedFormat);
    QCOMPARE(info->cellText(1, 1), QStringLiteral("next"));
    QCOMPARE(doc->frames().at(1).point(0).x, qint16(50));
    QCOMPARE(doc->frames().at(0).point(0).red, quint8(255)); // index 4

    // Version 22: the colour records follow the points; other flag bits
    // change nothing.
    init();
    // Flag 0x08 makes a picture true colour, taking one colour record per point. "plain" has every
    // other bit set and stays indexed, while "last" has all bits set, including 0x08.
    QByteArray v22 = catalogHeader(22, 1) + groupRecord(3) + catalogPicture("new", 2, 0, 0x08, cols)
        + catalogPicture("plain", 1, 60, 0xF7) + catalogPicture("last", 1, 70, 0xFF, colour(0, 0, 9));
    QCOMPARE(read(v22), QString());
    QCOMPARE(info->rowCount(), 3);
    QCOMPARE(info->cellText(0, 0), trueColorFormat);
    QCOMPARE(info->cellText(1, 0), indexedFormat);
    QCOMPARE(info->cellText(2, 0), trueColorFormat);
    const FramePoint green = doc->frames().at(0).point(1);
    // Point 1's colour comes from the second colour record, not from its colour index.
    QCOMPARE(QList<int>({green.red, green.green, green.blue}), QList<int>({0, 255, 0}));
    QCOMPARE(doc->frames().at(1).point(0).x, qint16(60));
    QCOMPARE(doc->frames().at(2).point(0).red, quint8(9));
}

void TestCatalogReader::groupsAndPicturesInFileOrder()
{
    // Two groups, the first with two pictures and the second with three. The frames must still
    // come out as one run in file order.
    QByteArray bytes = catalogHeader(4, 2) + groupRecord(2);
    for (int i = 0; i < 5; ++i) {
        if (i == 2)
            bytes += groupRecord(3);
        bytes += catalogPicture("pic" + QByteArray::number(i), i + 1, i * 10);
    }
    QCOMPARE(read(bytes), QString());
    QCOMPARE(doc->frameCount(), 5);
    QCOMPARE(info->rowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(info->cellText(i, 1), QStringLiteral("pic%1").arg(i));
        // Columns 2 and 4 stay empty for catalog pictures, and no frame gets a name.
        QCOMPARE(info->cellText(i, 2), QString());
        QCOMPARE(info->cellText(i, 4), QString());
        QCOMPARE(doc->frames().at(i).pointCount(), i + 1);
        QCOMPARE(doc->frames().at(i).point(0).x, qint16(i * 10));
        QCOMPARE(doc->frames().at(i).name(), QString());
    }
}

void TestCatalogReader::pictureNames()
{
    // The names test length, the controller character set and embedded zero bytes.
    const QByteArray bytes = catalogHeader(4, 1) + groupRecord(3) + catalogPicture("ABCDEFGHIJKLMNOP", 0)
        + catalogPicture("a\x9e\x81\xfe", 0) + catalogPicture(QByteArray("x\0yz", 4), 0);
    QCOMPARE(read(bytes), QString());
    // A 16-character name is kept whole.
    QCOMPARE(info->cellText(0, 1), QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(info->cellText(1, 1), QStringLiteral("a?\u00fc\u20ac"));
    // The name ends at its first zero byte, so "x\0yz" reads as "x".
    QCOMPARE(info->cellText(2, 1), QStringLiteral("x"));
}

void TestCatalogReader::failureKeepsEarlierPicturesUntilFrontEndClears()
{
    // The file ends inside the third picture's points.
    const QByteArray whole = catalogHeader(4, 1) + groupRecord(3) + catalogPicture("a", 2) + catalogPicture("b", 2)
        + catalogPicture("c", 2);
    // Three bytes are dropped from the end, cutting into the third picture's points. The first two
    // frames and rows stay after the failure.
    const QString path = files->write(QStringLiteral("cut.ccat"), whole.left(whole.size() - 3));
    QCOMPARE(doc->readCatalog(path, *info), unknownFormat);
    QCOMPARE(doc->frameCount(), 2);
    QCOMPARE(info->rowCount(), 2);

    // The front-end load clears what the failed read left behind.
    QCOMPARE(loadReportingMessage(*doc, path, *info), unknownFormat);
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(info->rowCount(), 0);
}

void TestCatalogReader::fileNameErrors()
{
    // An empty name is refused before any file access.
    QCOMPARE(doc->readCatalog(QString(), *info), QStringLiteral("No file specified!"));
    const QString missing = files->path(QStringLiteral("missing.ccat"));
    QCOMPARE(doc->readCatalog(missing, *info), QStringLiteral("Cannot open '%1'!").arg(missing));
}

QTEST_MAIN(TestCatalogReader)
#include "tst_catalogreader.moc"
