// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"
#include "support/controllerwriter.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "ui/dialogs.h"
#include "ui/infowindow.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace Ilda;

// Qt Test runs each private slot as a test function, and a slot ending in _data fills the row
// table for the test of the same name, which then runs once per row.
class TestLoader : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts with a fresh document, info window and
    // file set; reassigning the pointers destroys the previous test's objects.
    void init();
    void ildaNames_data();
    void ildaNames();
    void readerChosenByNameEnding_data();
    void readerChosenByNameEnding();
    void failureEmptiesDocumentAndRows();
    void failuresReportTheirMessage_data();
    void failuresReportTheirMessage();
    void unreadableFile();
    void secondLoadReplacesFirst();
    void successWithoutFramesIsNoFailure();
    void messageBoxTitleAndText();
    void framesFromEarlierLoadsStayIntact();
    void smallLoadAfterLargeGivesMemoryBack();
    void frameListShrinksForTheNextLoad();
    void runningOutOfMemoryIsAMessage_data();
    void runningOutOfMemoryIsAMessage();
    void progressAndCancel_data();
    void progressAndCancel();

private:
    // The document under test, recreated in init so no test sees frames, current index or reporter
    // state left by another.
    std::unique_ptr<FrameDocument> doc;
    // Gets one row per loaded section; its rowCount is checked next to frameCount after loads to
    // show both are filled and emptied together.
    std::unique_ptr<InfoWindow> info;
    // Writes named files and returns their paths; its own path() is also loaded directly and must
    // give the "Cannot open" message.
    std::unique_ptr<TestFiles> files;
};

void TestLoader::init()
{
    doc = std::make_unique<FrameDocument>();
    info = std::make_unique<InfoWindow>();
    files = std::make_unique<TestFiles>();
}

void TestLoader::ildaNames_data()
{
    // Every row holds the same valid ILDA bytes, so a missing, unknown or doubled ending must
    // still leave the file to the ILDA reader.
    QTest::addColumn<QString>("name");
    QTest::newRow("ild") << "show.ild";
    QTest::newRow("ilda") << "show.ilda";
    QTest::newRow("txt") << "show.txt";
    QTest::newRow("no dot") << "show";
    QTest::newRow("pic then ild") << "show.pic.ild";
}

void TestLoader::ildaNames()
{
    QFETCH(QString, name);
    // One section of two points followed by the end header gives exactly one frame and one info
    // row, and an empty message means success.
    const QString path = files->write(name, header(0, 2) + points3(2) + eofHeader());
    QCOMPARE(loadReportingMessage(*doc, path, *info), QString());
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(info->rowCount(), 1);
}

void TestLoader::readerChosenByNameEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    // The same bytes, a valid picture, give a different answer from each
    // reader: the catalog reader finds 0x2222 groups that are not there, the
    // animation reader a version of 4, the ILDA reader no header.
    const QString picture;
    const QString catalog = QStringLiteral("Unknown file format!");
    const QString animation = QStringLiteral("Unknown file version!");
    const QString ilda = QStringLiteral("No ILDA header found!");
    // The empty picture message means success; endings match regardless of case, and only the
    // final ending counts, so .ccat.pic goes to the picture reader.
    QTest::newRow(".pic") << "a.pic" << picture;
    QTest::newRow(".PIC") << "a.PIC" << picture;
    QTest::newRow(".Pic") << "a.Pic" << picture;
    QTest::newRow(".ccat.pic") << "a.ccat.pic" << picture;
    QTest::newRow(".ccat") << "a.ccat" << catalog;
    QTest::newRow(".CCAT") << "a.CCAT" << catalog;
    QTest::newRow(".ani") << "a.ani" << animation;
    QTest::newRow(".ANI") << "a.ANI" << animation;
    // An ending must be whole and final to choose a reader, so .pic.ild, .pic2, apic and .catl all
    // fall back to the ILDA reader.
    QTest::newRow(".pic.ild") << "a.pic.ild" << ilda;
    QTest::newRow(".pic2") << "a.pic2" << ilda;
    QTest::newRow("pic without dot") << "apic" << ilda;
    QTest::newRow(".catl") << "a.catl" << ilda;
}

void TestLoader::readerChosenByNameEnding()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString path = files->write(name, Controller::picture(2, Controller::points(2)));
    QCOMPARE(loadReportingMessage(*doc, path, *info), message);
    // Success yields the picture's single frame, while any failure must leave the document empty.
    QCOMPARE(doc->frameCount(), message.isEmpty() ? 1 : 0);
    // Only when the picture reader ran does the first cell name the picture type.
    if (message.isEmpty())
        QCOMPARE(info->cellText(0, 0), QStringLiteral("Brennix Picture (Indexed Color)"));
}

