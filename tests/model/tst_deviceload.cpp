// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Loading bytes from a device as the file they stand for: the same frames,
// rows and message as loading that file, and a device that cannot be read
// ends the load with a message and an empty document.
#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "support/controllerwriter.h"
#include "support/faildevice.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// What a load left: its message, then every row and every frame with its
// points, as text, so that a comparison shows where two loads differ.
QStringList outcome(const QString &message, const FrameDocument &document, const InfoRowList &rows)
{
    // The message goes first, so a difference in it shows at the top of a failed comparison.
    QStringList lines{QStringLiteral("message: ") + message};
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        // Five columns per row are compared, and each row becomes one line with its cells joined
        // by '|'.
        for (int column = 0; column < 5; ++column)
            cells << rows.cellText(row, column);
        lines << QStringLiteral("row: ") + cells.join(QLatin1Char('|'));
    }
    // One line per frame, in document order: name, company, then every point as
    // x,y,z/blanked/red,green,blue.
    for (const Frame &frame : document.frames()) {
        QString line = QStringLiteral("frame %1 %2:").arg(frame.name(), frame.company());
        for (int i = 0; i < frame.pointCount(); ++i) {
            const FramePoint p = frame.point(i);
            line += QString::asprintf(" %d,%d,%d/%d/%d,%d,%d", p.x, p.y, p.z, p.blanked, p.red, p.green, p.blue);
        }
        lines << line;
    }
    return lines;
}

} // namespace

class TestDeviceLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sameAsFromTheFile_data();
    void sameAsFromTheFile();
    void failingDevice_data();
    void failingDevice();
    void deviceNotOpenForReading();

private:
    // Recreated in init, so each test function starts from an empty document; within one function,
    // later loads go into this same document.
    std::unique_ptr<FrameDocument> doc;
    // Holds the files a test writes, and is recreated with doc for each test function.
    std::unique_ptr<TestFiles> files;
};

// Runs once before all test functions, and the filter stays in force for the whole run.
void TestDeviceLoad::initTestCase()
{
    // The readers' diagnostics ("Unknown Extension Chunk!" and the like).
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

// The animation rows name "Main" with "a", "b" and "none", and only the first two pictures are
// written here.
void TestDeviceLoad::init()
{
    doc = std::make_unique<FrameDocument>();
    files = std::make_unique<TestFiles>();
    // The pictures the animations name.
    files->write(QStringLiteral("Main.catl/a.pic"), Controller::picture(3, Controller::points(3)));
    files->write(QStringLiteral("Main.catl/b.pic"),
                 Controller::trueColorPicture(2, Controller::points(2), Controller::colours(2)));
}

// Each row names a file and gives its bytes. The good loads of each format sit beside rows with a
// bad section, an unknown format or a missing picture.
void TestDeviceLoad::sameAsFromTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    using namespace Ilda;
    HeaderFields named;
    named.name = "first";
    named.company = "maker";
    QTest::newRow("ILDA with a palette") << "show.ild"
                                         << header(2, 2) + colour(1, 2, 3) + colour(4, 5, 6) + header(0, 3, named)
            + points3(3) + header(5, 1) + truePoint2(7, 8, 0, 9, 10, 11) + eofHeader();
    QTest::newRow("ILDA: bad section") << "bad.ild" << header(1, 2) + point2(1, 2, 0, 3);
    // The frame takes its name from the file name, so the device load must use the path it is
    // given just as the file load does.
    QTest::newRow("picture, named after the file")
        << "Sunrise over the sea.PIC" << Controller::picture(2, Controller::points(2), Controller::chunk(7, "x"));
    QTest::newRow("picture: unknown format") << "bad.pic" << QByteArray("\0\1", 2);
    QTest::newRow("catalog") << "shows.ccat"
                             << Controller::catalogHeader(22, 1) + Controller::groupRecord(2)
            + Controller::pictureRecord("one", 1, 0x08) + Controller::points(1) + Controller::colours(1)
            + Controller::pictureRecord("two", 2) + Controller::points(2);
    QTest::newRow("animation of pictures beside it")
        << "intro.ani"
        << Controller::animationHead(3) + Controller::reference("Main", "b") + Controller::reference("Main", "a")
            + Controller::reference("Main", "b") + Controller::trailer();
    QTest::newRow("animation: a picture missing")
        << "missing.ani"
        << Controller::animationHead(1) + Controller::reference("Main", "none") + Controller::trailer();
}

void TestDeviceLoad::sameAsFromTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // The bytes are written to a real file, so the file load and the device load read the same
    // content under the same path.
    const QString path = files->write(name, bytes);

    InfoRowList fromFile;
    // The file load runs first, and its outcome is captured before the device load replaces what
    // it put in the document.
    const QString fileMessage = loadReportingMessage(*doc, path, fromFile);
    const QStringList expected = outcome(fileMessage, *doc, fromFile);

    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    InfoRowList fromDevice;
    // The same path goes alongside the buffer, so anything taken from the name, or looked up
    // beside the file, matches between the two loads.
    const QString deviceMessage = loadReportingMessage(*doc, buffer, path, fromDevice);
    QCOMPARE(outcome(deviceMessage, *doc, fromDevice), expected);
    // A failed load leaves neither frames nor rows; a good one has some.
    QCOMPARE(doc->frameCount() > 0, deviceMessage.isEmpty());
}

// Each row gives FailDevice the bytes and a byte count, failAfter, and gives the message the load
// must end with.
void TestDeviceLoad::failingDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("failAfter");
    QTest::addColumn<QString>("message");

    using namespace Ilda;
    const QByteArray show = header(0, 2) + points3(2) + header(0, 1) + points3(1) + eofHeader();
    // show starts with a format 0 section made of a 32-byte header and two 8-byte records. So 48 =
    // 32 + 2 * 8 is the end of that section, and 40 falls inside its second record.
    QTest::newRow("ILDA after a section") << "show.ild" << show << qint64(48) << "Error reading file!";
    QTest::newRow("ILDA inside records") << "show.ild" << show << qint64(40) << "Invalid data section (Format 0)!";
    QTest::newRow("picture") << "a.pic" << Controller::picture(3, Controller::points(3)) << qint64(20)
                             << "Unknown file format!";
}

void TestDeviceLoad::failingDevice()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, failAfter);
    QFETCH(QString, message);

    FailDevice device(bytes, failAfter);
    InfoRowList rows;
    // A leftover row shows that a failed load also clears rows it did not add.
    rows.addRow(QStringLiteral("left"), QStringLiteral("over"), QString(), 1, QString());
    QCOMPARE(loadReportingMessage(*doc, device, name, rows), message);
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(rows.rowCount(), 0);
}

// A closed buffer and a write-only buffer both end the load at once, with the open message naming
// the path.
void TestDeviceLoad::deviceNotOpenForReading()
{
    const QString name = files->path(QStringLiteral("show.ild"));
    QByteArray bytes = Ilda::header(0, 1) + Ilda::points3(1) + Ilda::eofHeader();
    QBuffer closed(&bytes);
    InfoRowList rows;
    QCOMPARE(loadReportingMessage(*doc, closed, name, rows), QStringLiteral("Cannot open '%1'!").arg(name));

    QBuffer writeOnly(&bytes);
    QVERIFY(writeOnly.open(QIODevice::WriteOnly));
    QCOMPARE(loadReportingMessage(*doc, writeOnly, name, rows), QStringLiteral("Cannot open '%1'!").arg(name));
    // Checked after the second load: neither of the two loads added frames or rows.
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(rows.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestDeviceLoad)
#include "tst_deviceload.moc"
