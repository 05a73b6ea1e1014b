// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Loads in the main window that take long or do not end the ordinary way:
// the progress dialog and its Cancel, running out of memory. Time comes from
// a test clock that moves on every time the load looks at it.
#include "app/commandline.h"
#include "model/framedocument.h"
#include "support/controllerwriter.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/infowindow.h"
#include "ui/loadprogress.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Four kinds of file, each read in many pieces.
QByteArray bigIlda()
{
    QByteArray section = Ilda::header(4, 4000);
    for (int i = 0; i < 4000; ++i)
        section += Ilda::truePoint3(qint16(i), 1, 2, 0, 3, 4, 5);
    return section.repeated(100) + Ilda::eofHeader(); // 4 MB
}

QByteArray bigPicture()
{
    return Controller::trueColorPicture(65535, Controller::points(65535), Controller::colours(65535));
}

QByteArray bigCatalog()
{
    using namespace Controller;
    QByteArray pictures;
    for (int i = 0; i < 200; ++i)
        pictures += pictureRecord("p" + QByteArray::number(i), 500) + points(500);
    return catalogHeader(4, 1) + groupRecord(200) + pictures;
}

QByteArray bigAnimation()
{
    using namespace Controller;
    return animationHead(50000) + reference("C", "a").repeated(50000) + trailer();
}

} // namespace

using namespace WindowTesting;

class TestWindowLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortLoadsShowNothing();
    void longLoadsShowBytesReadOfFileSize();
    void cancelEndsTheLoadWithoutMessage_data();
    void cancelEndsTheLoadWithoutMessage();
    void openRequestDuringALoadWaitsForIt();
    void commandLineShowsNoDialog();
    void runningOutOfMemoryIsAMessage();

private:
    void open(const QString &fileName);
    // Installs a clock that moves on by step milliseconds at every look and
    // then calls tick with the progress dialog of the window, if there is one.
    void useClock(qint64 step, std::function<void(QProgressDialog *)> tick = {});

    struct Seen
    {
        int looks = 0;   // how often the load looked at the clock
        int dialogs = 0; // looks that found the dialog shown
        bool modal = true;
        int maximum = -1;
        QList<int> values;
        QString label;
    } seen;

    QTemporaryDir settingsDir;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<TestFiles> files;
    std::unique_ptr<MainWindow> window;
};

void TestWindowLoad::initTestCase()
{
    // Never the settings of the one who runs the test.
    QVERIFY(settingsDir.isValid());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(format, QSettings::SystemScope, settingsDir.path());
    }
}

void TestWindowLoad::init()
{
    recorder = std::make_unique<Recorder>();
    files = std::make_unique<TestFiles>();
    seen = Seen();
    files->write(QStringLiteral("C.catl/a.pic"), Controller::picture(2, Controller::points(2)));
}

void TestWindowLoad::cleanup()
{
    window.reset();
    FrameDocument &document = FrameDocument::instance();
    document.pointArena().simulateOutOfMemory(false);
    document.clearFrames();
    LoadProgress::setClock({});
    recorder.reset();
    files.reset();
}

// Through the Open dialog, as the user opens a file.
void TestWindowLoad::open(const QString &fileName)
{
    recorder->openAnswer = fileName;
    action(*window, "fileOpenAction")->trigger();
}

void TestWindowLoad::useClock(qint64 step, std::function<void(QProgressDialog *)> tick)
{
    LoadProgress::setClock([this, step, tick, time = qint64(0)]() mutable {
        ++seen.looks;
        QProgressDialog *dialog = window ? window->findChild<QProgressDialog *>() : nullptr;
        if (dialog && dialog->isVisible()) {
            ++seen.dialogs;
            seen.modal = seen.modal && dialog->windowModality() == Qt::ApplicationModal;
            seen.maximum = dialog->maximum();
            seen.values << dialog->value();
            seen.label = dialog->labelText();
        }
        if (tick)
            tick(dialog);
        return time += step;
    });
}

void TestWindowLoad::shortLoadsShowNothing()
{
    const QString big = files->write(QStringLiteral("big.ild"), bigIlda());
    window = std::make_unique<MainWindow>(QString());
    useClock(0);
    open(big);
    QVERIFY(seen.looks > 5);
    QCOMPARE(seen.dialogs, 0);
    QCOMPARE(FrameDocument::instance().frameCount(), 100);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - big.ild"));
}

