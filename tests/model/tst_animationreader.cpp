// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "support/controllerwriter.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace Controller;

namespace {

// readAnimation returns this message for malformed or cut animation bytes, and also for a
// referenced picture that fails to parse.
const QString unknownFormat = QStringLiteral("Unknown file format!");

// A picture whose single point has the given x.
QByteArray markedPicture(qint16 x, int count = 1)
{
    // Point i of the picture has y = i, so each point is distinct. For example, markedPicture(2,
    // 3) holds (2,0), (2,1) and (2,2), all with x 2.
    QByteArray pts = point(x, 0, 0, 8);
    for (int i = 1; i < count; ++i)
        pts += point(x, qint16(i), 0, 8);
    return picture(quint16(count), pts);
}

} // namespace

// QtTest runs init() before every test function and every data row. Each case therefore starts
// with a new document, info list and file area.
class TestAnimationReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void picturesFromCatalogFolders();
    void fieldsAndTrailer_data();
    void fieldsAndTrailer();
    void repeatedReferencesSharePoints();
    void symbolicLinkInPath();
    void missingPictureNamesBuiltPath();
    void onlyRegularFilesAreOpened();
    void namesWithSeparatorsAreRefused_data();
    void namesWithSeparatorsAreRefused();
    void namesWithDotsAndControllerCharacters();
    void failingPictureInTheMiddle();
    void fileNameErrors();

private:
    // The canonical form of the file area's path. Expected messages are built on it because
    // readAnimation names canonical paths, even when reached through links or dot-dot parts.
    QString folder() const { return QFileInfo(files->path()).canonicalFilePath(); }

    std::unique_ptr<FrameDocument> doc;
    std::unique_ptr<InfoRowList> info;
    std::unique_ptr<TestFiles> files;
};

void TestAnimationReader::init()
{
    doc = std::make_unique<FrameDocument>();
    info = std::make_unique<InfoRowList>();
    files = std::make_unique<TestFiles>();
}

// Catalog folders are looked up beside the animation as <catalog>.catl. Frames follow the order of
// the references, not of the folders, so frame 1 comes from Extra. Info columns checked: 0 is the
// format, 1 the picture name, and 3 the point count (outro has 3).
void TestAnimationReader::picturesFromCatalogFolders()
{
    files->write(QStringLiteral("shows/a/Main.catl/intro.pic"), markedPicture(1));
    files->write(QStringLiteral("shows/a/Main.catl/outro.pic"), markedPicture(2, 3));
    files->write(QStringLiteral("shows/a/Extra.catl/intro.pic"), trueColorPicture(1, point(3, 0, 0, 0), colours(1)));
    const QString ani = files->write(QStringLiteral("shows/a/demo.ani"),
                                     animationHead(3) + reference("Main", "intro") + reference("Extra", "intro")
                                         + reference("Main", "outro") + trailer("xyz"));
    QCOMPARE(doc->readAnimation(ani, *info), QString());
    QCOMPARE(doc->frameCount(), 3);
    QCOMPARE(info->rowCount(), 3);
    QCOMPARE(doc->frames().at(0).point(0).x, qint16(1));
    QCOMPARE(doc->frames().at(1).point(0).x, qint16(3));
    QCOMPARE(doc->frames().at(2).point(0).x, qint16(2));
    QCOMPARE(info->cellText(0, 0), QStringLiteral("Brennix Picture (Indexed Color)"));
    QCOMPARE(info->cellText(0, 1), QStringLiteral("intro"));
    QCOMPARE(info->cellText(1, 0), QStringLiteral("Brennix Picture (True Color)"));
    QCOMPARE(info->cellText(1, 1), QStringLiteral("intro"));
    QCOMPARE(info->cellText(2, 1), QStringLiteral("outro"));
    QCOMPARE(info->cellText(2, 3), QStringLiteral("3"));
}

