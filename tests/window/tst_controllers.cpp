// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The window's components on their own: each controller over a document
// and a plain widget of its own, without the main window.
#include "model/framedocument.h"
#include "support/framebuilding.h"
#include "support/manualclock.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/analysiscontroller.h"
#include "ui/analysistablemodel.h"
#include "ui/analysiswindow.h"
#include "ui/desktopcontroller.h"
#include "ui/dialogs.h"
#include "ui/exportcontroller.h"
#include "ui/exportdialog.h"
#include "ui/filewritecontroller.h"
#include "ui/infowindow.h"
#include "ui/playback.h"
#include "ui/playbackcontroller.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace FrameBuilding;

namespace {

// Looks the action up by object name among all of owner's descendants, as findChild searches
// recursively by default, and gives null when none has that name.
QAction *actionOf(QObject &owner, const char *name)
{
    return owner.findChild<QAction *>(QLatin1String(name));
}

// A document of count frames of n + 1 points each.
void fill(FrameDocument &document, int count)
{
    // Clearing first makes the document hold exactly count frames, whatever was loaded before.
    document.clearFrames();
    // Frame n gets points (0,0) to (n,n), so count 3 gives frames of 1, 2 and 3 points, and the
    // point count tells which frame is which.
    for (int n = 0; n < count; ++n) {
        QList<FramePoint> points;
        for (int p = 0; p <= n; ++p)
            points << lit(p, p, qRgb(255, 0, 0));
        document.addFrame(makeFrame(points));
    }
}

} // namespace

// Each slot is one test run by Qt Test; each test builds a single controller over its own
// FrameDocument and a bare QWidget or QMainWindow as parent.
class TestControllers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void playbackKeepsItsSettings();
    void playbackPlaysTheDocument();
    void playbackKeepsTheBeamTime();
    void analysisFollowsTheDocument();
    void analysisWindowShownAndClosed();
    void exportDrawsWhatTheWindowShows();
    void fileWriteCommandsFollowTheFile_data();
    void fileWriteCommandsFollowTheFile();
    void fileWriteSavesTheDocument();
    void desktopStepsThroughTheFolder();
    void desktopReloadKeepsWhatFails();
};

void TestControllers::init()
{
    // Qt Test calls init before every test function, so each test sees only the settings it writes
    // itself.
    WindowTesting::clearSettings();
}

// Settings written before the controller exists are read when it is built, and each later change
// through its actions is written back at once, with no save call.
void TestControllers::playbackKeepsItsSettings()
{
    {
        // This QSettings object is scoped so it is gone, and its values written, before the
        // controller reads them.
        QSettings settings;
        settings.setValue(QStringLiteral("PlayTiming"), QStringLiteral("ScanRate"));
        settings.setValue(QStringLiteral("PlayEnd"), QStringLiteral("Bounce"));
        settings.setValue(QStringLiteral("FrameRate"), 48);
    }
    QWidget window;
    FrameDocument document;
    PlaybackController controller(&window, document);
    QVERIFY(actionOf(controller, "playByScanRateAction")->isChecked());
    QVERIFY(actionOf(controller, "playBounceAction")->isChecked());
    QCOMPARE(controller.playback().frameRate(), 48);
    // Adding or removing any entry of the playback menu changes this count.
    QCOMPARE(controller.menu()->actions().size(), 13);

    // Three actions in a row: each one's effect must reach the settings by itself.
    actionOf(controller, "playLoopAction")->trigger();
    actionOf(controller, "playByFrameRateAction")->trigger();
    actionOf(controller, "playFasterAction")->trigger();
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("PlayEnd")).toString(), QStringLiteral("Loop"));
    QCOMPARE(settings.value(QStringLiteral("PlayTiming")).toString(), QStringLiteral("FrameRate"));
    QCOMPARE(settings.value(QStringLiteral("FrameRate")).toInt(), controller.playback().frameRate());
    // Faster only has to raise the rate above the 48 read at start; the step size is not pinned
    // here.
    QVERIFY(controller.playback().frameRate() > 48);

    // The scan rate changed by playback is told on, for the analysis.
    QSignalSpy scanRate(&controller, &PlaybackController::scanRateChanged);
    // The rate is set on the playback object, not on the controller; the controller must pass it
    // on as scanRateChanged and store it under ScanRate.
    controller.playback().setScanRate(20000);
    QCOMPARE(scanRate.size(), 1);
    QCOMPARE(scanRate.at(0).at(0).toInt(), 20000);
    QCOMPARE(settings.value(QStringLiteral("ScanRate")).toInt(), 20000);
}

