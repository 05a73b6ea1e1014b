// Loads in the main window that do not end the ordinary way: out of memory.
#include "model/framedocument.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/infowindow.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace WindowTesting;

// Each case gets a fresh Recorder and TestFiles from init. Cleanup destroys the window first and
// then resets the shared FrameDocument, which outlives every case, so no frames and no simulated
// failure carry into the next case.
class TestWindowLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runningOutOfMemoryIsAMessage();

private:
    void open(const QString &fileName);

    QTemporaryDir settingsDir;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<TestFiles> files;
    std::unique_ptr<MainWindow> window;
};

void TestWindowLoad::initTestCase()
{
    // Never the settings of the one who runs the test.
    QVERIFY(settingsDir.isValid());
    // Both formats and both scopes point into the temporary directory, so whichever QSettings
    // format or scope the window uses, it reads and writes only there for the whole run.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(format, QSettings::SystemScope, settingsDir.path());
    }
}

void TestWindowLoad::init()
{
    recorder = std::make_unique<Recorder>();
    files = std::make_unique<TestFiles>();
}

void TestWindowLoad::cleanup()
{
    // The window goes before the document is emptied. The arena's failure switch is turned off
    // here as well, so a case that fails midway still leaves memory working for the next one.
    window.reset();
    FrameDocument &document = FrameDocument::instance();
    document.pointArena().simulateOutOfMemory(false);
    document.clearFrames();
    recorder.reset();
    files.reset();
}

// Through the Open dialog, as the user opens a file.
void TestWindowLoad::open(const QString &fileName)
{
    // The Recorder hands back this name as the Open dialog's answer, so triggering the action
    // loads the file without a real dialog.
    recorder->openAnswer = fileName;
    action(*window, "fileOpenAction")->trigger();
}

void TestWindowLoad::runningOutOfMemoryIsAMessage()
{
    const QString first = files->write(QStringLiteral("first.ild"), ildaFile(3));
    const QString second = files->write(QStringLiteral("second.ild"), ildaFile(5));
    window = std::make_unique<MainWindow>(first);
    QCOMPARE(FrameDocument::instance().frameCount(), 3);

    // With the arena refusing memory, the second load fails after the first file's three frames
    // were shown. The document ends empty, the information table has no rows and the title drops
    // the file name.
    FrameDocument::instance().pointArena().simulateOutOfMemory(true);
    open(second);
    QCOMPARE(recorder->criticalMessages,
             QStringList{QStringLiteral("Not enough memory to load '%1'!").arg(QDir::toNativeSeparators(second))});
    QCOMPARE(FrameDocument::instance().frameCount(), 0);
    QCOMPARE(window->information().rowCount(), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));

    // The window goes on working.
    FrameDocument::instance().pointArena().simulateOutOfMemory(false);
    // With memory back, the same file loads its five frames. No second critical message appears,
    // and the last-frame action reaches index 4.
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