// Each row gives the animation bytes, the message expected (empty on success), and the frame and
// row count expected when it succeeds.
void TestAnimationReader::fieldsAndTrailer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("frames"); // on success

    const QByteArray ref = reference("C", "p");
    // An animation with no references reads without error and yields no frames.
    QTest::newRow("empty animation") << animationHead(0) + trailer() << QString() << 0;
    QTest::newRow("one reference") << animationHead(1) + ref + trailer() << QString() << 1;
    // The reader stops after the trailer and ignores any bytes behind it.
    QTest::newRow("bytes behind the trailer") << animationHead(1) + ref + trailer("ab") + "more" << QString() << 1;
    // The second field is the version. Any value but 0 is refused with its own message, even when
    // written in the five-byte long form.
    QTest::newRow("version 1") << varUInt(0) + varUInt(1) << QStringLiteral("Unknown file version!") << 0;
    QTest::newRow("version 2^32-1, long form")
        << varUInt(0) + varUInt(0xFFFFFFFF, 5) + "\xff" << QStringLiteral("Unknown file version!") << 0;
    // Version 0 is accepted in long form as well, so the reader judges the decoded value and not
    // the encoding length. The field order shown is field 1, version, title, six fixed bytes,
    // reference count, references, trailer.
    QTest::newRow("version 0, long form")
        << varUInt(0) + varUInt(0, 5) + varString("t") + QByteArray(6, '\0') + varUInt(1, 3) + ref + trailer()
        << QString() << 1;
    // Field 1 is accepted with any value (here 200) in 1-, 3- and 5-byte encodings. The six fixed
    // bytes may hold anything.
    for (int size : {1, 3, 5}) {
        QTest::newRow(qPrintable(QStringLiteral("field 1 in %1 bytes").arg(size)))
            << varUInt(200, size) + varUInt(0) + varString("title") + QByteArray(6, '\1') + varUInt(1) + ref + trailer()
            << QString() << 1;
    }
    // Field 1's encoding ends before it is complete.
    QTest::newRow("field 1 cut") << QByteArray("\xfe\x01") << unknownFormat << 0;
    QTest::newRow("version missing") << varUInt(0) << unknownFormat << 0;
    // A title length of 257 is refused even though 300 bytes follow it.
    QTest::newRow("title too long") << varUInt(0) + varUInt(0) + varUInt(257) + QByteArray(300, 't') << unknownFormat
                                    << 0;
    // Only five of the six fixed bytes are present. The next row has all six but nothing after
    // them.
    QTest::newRow("fixed field cut") << varUInt(0) + varUInt(0) + varString("t") + "12345" << unknownFormat << 0;
    QTest::newRow("count missing") << varUInt(0) + varUInt(0) + varString("t") + "123456" << unknownFormat << 0;
    // The reference stops after its catalog name.
    QTest::newRow("picture name missing") << animationHead(1) + varString("C") << unknownFormat << 0;
    QTest::newRow("trailer length missing") << animationHead(1) + ref << unknownFormat << 0;
    // The trailer declares three bytes but only two follow.
    QTest::newRow("trailer short") << animationHead(1) + ref + varUInt(3) + "ab" << unknownFormat << 0;
    // No real file holds 2^31 references or a trailer of 2^31 bytes.
    QTest::newRow("2^31 references") << animationHead(0x80000000) + ref + trailer() << unknownFormat << 0;
    QTest::newRow("trailer of 2^31") << animationHead(1) + ref + varUInt(0x80000000) + "abc" << unknownFormat << 0;
}

// C.catl/p.pic exists, so every reference in the rows resolves. On success, frameCount and the
// info rows must both equal the row's frames column.
void TestAnimationReader::fieldsAndTrailer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    files->write(QStringLiteral("C.catl/p.pic"), markedPicture(5));
    const QString ani = files->write(QStringLiteral("test.ani"), bytes);
    QCOMPARE(doc->readAnimation(ani, *info), message);
    if (message.isEmpty()) {
        QTEST(doc->frameCount(), "frames");
        QTEST(info->rowCount(), "frames");
    }
}