void TestLoader::failureEmptiesDocumentAndRows()
{
    // Two good sections, then a cut one: the reader has added frames and rows
    // before it fails, and the front end must take them all away again.
    const QByteArray bytes = header(0, 2) + points3(2) + header(0, 2) + points3(2) + header(1, 5) + points3(1);
    // The third header promises five points but only one follows, so the reader fails inside a
    // format 1 section after two frames were already added.
    const QString path = files->write(QStringLiteral("cut.ild"), bytes);
    // The current index is set before the load, and after the failure it must read 0 with no
    // frames left.
    doc->setCurrentIndex(0);
    QCOMPARE(loadReportingMessage(*doc, path, *info), QStringLiteral("Invalid data section (Format 1)!"));
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(doc->currentIndex(), 0);
    QCOMPARE(info->rowCount(), 0);
}

void TestLoader::failuresReportTheirMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // An empty file, 100000 zero bytes and plain text all end with the same message, so a long run
    // of zeros is read through without any header being found.
    QTest::newRow("empty file") << "empty.ild" << QByteArray() << "No ILDA header found!";
    QTest::newRow("zeros") << "zeros.ild" << QByteArray(100000, '\0') << "No ILDA header found!";
    QTest::newRow("text") << "notes.txt" << QByteArray("hello\n") << "No ILDA header found!";
}

void TestLoader::failuresReportTheirMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = files->write(name, bytes);
    // QTEST compares the returned message with the row's "message" column.
    QTEST(loadReportingMessage(*doc, path, *info), "message");
    QCOMPARE(doc->frameCount(), 0);

    // Each row also checks an empty path and the files directory's path; the second message quotes
    // the path through arg.
    QCOMPARE(loadReportingMessage(*doc, QString(), *info), QStringLiteral("No file specified!"));
    QCOMPARE(loadReportingMessage(*doc, files->path(), *info), QStringLiteral("Cannot open '%1'!").arg(files->path()));
}

void TestLoader::unreadableFile()
{
    // A root user is not blocked by file permissions, so the open would succeed and the expected
    // message could never appear.
    if (geteuid() == 0)
        QSKIP("permissions do not stop root from reading");
    const QString path = files->write(QStringLiteral("locked.ild"), header(0, 1) + points3(1));
    // Only the owner's write bit is left, so opening for reading fails for an ordinary user.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    QCOMPARE(loadReportingMessage(*doc, path, *info), QStringLiteral("Cannot open '%1'!").arg(path));
}

void TestLoader::secondLoadReplacesFirst()
{
    // The first file has two one-point frames; the second holds one format 1 section of three
    // points backed by 18 zero bytes.
    const QString first = files->write(QStringLiteral("a.ild"), header(0, 1) + points3(1) + header(0, 1) + points3(1));
    const QString second = files->write(QStringLiteral("b.ild"), header(1, 3) + QByteArray(18, '\0'));
    QCOMPARE(loadReportingMessage(*doc, first, *info), QString());
    // Moving to the last frame, index 1, makes the later index check meaningful: the second load
    // must reset the current index to 0.
    doc->last();
    QCOMPARE(loadReportingMessage(*doc, second, *info), QString());
    QCOMPARE(doc->frameCount(), 1);
    QCOMPARE(doc->currentIndex(), 0);
    QCOMPARE(doc->currentFrame().pointCount(), 3);
    QCOMPARE(info->rowCount(), 1);
    // The single row describes the second file, so rows from the first load were removed rather
    // than kept.
    QCOMPARE(info->cellText(0, 0), QStringLiteral("1 = 2D Coordinates with Indexed Color"));
}

void TestLoader::successWithoutFramesIsNoFailure()
{
    // This section adds an info row but no frame, and the load still counts as success.
    const QString path = files->write(QStringLiteral("palette.ild"), header(2, 1) + colour(1, 2, 3) + eofHeader());
    QCOMPARE(loadReportingMessage(*doc, path, *info), QString());
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(info->rowCount(), 1);
}