void TestControllers::playbackPlaysTheDocument()
{
    QMainWindow window;
    FrameDocument document;
    PlaybackController controller(&window, document);
    controller.setStatusBar(window.statusBar());
    // The raw pointer is kept after the clock's ownership moves into the playback, so the test can
    // drive its ticks; it stays valid while the controller lives.
    auto *clock = new ManualClock;
    controller.playback().setClock(std::unique_ptr<PlaybackClock>(clock));
    QAction *play = actionOf(controller, "playPlayPauseAction");
    auto *status = window.statusBar()->findChild<QLabel *>(QStringLiteral("playStatusLabel"));
    QVERIFY(status);

    // Nothing to play in an empty document.
    controller.frameShown();
    // frameShown is how the controller learns of the document's state; with no frames Play is
    // disabled.
    QVERIFY(!play->isEnabled());

    fill(document, 4);
    document.setCurrentIndex(2);
    controller.frameShown();
    QVERIFY(play->isEnabled());

    // The spy is made before Play, so the frameDue sent when playing starts is caught.
    QSignalSpy due(&controller, &PlaybackController::frameDue);
    play->trigger();
    QVERIFY(controller.playback().isPlaying());
    QCOMPARE(play->text(), QStringLiteral("&Pause"));
    QCOMPARE(due.size(), 1);
    // Playing starts by asking for the frame already current, index 2, not the first one.
    QCOMPARE(due.at(0).at(0).toInt(), 2);
    QVERIFY(!status->isHidden());
    // With the settings cleared by init the status label shows a rate of 30 fps.
    QCOMPARE(status->text(), QStringLiteral("30 fps"));

    // A frame chosen by other means: playing goes on from there.
    document.setCurrentIndex(0);
    controller.frameShown();
    // The playback position follows the document's current index when told through frameShown.
    QCOMPARE(controller.playback().position(), 0);
    // One tick from position 0 asks for frame 1.
    clock->wakeNext();
    QCOMPARE(due.last().at(0).toInt(), 1);

    // The same action pauses; its text returns to &Play and the status label is hidden.
    play->trigger();
    QVERIFY(!controller.playback().isPlaying());
    QCOMPARE(play->text(), QStringLiteral("&Play"));
    QVERIFY(status->isHidden());
}

void TestControllers::playbackKeepsTheBeamTime()
{
    QMainWindow window;
    FrameDocument document;
    fill(document, 3);
    PlaybackController controller(&window, document);
    controller.setStatusBar(window.statusBar());
    auto *clock = new ManualClock;
    controller.playback().setClock(std::unique_ptr<PlaybackClock>(clock));
    QSignalSpy playing(&controller, &PlaybackController::playingChanged);
    QSignalSpy beamTime(&controller, &PlaybackController::beamTimeChanged);

    // Stopped, the light of earlier frames is not kept and time stands.
    clock->advance(5'000'000);
    // While stopped, advancing the clock by 5'000'000 leaves the beam time at 0 and sends nothing.
    controller.advanceBeamTime();
    QVERIFY(!controller.beamPersistence());
    QCOMPARE(controller.beamTime(), 0.0);
    QCOMPARE(beamTime.size(), 0);

    controller.playPause();
    QCOMPARE(playing.size(), 1);
    QVERIFY(controller.beamPersistence());
    // The clock counts a million times finer than beamTime: 40'000'000 becomes 40.0, and the
    // 2'500'000 after it adds 2.5 for 42.5.
    clock->advance(40'000'000);
    controller.advanceBeamTime();
    QCOMPARE(controller.beamTime(), 40.0);
    clock->advance(2'500'000);
    controller.advanceBeamTime();
    QCOMPARE(controller.beamTime(), 42.5);
    // One beamTimeChanged for each advance made while playing.
    QCOMPARE(beamTime.size(), 2);

    // Stopping sends playingChanged(false) and turns persistence off, but does not reset the time.
    controller.playPause();
    QCOMPARE(playing.size(), 2);
    QVERIFY(!playing.last().at(0).toBool());
    QVERIFY(!controller.beamPersistence());
    // The time of the light goes on from where it stood.
    QCOMPARE(controller.beamTime(), 42.5);
}