void TestAnimationReader::repeatedReferencesSharePoints()
{
    // Each picture file is read once; its later references repeat the frame
    // (sharing the points) and the row.
    files->write(QStringLiteral("C.catl/a.pic"), markedPicture(1, 500));
    // b is a two-point true-colour picture, while a is indexed with 500 points.
    files->write(QStringLiteral("C.catl/b.pic"), trueColorPicture(2, points(2), colours(2)));
    QByteArray bytes = animationHead(1000);
    // Indices 2, 5, 8 and so on reference b, giving 333 b frames and 667 a frames.
    for (int i = 0; i < 1000; ++i)
        bytes += reference("C", i % 3 == 2 ? "b" : "a");
    const QString ani = files->write(QStringLiteral("loop.ani"), bytes + trailer());
    QCOMPARE(doc->readAnimation(ani, *info), QString());
    QCOMPARE(doc->frameCount(), 1000);
    QCOMPARE(info->rowCount(), 1000);
    const Frame first = doc->frames().at(0);
    for (int i = 0; i < 1000; ++i) {
        const Frame frame = doc->frames().at(i);
        const bool isB = i % 3 == 2;
        QCOMPARE(frame.pointCount(), isB ? 2 : 500);
        QCOMPARE(info->cellText(i, 1), isB ? QStringLiteral("b") : QStringLiteral("a"));
        QCOMPARE(info->cellText(i, 0),
                 isB ? QStringLiteral("Brennix Picture (True Color)")
                     : QStringLiteral("Brennix Picture (Indexed Color)"));
        // Equal data pointers show that the a frames share one point buffer rather than holding
        // copies.
        if (!isB)
            QCOMPARE(frame.constData(), first.constData());
    }
    // The last of a's 500 points still holds its own y of 499 after all the sharing.
    QCOMPARE(first.point(499), (FramePoint{1, 499, 0, 0, 0, 255, 0}));
}

// intro resolves through the link and gives one frame, then the read stops at the missing "gone".
// The message names the path under real, not under link.
void TestAnimationReader::symbolicLinkInPath()
{
    files->write(QStringLiteral("real/Main.catl/intro.pic"), markedPicture(7));
    const QByteArray bytes = animationHead(2) + reference("Main", "intro") + reference("Main", "gone") + trailer();
    files->write(QStringLiteral("real/demo.ani"), bytes);
    QVERIFY(QFile::link(files->path(QStringLiteral("real")), files->path(QStringLiteral("link"))));
    // The catalog folder is looked up beside the file the link leads to.
    const QString ani = files->path(QStringLiteral("link/demo.ani"));
    QCOMPARE(doc->readAnimation(ani, *info),
             QStringLiteral("Cannot open '%1'!").arg(folder() + QStringLiteral("/real/Main.catl/gone.pic")));
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(doc->frames().at(0).point(0).x, qint16(7));
}

// The catalog Other does not exist. Reading the same file by a dot-dot path and by its direct path
// must give the same message.
void TestAnimationReader::missingPictureNamesBuiltPath()
{
    files->write(QStringLiteral("x/y/Main.catl/intro.pic"), markedPicture(7));
    const QString ani
        = files->write(QStringLiteral("x/y/demo.ani"), animationHead(1) + reference("Other", "intro") + trailer());
    // Reached through a relative path with a dot-dot part: the built path is
    // canonical all the same.
    const QString roundabout = files->path(QStringLiteral("x/../x/y/demo.ani"));
    QVERIFY(QFileInfo::exists(roundabout));
    const QString expected
        = QStringLiteral("Cannot open '%1'!").arg(folder() + QStringLiteral("/x/y/Other.catl/intro.pic"));
    QCOMPARE(doc->readAnimation(roundabout, *info), expected);
    QCOMPARE(doc->readAnimation(ani, *info), expected);
}

// A pipe under a picture's name would block the read forever; a folder
// cannot be read. Both end the read with the picture's open message.
void TestAnimationReader::onlyRegularFilesAreOpened()
{
    // A directory named folder.pic and a FIFO named pipe.pic stand where pictures are expected.
    const QString catalog = files->path(QStringLiteral("show/Main.catl"));
    QVERIFY(QDir().mkpath(catalog + QStringLiteral("/folder.pic")));
    const QByteArray pipe = QFile::encodeName(catalog + QStringLiteral("/pipe.pic"));
    QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
    // demo.ani is rewritten for each name. The single reference fails each time, so no frame is
    // added.
    for (const char *name : {"pipe", "folder"}) {
        const QString ani
            = files->write(QStringLiteral("show/demo.ani"), animationHead(1) + reference("Main", name) + trailer());
        const QString path = folder() + QStringLiteral("/show/Main.catl/%1.pic").arg(QLatin1String(name));
        QCOMPARE(doc->readAnimation(ani, *info), QStringLiteral("Cannot open '%1'!").arg(path));
        QCOMPARE(doc->frameCount(), 0);
    }
}