void TestLoader::messageBoxTitleAndText()
{
    QWidget parent;
    QWidget *seenParent = nullptr;
    QStringList boxes;
    // The window installs the message box as the document's error reporter.
    const FrameDocument::ErrorReporter previousReporter = FrameDocument::setErrorReporter({});
    Dialogs::showLoadErrorsInBoxes();
    // The handler replaces the real message box and records the parent, title and text of each
    // box.
    const auto previous = Dialogs::setCriticalHandler([&](QWidget *p, const QString &title, const QString &text) {
        seenParent = p;
        boxes << title + QLatin1Char('|') + text;
    });
    const QString path = files->write(QStringLiteral("text.ild"), "no header here");
    // load returns false on failure and true on success, and only the failing load may reach the
    // handler.
    QVERIFY(!doc->load(path, *info, &parent));
    QVERIFY(doc->load(files->write(QStringLiteral("ok.ild"), header(0, 1) + points3(1)), *info, &parent));
    Dialogs::setCriticalHandler(previous);
    FrameDocument::setErrorReporter(previousReporter);
    // Exactly one recorded box shows that the successful load raised none.
    QCOMPARE(boxes, QStringList{QStringLiteral("Quorvane|No ILDA header found!")});
    // The parent passed to load must be the one the box receives.
    QCOMPARE(seenParent, &parent);
}

// Point storage is reused from one load to the next; a frame that someone
// still holds from an earlier load must keep its own points.
void TestLoader::framesFromEarlierLoadsStayIntact()
{
    // The two files differ in every coordinate and colour, so a kept frame that picked up b's
    // points would fail the sampled checks.
    QByteArray a = header(4, 30000);
    QByteArray b = header(4, 30000);
    for (int i = 0; i < 30000; ++i) {
        a += truePoint3(qint16(i), 1, 1, 0, 10, 20, 30);
        // The 0x40 status byte is read back as 1 in FramePoint's fourth field, while a zero byte
        // stays 0.
        b += truePoint3(qint16(-i), 2, 2, 0x40, 40, 50, 60);
    }
    // Repeating the section eight times gives eight frames per file.
    const QString first = files->write(QStringLiteral("a.ild"), a.repeated(8));
    const QString second = files->write(QStringLiteral("b.ild"), b.repeated(8));

    QCOMPARE(loadReportingMessage(*doc, first, *info), QString());
    // This copy of a frame from the first load is held while later loads reuse the point storage.
    const Frame kept = doc->currentFrame();
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(loadReportingMessage(*doc, round % 2 ? first : second, *info), QString());
        // Taking the first 5000 bytes of b cuts it inside its first section, since 30000 points
        // cannot fit in 5000 bytes; the failure also exercises storage reuse.
        QCOMPARE(loadReportingMessage(*doc, files->write(QStringLiteral("bad.ild"), b.left(5000)), *info),
                 QStringLiteral("Invalid data section (Format 4)!"));
    }
    QCOMPARE(loadReportingMessage(*doc, second, *info), QString());
    QCOMPARE(doc->frameCount(), 8);
    QCOMPARE(doc->frames().last().point(29999), (FramePoint{-29999, 2, 2, 1, 40, 50, 60}));
    QCOMPARE(kept.pointCount(), 30000);
    // Every 997th point is sampled, giving 31 checks from index 0 to 29910.
    for (int i = 0; i < 30000; i += 997)
        QCOMPARE(kept.point(i), (FramePoint{qint16(i), 1, 1, 0, 10, 20, 30}));
}

static qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field of statm counts resident pages, and multiplying by the page size gives
    // bytes; -1 signals that the file is unavailable.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Point storage is kept for the next load, but not the part of it that only
// a larger earlier file needed.
void TestLoader::smallLoadAfterLargeGivesMemoryBack()
{
    if (residentBytes() < 0)
        QSKIP("no /proc/self/statm here");
    // 150 sections of 32768 points make 4,915,200 points in the large file.
    QByteArray section = header(4, 32768);
    for (int i = 0; i < 32768; ++i)
        section += truePoint3(qint16(i), 1, 2, 0, 3, 4, 5);
    const QString large = files->write(QStringLiteral("large.ild"), section.repeated(150)); // 49 MB of points
    const QString small = files->write(QStringLiteral("small.ild"), header(0, 1) + points3(1));

    QCOMPARE(loadReportingMessage(*doc, large, *info), QString());
    const qint64 afterLarge = residentBytes();
    QCOMPARE(loadReportingMessage(*doc, small, *info), QString());
    const qint64 afterSmall = residentBytes();
    // Resident memory must drop by more than 40 MiB after the small load, so the storage the large
    // file needed was released and not just kept for reuse; on failure both sizes are shown in
    // KiB.
    QVERIFY2(afterLarge - afterSmall > 40 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 KiB after the large file, %2 KiB after the small one")
                            .arg(afterLarge / 1024)
                            .arg(afterSmall / 1024)));
    QCOMPARE(doc->frameCount(), 1);
}