void TestControllers::analysisFollowsTheDocument()
{
    QMainWindow window;
    FrameDocument document;
    fill(document, 4);
    AnalysisController controller(&window, document);
    controller.setStatusBar(window.statusBar());
    AnalysisWindow &analysis = controller.analysisWindow();
    QSignalSpy picked(&controller, &AnalysisController::frameSelected);

    // Figures may come in later than start returns, so QTRY_VERIFY polls with the event loop
    // running until they are there.
    controller.start();
    QTRY_VERIFY(analysis.hasFigures());
    // One row per frame of the document.
    QCOMPARE(analysis.model()->rowCount(), 4);
    auto *status = window.statusBar()->findChild<FrameFiguresLabel *>(QStringLiteral("analysisStatus"));
    QVERIFY(status);
    const QString firstFigures = status->figuresText();
    QVERIFY(!firstFigures.isEmpty());
    document.setCurrentIndex(2);
    // Frames differ in point count, so moving to frame 2 changes the figures in the status label.
    controller.frameShown();
    QCOMPARE(analysis.tableView()->currentIndex().row(), 2);
    QVERIFY(status->figuresText() != firstFigures);
    QCOMPARE(picked.size(), 0); // moved to, not picked

    // A row the user picks asks the window for its frame.
    analysis.tableView()->setCurrentIndex(analysis.filterModel()->index(0, 0));
    // Picking a row through the filter model's index, as the view uses it, sends frameSelected
    // with that frame's number.
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 0);

    // Another rate for the figures, in range only.
    controller.setScanRate(999);
    // 999 is refused and the default kept; 1000 is accepted, so the lowest rate tried here is
    // 1000.
    QCOMPARE(controller.scanRate(), FrameStats::DefaultScanRate);
    controller.setScanRate(1000);
    QCOMPARE(controller.scanRate(), 1000);
    // An accepted rate reaches the table model as well.
    QCOMPARE(analysis.model()->scanRate(), 1000);

    // Before a load nothing of the frames before stays.
    controller.stop();
    // stop drops both the figures and the table's rows.
    QVERIFY(!analysis.hasFigures());
    QCOMPARE(analysis.model()->rowCount(), 0);
}