// builtTail is the path the message names, relative to show/. A separator in either name is
// refused even though a file exists at that path.
void TestAnimationReader::namesWithSeparatorsAreRefused_data()
{
    QTest::addColumn<QByteArray>("catalog");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("builtTail");
    QTest::newRow("picture leaves the folder")
        << QByteArray("C") << QByteArray("../../outside/x") << "C.catl/../../outside/x.pic";
    QTest::newRow("catalog with slash") << QByteArray("inner/C") << QByteArray("x") << "inner/C.catl/x.pic";
    // A backslash is refused as well, although on this file system it is an ordinary name
    // character and the file show/C.catl/..\x.pic exists.
    QTest::newRow("backslash") << QByteArray("C") << QByteArray("..\\x") << "C.catl/..\\x.pic";
}

void TestAnimationReader::namesWithSeparatorsAreRefused()
{
    QFETCH(QByteArray, catalog);
    QFETCH(QByteArray, picture);
    QFETCH(QString, builtTail);
    // Every file the references could reach exists: only the refusal keeps
    // them from being read.
    files->write(QStringLiteral("outside/x.pic"), markedPicture(1));
    files->write(QStringLiteral("show/inner/C.catl/x.pic"), markedPicture(2));
    files->write(QStringLiteral("show/C.catl/..\\x.pic"), markedPicture(3));
    files->write(QStringLiteral("show/C.catl/x.pic"), markedPicture(4));
    // The first reference reads x.pic (x 4). The second is refused, so one frame with x 4 remains
    // and none of the files with x 1, 2 or 3 are read.
    const QString ani = files->write(QStringLiteral("show/demo.ani"),
                                     animationHead(2) + reference("C", "x") + reference(catalog, picture) + trailer());
    QCOMPARE(doc->readAnimation(ani, *info),
             QStringLiteral("Cannot open '%1'!").arg(folder() + QStringLiteral("/show/") + builtTail));
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(doc->frames().at(0).point(0).x, qint16(4));
}

void TestAnimationReader::namesWithDotsAndControllerCharacters()
{
    // Names are inserted whole and decoded through the controller character
    // set: 0x81 is u with diaeresis. A name of ".." stays inside the folder
    // because the endings are always appended.
    files->write(QStringLiteral("M\u00fcller.catl/a.b.pic"), markedPicture(1));
    // Appending the endings gives "...catl" and "...pic", which are plain names inside the folder.
    files->write(QStringLiteral("...catl/...pic"), markedPicture(2));
    const QString ani
        = files->write(QStringLiteral("demo.ani"),
                       animationHead(2) + reference("M\x81ller", "a.b") + reference("..", "..") + trailer());
    QCOMPARE(doc->readAnimation(ani, *info), QString());
    QCOMPARE(doc->frameCount(), 2);
    // The name column shows "a" for the picture "a.b", although the file read is a.b.pic.
    QCOMPARE(info->cellText(0, 1), QStringLiteral("a"));
    QCOMPARE(doc->frames().at(1).point(0).x, qint16(2));
}

void TestAnimationReader::failingPictureInTheMiddle()
{
    files->write(QStringLiteral("C.catl/good.pic"), markedPicture(1));
    // bad.pic holds only a picture header, so parsing it fails with unknownFormat.
    files->write(QStringLiteral("C.catl/bad.pic"), pictureHeader(3, 0, 0));
    const QString ani = files->write(QStringLiteral("demo.ani"),
                                     animationHead(3) + reference("C", "good") + reference("C", "bad")
                                         + reference("C", "good") + trailer());
    // The read stops at bad, keeping the first good frame and its row. The third reference is
    // never read.
    QCOMPARE(doc->readAnimation(ani, *info), unknownFormat);
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(info->rowCount(), 1);

    // Loading through the front end clears the document and info list on failure, so no frames or
    // rows remain and the current index is 0.
    QCOMPARE(loadReportingMessage(*doc, ani, *info), unknownFormat);
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(doc->currentIndex(), 0);
    QCOMPARE(info->rowCount(), 0);
}

void TestAnimationReader::fileNameErrors()
{
    // An empty name is refused before any file access.
    QCOMPARE(doc->readAnimation(QString(), *info), QStringLiteral("No file specified!"));
    const QString missing = files->path(QStringLiteral("missing.ani"));
    // For a missing file, the message names the path as given, not a canonical path.
    QCOMPARE(doc->readAnimation(missing, *info), QStringLiteral("Cannot open '%1'!").arg(missing));
}

QTEST_MAIN(TestAnimationReader)
#include "tst_animationreader.moc"