void TestWindowLoad::longLoadsShowBytesReadOfFileSize()
{
    const QByteArray bytes = bigIlda();
    const QString big = files->write(QStringLiteral("big.ild"), bytes);
    window = std::make_unique<MainWindow>(QString());
    useClock(100);
    open(big);
    // Shown from the first look at or after half a second, on every look
    // after that, until the load ended.
    QVERIFY(seen.looks > 7);
    QCOMPARE(seen.dialogs, seen.looks - 6);
    QVERIFY(seen.modal);
    QCOMPARE(seen.maximum, bytes.size());
    QVERIFY(std::is_sorted(seen.values.cbegin(), seen.values.cend()));
    QVERIFY(seen.values.first() > 0);
    QVERIFY(seen.values.last() <= bytes.size());
    QCOMPARE(seen.label, QStringLiteral("Loading big.ild"));

    QVERIFY(!window->findChild<QProgressDialog *>());
    QVERIFY(recorder->criticalMessages.isEmpty());
    QCOMPARE(FrameDocument::instance().frameCount(), 100);
    QCOMPARE(window->information().rowCount(), 100);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - big.ild"));
}

void TestWindowLoad::cancelEndsTheLoadWithoutMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ILDA") << "big.ild" << bigIlda();
    QTest::newRow("picture") << "big.pic" << bigPicture();
    QTest::newRow("catalog") << "big.ccat" << bigCatalog();
    QTest::newRow("animation") << "big.ani" << bigAnimation();
}

void TestWindowLoad::cancelEndsTheLoadWithoutMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString earlier = files->write(QStringLiteral("earlier.ild"), ildaFile(3));
    const QString big = files->write(name, bytes);
    window = std::make_unique<MainWindow>(earlier);
    QCOMPARE(FrameDocument::instance().frameCount(), 3);

    // The user presses Cancel as soon as the dialog shows.
    int clicks = 0;
    useClock(300, [&clicks](QProgressDialog *dialog) {
        if (!dialog || !dialog->isVisible())
            return;
        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ++clicks;
    });
    open(big);
    QCOMPARE(clicks, 1);
    QVERIFY(!window->findChild<QProgressDialog *>());
    QCOMPARE(recorder->criticalMessages, QStringList());
    QCOMPARE(FrameDocument::instance().frameCount(), 0);
    QCOMPARE(FrameDocument::instance().currentIndex(), 0);
    QCOMPARE(window->information().rowCount(), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));

    // Nothing is left over: the same file loads in full afterwards.
    useClock(0);
    open(big);
    QVERIFY(FrameDocument::instance().frameCount() > 0);
    QCOMPARE(window->information().rowCount(), FrameDocument::instance().frameCount());
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - ") + name);
}

// The system's request to open a file may arrive while the progress dialog
// lets events through: it must not start a load inside the running one.
void TestWindowLoad::openRequestDuringALoadWaitsForIt()
{
    const QString big = files->write(QStringLiteral("big.ild"), bigIlda());
    const QString next = files->write(QStringLiteral("next.ild"), ildaFile(3));
    window = std::make_unique<MainWindow>(QString());
    bool requested = false;
    int framesWhenLoadEnded = -1;
    useClock(100, [&](QProgressDialog *dialog) {
        if (!dialog || requested)
            return;
        requested = true;
        QVERIFY(QMetaObject::invokeMethod(window.get(), "openFile", Q_ARG(QString, next)));
    });
    open(big);
    framesWhenLoadEnded = FrameDocument::instance().frameCount();
    QVERIFY(requested);
    QCOMPARE(framesWhenLoadEnded, 100);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - big.ild"));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Quorvane - next.ild"));
    QCOMPARE(FrameDocument::instance().frameCount(), 3);
    QVERIFY(recorder->criticalMessages.isEmpty());
}

void TestWindowLoad::commandLineShowsNoDialog()
{
    const QString big = files->write(QStringLiteral("big.ild"), bigIlda());
    useClock(1000);
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(CommandLine::printInfo(big, out, err), 0);
    QCOMPARE(seen.looks, 0);
    QVERIFY(out.data().endsWith("100 frames, 400000 points\n"));
}

void TestWindowLoad::runningOutOfMemoryIsAMessage()
{
    const QString first = files->write(QStringLiteral("first.ild"), ildaFile(3));
    const QString second = files->write(QStringLiteral("second.ild"), ildaFile(5));
    window = std::make_unique<MainWindow>(first);
    QCOMPARE(FrameDocument::instance().frameCount(), 3);

    FrameDocument::instance().pointArena().simulateOutOfMemory(true);
    open(second);
    QCOMPARE(recorder->criticalMessages,
             QStringList{QStringLiteral("Not enough memory to load '%1'!").arg(QDir::toNativeSeparators(second))});
    QCOMPARE(FrameDocument::instance().frameCount(), 0);
    QCOMPARE(window->information().rowCount(), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));

    // The window goes on working.
    FrameDocument::instance().pointArena().simulateOutOfMemory(false);
    open(second);
    QCOMPARE(recorder->criticalMessages.size(), 1);
    QCOMPARE(FrameDocument::instance().frameCount(), 5);
    QCOMPARE(window->information().rowCount(), 5);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - second.ild"));
    action(*window, "frameLastAction")->trigger();
    QCOMPARE(FrameDocument::instance().currentIndex(), 4);
}

QTEST_MAIN(TestWindowLoad)
#include "tst_windowload.moc"