void TestControllers::analysisWindowShownAndClosed()
{
    QWidget window;
    FrameDocument document;
    AnalysisController controller(&window, document);
    // The same action shows and hides the window, and its checked state follows the window.
    QAction *show = controller.showAction();
    QCOMPARE(show->objectName(), QStringLiteral("optionsShowAnalysisAction"));
    QCOMPARE(show->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    // windowAboutToShow comes before the window appears, so a receiver can place it first.
    QSignalSpy placing(&controller, &AnalysisController::windowAboutToShow);

    show->trigger();
    QCOMPARE(placing.size(), 1);
    QVERIFY(controller.analysisWindow().isVisible());
    // Closing the window itself must uncheck the action and store its geometry under GeometryKey.
    controller.analysisWindow().close(); // as its title-bar button does
    QVERIFY(!show->isChecked());
    QVERIFY(QSettings().value(AnalysisController::GeometryKey).toByteArray().size() > 0);
    // Shown again by the action, then hidden by a second trigger.
    show->trigger();
    QVERIFY(controller.analysisWindow().isVisible());
    show->trigger();
    QVERIFY(!controller.analysisWindow().isVisible());
}

void TestControllers::exportDrawsWhatTheWindowShows()
{
    // Written before the controller is made, so it starts with Beam Look on.
    QSettings().setValue(QStringLiteral("BeamLook"), true);
    QWidget window;
    FrameDocument document;
    fill(document, 2);
    // The lambda captures shown by reference, so the controller asks for the views as they are at
    // each call.
    ExportController::ShownViews shown{ViewRenderer::Layout::Side, QSize(320, 200)};
    ExportController controller(&window, document, [&shown] { return shown; });
    QVERIFY(controller.beamLookOn());
    // The scene takes its layout from the shown views and its beam look from the controller's own
    // setting.
    QCOMPARE(controller.shownScene(QSize(64, 48)).layout, ViewRenderer::Layout::Side);
    QVERIFY(controller.shownScene(QSize(64, 48)).options.beamLook);

    // The image dialog proposes the views' size and the file read.
    controller.setFile(QStringLiteral("/shows/read.ild"));
    ImageExportSettings asked;
    QTemporaryDir folder;
    // The dialog is replaced by a handler that records what was proposed and answers with a file
    // name and a 40 by 30 size; it returns true only when the dialog's parent is the window.
    const auto previous = ExportDialogs::setImageHandler([&](QWidget *parent, ImageExportSettings &settings) {
        asked = settings;
        settings.fileName = folder.filePath(QStringLiteral("picture.png"));
        settings.size = QSize(40, 30);
        return parent == &window;
    });
    controller.exportImage();
    // The handler is process-wide, so the previous one is put back before any check can fail and
    // leave it set.
    ExportDialogs::setImageHandler(previous);
    QCOMPARE(asked.size, QSize(320, 200));
    QCOMPARE(asked.readFile, QStringLiteral("/shows/read.ild"));
    // The written image has the size answered in the dialog, not the views' 320 by 200.
    QCOMPARE(QImage(folder.filePath(QStringLiteral("picture.png"))).size(), QSize(40, 30));

    // Beam Look off: kept, and told to the window.
    QMenu view;
    controller.addViewActions(&view);
    QAction *beamLook = actionOf(controller, "viewBeamLookAction");
    // addViewActions adds two entries, Beam Look last.
    QCOMPARE(view.actions().size(), 2);
    QCOMPARE(view.actions().last(), beamLook);
    QSignalSpy changed(&controller, &ExportController::beamLookChanged);
    // Triggering toggles Beam Look off, sends beamLookChanged once and writes false to the
    // settings.
    beamLook->trigger();
    QCOMPARE(changed.size(), 1);
    QVERIFY(!controller.beamLookOn());
    QVERIFY(!QSettings().value(QStringLiteral("BeamLook")).toBool());
    QVERIFY(!controller.shownScene(QSize(64, 48)).options.beamLook);

    // Without frames there is no animation to export.
    FrameDocument empty;
    // A second controller over an empty document, sharing the same views provider.
    ExportController nothing(&window, empty, [&shown] { return shown; });
    QStringList messages;
    // Error boxes are caught by a handler that keeps each message's text.
    const auto critical
        = Dialogs::setCriticalHandler([&](QWidget *, const QString &, const QString &text) { messages << text; });
    nothing.exportAnimation();
    Dialogs::setCriticalHandler(critical);
    // Exactly one message, and no animation is written.
    QCOMPARE(messages, QStringList{QStringLiteral("There are no frames to export.")});
}

void TestControllers::fileWriteCommandsFollowTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("check");
    // With no file, both commands are disabled.
    QTest::newRow("none") << QString() << false << false;
    // An .ild file enables both Save As and Check.
    QTest::newRow("ILDA") << QStringLiteral("/shows/show.ild") << true << true;
    // A .pic file enables Save As but not Check.
    QTest::newRow("controller picture") << QStringLiteral("/shows/show.pic") << true << false;
}

void TestControllers::fileWriteCommandsFollowTheFile()
{
    QFETCH(QString, file);
    QFETCH(bool, saveAs);
    QFETCH(bool, check);
    QWidget window;
    FrameDocument document;
    InfoWindow information;
    FileWriteController controller(&window, document, information);
    QMenu menu;
    controller.addFileActions(&menu);
    QCOMPARE(menu.actions().size(), 2);
    // The earlier file is replaced, so the commands follow the last file set, an empty one
    // included.
    controller.setFile(QStringLiteral("/shows/other.ild"));
    controller.setFile(file);
    QCOMPARE(actionOf(controller, "fileSaveAsAction")->isEnabled(), saveAs);
    QCOMPARE(actionOf(controller, "fileCheckAction")->isEnabled(), check);
}

void TestControllers::fileWriteSavesTheDocument()
{
    QWidget window;
    FrameDocument document;
    fill(document, 3);
    InfoWindow information;
    FileWriteController controller(&window, document, information);
    QTemporaryDir folder;
    // The file read is the place the save dialog is opened in.
    controller.setFile(folder.filePath(QStringLiteral("read.ild")));
    QString proposed;
    // The handler keeps the directory it is offered and answers a name with no extension.
    const auto previous = Dialogs::setSaveFileNameHandler(
        [&](QWidget *, const QString &, const QString &directory, const QString &, QString *) {
            proposed = directory;
            return folder.filePath(QStringLiteral("written"));
        });
    // The second dialog is answered with true every time it is asked.
    const auto losses
        = Dialogs::setSaveOrCancelHandler([](QWidget *, const QString &, const QString &) { return true; });
    controller.saveAs();
    // Both handlers are process-wide and are restored before the checks.
    Dialogs::setSaveFileNameHandler(previous);
    Dialogs::setSaveOrCancelHandler(losses);
    QCOMPARE(proposed, folder.filePath(QStringLiteral("read.ild")));

    FrameDocument readBack;
    // The file is read back as written.ild: the extension is added to the answered name.
    QVERIFY(readBack.load(folder.filePath(QStringLiteral("written.ild")), information, nullptr));
    QCOMPARE(readBack.frameCount(), 3);
    // Frame index 2 holds 3 points, as fill made it.
    QCOMPARE(readBack.frames().at(2).pointCount(), 3);
}