void TestLoader::frameListShrinksForTheNextLoad()
{
    // 20000 one-point sections give 20000 frames, which makes the frame list grow large before the
    // small load.
    const QString many = files->write(QStringLiteral("many.ild"), (header(0, 1) + points3(1)).repeated(20000));
    const QString one = files->write(QStringLiteral("one.ild"), header(0, 1) + points3(1));
    QCOMPARE(loadReportingMessage(*doc, many, *info), QString());
    QCOMPARE(doc->frameCount(), 20000);
    QCOMPARE(loadReportingMessage(*doc, one, *info), QString());
    QCOMPARE(doc->frameCount(), 1);
    // A capacity under 100 shows the list's storage was shrunk, not merely cleared.
    QVERIFY2(doc->frames().capacity() < 100, qPrintable(QString::number(doc->frames().capacity())));
}

void TestLoader::runningOutOfMemoryIsAMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    using namespace Controller;
    // There is one valid file per reader; the tests using these rows also write C.catl/a.pic for
    // the animation's reference.
    QTest::newRow("ILDA") << "show.ild" << header(0, 2) + points3(2) + header(0, 3) + points3(3) + eofHeader();
    QTest::newRow("picture") << "one.pic" << picture(3, points(3));
    QTest::newRow("catalog") << "lib.ccat" << catalogHeader(4, 1) + groupRecord(1) + pictureRecord("a", 2) + points(2);
    QTest::newRow("animation") << "show.ani" << animationHead(1) + reference("C", "a") + trailer();
}

// The point storage stands in for the system.
void TestLoader::runningOutOfMemoryIsAMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = files->write(name, bytes);
    files->write(QStringLiteral("C.catl/a.pic"), Controller::picture(3, Controller::points(3)));

    // With simulated allocation failure, every reader must stop with the out-of-memory message
    // naming the path and leave no frames, rows or moved index behind.
    doc->pointArena().simulateOutOfMemory(true);
    QCOMPARE(loadReportingMessage(*doc, path, *info), QStringLiteral("Not enough memory to load '%1'!").arg(path));
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(doc->currentIndex(), 0);
    QCOMPARE(info->rowCount(), 0);

    // With the simulation off, the same file must load and give exactly one row per frame.
    doc->pointArena().simulateOutOfMemory(false);
    QCOMPARE(loadReportingMessage(*doc, path, *info), QString());
    QVERIFY(doc->frameCount() > 0);
    QCOMPARE(info->rowCount(), doc->frameCount());
}

void TestLoader::progressAndCancel_data()
{
    // Reuses the same four files, one per reader.
    runningOutOfMemoryIsAMessage_data();
}

// Progress is the bytes read of the file's size, up to the whole file;
// cancelling ends the load like a failure, but nothing is reported.
void TestLoader::progressAndCancel()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = files->write(name, bytes);
    files->write(QStringLiteral("C.catl/a.pic"), Controller::picture(3, Controller::points(3)));

    QList<qint64> reported;
    QSet<qint64> totals;
    // Records every call and returns true so the load runs to the end.
    auto watch = [&reported, &totals](qint64 bytesRead, qint64 totalBytes) {
        reported << bytesRead;
        totals << totalBytes;
        return true;
    };
    QVERIFY(doc->load(path, *info, nullptr, watch));
    // Every call passes the same total, which is the file's size.
    QCOMPARE(totals, QSet<qint64>{bytes.size()});
    QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    // The counts never go back and finish at the whole file.
    QCOMPARE(reported.last(), qint64(bytes.size()));
    const int frames = doc->frameCount();
    QVERIFY(frames > 0);

    int reports = 0;
    const FrameDocument::ErrorReporter previous
        = FrameDocument::setErrorReporter([&reports](QWidget *, const QString &) { ++reports; });
    int calls = 0;
    // ++calls gives 1 on the first call and 1 < 1 is false, so the load is cancelled at its first
    // progress report.
    const bool loaded = doc->load(path, *info, nullptr, [&calls](qint64, qint64) { return ++calls < 1; });
    FrameDocument::setErrorReporter(previous);
    QVERIFY(!loaded);
    QCOMPARE(calls, 1);
    // A cancelled load reports nothing through the error reporter, yet it still empties the frames
    // and rows like a failure.
    QCOMPARE(reports, 0);
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(info->rowCount(), 0);

    // Without progress, the same file loads in full.
    QCOMPARE(loadReportingMessage(*doc, path, *info), QString());
    QCOMPARE(doc->frameCount(), frames);
}

// Creates the application object and runs every test slot in turn.
QTEST_MAIN(TestLoader)
#include "tst_loader.moc"
