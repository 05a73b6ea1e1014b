// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Every reader over a device that fails part-way: a read error is never taken
// for the end of the data, and never for a success.
#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "support/controllerwriter.h"
#include "support/faildevice.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTest>

#include <limits>
#include <memory>

namespace {

enum class Reader { Ilda, Picture, Catalog, Animation };

constexpr qint64 Never = std::numeric_limits<qint64>::max();

const QString unknownFormat = QStringLiteral("Unknown file format!");

QByteArray ildaShow()
{
    using namespace Ilda;
    return header(0, 2) + points3(2) + header(2, 2) + colour(1, 2, 3) + colour(4, 5, 6) + header(5, 1)
        + truePoint2(1, 2, 0, 3, 4, 5) + eofHeader();
}

QByteArray pictureFile()
{
    using namespace Controller;
    return picture(3, points(3), chunk(7, "abc") + chunk(2, colours(3)));
}

QByteArray catalogFile()
{
    using namespace Controller;
    return catalogHeader(22, 2, 3) + "xyz" + groupRecord(1) + pictureRecord("a", 2) + points(2) + groupRecord(1)
        + pictureRecord("b", 1, 0x08) + points(1) + colours(1);
}

QByteArray animationFile()
{
    using namespace Controller;
    return animationHead(2) + reference("C", "a") + reference("C", "b") + trailer("tail");
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestReadErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void failingRead_data();
    void failingRead();
    void everyFailureFails_data();
    void everyFailureFails();

private:
    QString read(Reader reader, QIODevice &device);

    std::unique_ptr<FrameDocument> doc;
    InfoRowList rows;
    TestFiles files;
};

void TestReadErrors::initTestCase()
{
    // The readers' diagnostics ("Unknown Extension Chunk!" and the like) would
    // fill the log of the sweeps below.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestReadErrors::init()
{
    doc = std::make_unique<FrameDocument>();
    rows.clear();
    // The pictures the animations name.
    files.write(QStringLiteral("C.catl/a.pic"), Controller::picture(1, Controller::points(1)));
    files.write(QStringLiteral("C.catl/b.pic"), Controller::picture(2, Controller::points(2)));
}

QString TestReadErrors::read(Reader reader, QIODevice &device)
{
    switch (reader) {
    case Reader::Ilda:
        return doc->readIlda(device, rows);
    case Reader::Picture:
        return doc->readPicture(device, QStringLiteral("name"), rows);
    case Reader::Catalog:
        return doc->readCatalog(device, rows);
    case Reader::Animation:
        return doc->readAnimation(device, QFileInfo(files.path()).canonicalFilePath(), rows);
    }
    return QString();
}

void TestReadErrors::failingRead_data()
{
    using namespace Ilda;
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("failAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("frames"); // what the reader leaves for the front end to clear

    const QByteArray section = header(0, 2) + points3(2); // 48 bytes
    const QByteArray show = section + eofHeader();
    QTest::newRow("ILDA: fails after a section") << Reader::Ilda << show << qint64(48) << "Error reading file!" << 1;
    QTest::newRow("ILDA: fails inside the next signature")
        << Reader::Ilda << show << qint64(50) << "Error reading file!" << 1;
    QTest::newRow("ILDA: the same bytes ending there") << Reader::Ilda << show.left(48) << Never << "" << 1;
    QTest::newRow("ILDA: fails before any header")
        << Reader::Ilda << QByteArray("junk") + show << qint64(3) << "No ILDA header found!" << 0;
    QTest::newRow("ILDA: fails inside a header") << Reader::Ilda << show << qint64(10) << "Invalid ILDA header!" << 0;
    QTest::newRow("ILDA: fails inside records")
        << Reader::Ilda << show << qint64(40) << "Invalid data section (Format 0)!" << 0;
    QTest::newRow("ILDA: fails inside a palette") << Reader::Ilda << header(2, 2) + colour(1, 2, 3) + colour(4, 5, 6)
                                                  << qint64(36) << "Invalid data section (Format 2)!" << 0;
    QTest::newRow("ILDA: fails after the end header") << Reader::Ilda << show << qint64(show.size()) << "" << 1;

    const QByteArray pic = pictureFile();
    QTest::newRow("picture: fails inside the header") << Reader::Picture << pic << qint64(5) << unknownFormat << 0;
    QTest::newRow("picture: fails inside a chunk") << Reader::Picture << pic << qint64(20) << unknownFormat << 0;
    QTest::newRow("picture: fails inside the colours") << Reader::Picture << pic << qint64(40) << unknownFormat << 0;
    QTest::newRow("picture: fails inside the points")
        << Reader::Picture << pic << qint64(pic.size() - 1) << unknownFormat << 0;
    QTest::newRow("picture: whole") << Reader::Picture << pic << qint64(pic.size()) << "" << 1;

    const QByteArray catalog = catalogFile();
    QTest::newRow("catalog: fails inside the skipped block")
        << Reader::Catalog << catalog << qint64(17) << unknownFormat << 0;
    QTest::newRow("catalog: fails inside the second group")
        << Reader::Catalog << catalog << qint64(19 + 22 + 46 + 16 + 5) << unknownFormat << 1;
    QTest::newRow("catalog: fails inside the colours")
        << Reader::Catalog << catalog << qint64(catalog.size() - 2) << unknownFormat << 1;
    QTest::newRow("catalog: whole") << Reader::Catalog << catalog << qint64(catalog.size()) << "" << 2;

    const QByteArray animation = animationFile();
    QTest::newRow("animation: fails inside the head")
        << Reader::Animation << animation << qint64(3) << unknownFormat << 0;
    QTest::newRow("animation: fails inside the second reference")
        << Reader::Animation << animation << qint64(animation.size() - 8) << unknownFormat << 1;
    QTest::newRow("animation: fails inside the trailer")
        << Reader::Animation << animation << qint64(animation.size() - 1) << unknownFormat << 2;
    QTest::newRow("animation: whole") << Reader::Animation << animation << qint64(animation.size()) << "" << 2;
}

void TestReadErrors::failingRead()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, failAfter);
    FailDevice device(bytes, failAfter);
    QTEST(read(reader, device), "message");
    QTEST(doc->frameCount(), "frames");
}

void TestReadErrors::everyFailureFails_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ILDA") << Reader::Ilda << ildaShow();
    QTest::newRow("picture") << Reader::Picture << pictureFile();
    QTest::newRow("catalog") << Reader::Catalog << catalogFile();
    QTest::newRow("animation") << Reader::Animation << animationFile();
}

// The file reads in full; a device that fails at any point before its last
// byte makes the read fail, whatever the reader was doing at that point.
void TestReadErrors::everyFailureFails()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, bytes);
    for (qint64 failAfter = 0; failAfter <= bytes.size(); ++failAfter) {
        for (QIODevice::OpenMode mode :
             {QIODevice::OpenMode(QIODevice::ReadOnly), QIODevice::ReadOnly | QIODevice::Unbuffered}) {
            doc = std::make_unique<FrameDocument>();
            rows.clear();
            FailDevice device(bytes, failAfter, mode);
            const QString message = read(reader, device);
            const QByteArray where = "failing after " + QByteArray::number(failAfter) + " bytes";
            if (failAfter < bytes.size())
                QVERIFY2(!message.isEmpty(), where.constData());
            else
                QVERIFY2(message.isEmpty(), qPrintable(message));
        }
    }
}

QTEST_MAIN(TestReadErrors)
#include "tst_readerrors.moc"