void TestControllers::desktopStepsThroughTheFolder()
{
    TestFiles files;
    const QString a = files.write(QStringLiteral("a.ild"), WindowTesting::ildaFile(1));
    const QString b = files.write(QStringLiteral("b.ild"), WindowTesting::ildaFile(1));
    QWidget window;
    FrameDocument document;
    InfoWindow information;
    DesktopController controller(&window, document, information);
    QMenu file;
    controller.addFileActions(&file);
    QAction *next = actionOf(controller, "fileNextAction");
    QAction *previous = actionOf(controller, "filePreviousAction");
    // The controller does not open files itself; it asks through openRequested.
    QSignalSpy open(&controller, &DesktopController::openRequested);

    // The second argument says whether the file was read; with a.ild first in the folder, Next is
    // on and Previous off.
    controller.followFile(a, true);
    QVERIFY(next->isEnabled());
    QVERIFY(!previous->isEnabled());
    next->trigger();
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.at(0).at(0).toString(), b);

    // A file that failed still places the folder; a third file shows when
    // the menu opens.
    controller.followFile(b, false);
    // b.ild is the last file, so Next is off even though its reading failed.
    QVERIFY(!next->isEnabled());
    files.write(QStringLiteral("c.ild"), WindowTesting::ildaFile(1));
    // The folder is looked at again when the File menu is about to show, so c.ild enables Next.
    emit file.aboutToShow();
    QVERIFY(next->isEnabled());
    previous->trigger();
    QCOMPARE(open.last().at(0).toString(), a);
}

void TestControllers::desktopReloadKeepsWhatFails()
{
    TestFiles files;
    const QString path = files.write(QStringLiteral("show.ild"), WindowTesting::ildaFile(3));
    QMainWindow window;
    FrameDocument document;
    InfoWindow information;
    // An empty message means the file was read.
    QVERIFY(loadReportingMessage(document, path, information).isEmpty());
    // Frame index 2 of 3, to see what happens to it when the file shrinks.
    document.setCurrentIndex(2);
    DesktopController controller(&window, document, information);
    controller.setStatusBar(window.statusBar());
    controller.followFile(path, true);
    QSignalSpy before(&controller, &DesktopController::aboutToReload);
    QSignalSpy after(&controller, &DesktopController::reloaded);

    // Read again: fewer frames, the frame number kept where it exists.
    files.write(QStringLiteral("show.ild"), WindowTesting::ildaFile(2));
    // Two frames now: index 2 no longer exists, so the last one, index 1, is current.
    controller.reloadFile();
    QCOMPARE(before.size(), 1);
    QCOMPARE(after.size(), 1);
    QCOMPARE(document.frameCount(), 2);
    QCOMPARE(document.currentIndex(), 1);
    // A successful reading leaves no file status.
    QVERIFY(controller.fileStatus().isEmpty());

    // Unreadable now: what was shown comes back, and the status bar says so.
    files.write(QStringLiteral("show.ild"), QByteArray("ILDA"));
    // The failed reading still sends reloaded, and the two frames and two Information rows shown
    // before come back.
    controller.reloadFile();
    QCOMPARE(after.size(), 2);
    QCOMPARE(document.frameCount(), 2);
    QCOMPARE(information.rowCount(), 2);
    QCOMPARE(document.currentIndex(), 1);
    // On failure the actual status is printed.
    QVERIFY2(controller.fileStatus().startsWith(QLatin1String("show.ild could not be read again: ")),
             qPrintable(controller.fileStatus()));

    QVERIFY(QFile::remove(path));
    // A removed file is not read at all, so reloaded is not sent again.
    controller.reloadFile();
    QCOMPARE(after.size(), 2);
    QCOMPARE(controller.fileStatus(), QStringLiteral("show.ild is gone; the views show it as last read."));
}

// The test object is declared in this file, so its meta-object code is included from the generated
// moc file below.
QTEST_MAIN(TestControllers)
#include "tst_controllers.moc"
