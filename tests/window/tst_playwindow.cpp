// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Playback in the main window, with the clock moved by hand: the Play menu,
// its keys and dialogs, frames in step across slider, label, menu and
// Information window while playing, stepping by hand while playing, a new
// file stopping playback, the status-bar field and the settings.
#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/manualclock.h"
#include "support/rendering.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/analysiswindow.h"
#include "ui/infowindow.h"
#include "ui/mainwindow.h"
#include "ui/playback.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace WindowTesting;

namespace {

// Clock times here are in nanoseconds: a frame at the default 30 fps lasts 33,333,333 of them,
// which is the wake-up several tests expect right after Play.
constexpr qint64 Millisecond = 1'000'000;

// Format-0 frames with the given point counts (at least one each: a header
// without records ends an ILDA file).
QByteArray framesWithPoints(const QList<int> &counts)
{
    QByteArray bytes;
    for (int i = 0; i < counts.size(); ++i) {
        Ilda::HeaderFields fields;
        fields.name = "p" + QByteArray::number(i);
        // Each frame is a format-0 header carrying its count, then that many records, named p0, p1
        // and so on in order. The count is cast to 16 bits, so it would wrap above 65535; the
        // tests here pass at most 32768.
        bytes += Ilda::header(0, quint16(counts.at(i)), fields) + Ilda::points3(counts.at(i));
    }
    // The closing header ends the file after the last frame.
    return bytes + Ilda::eofHeader();
}

} // namespace

// Drives a real MainWindow through the fixture's window, files and recorder. Its playback clock is
// swapped for a ManualClock, so nothing plays on by itself and each test moves time and wakes
// playback explicitly.
class TestPlayWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // QTest runs the private slots in the order declared, calling init before each and cleanup
    // after each.
    void init();
    void cleanup();

    void playMenu();
    void actions_data();
    void actions();
    void spaceStartsAndStops();
    void playingKeepsDisplaysInStep();
    void handSteppingWhilePlaying_data();
    void handSteppingWhilePlaying();
    void newFileStopsPlayback();
    void playOnceStopsOnTheLastFrame();
    void statusField_data();
    void statusField();
    void refreshRateAsInFigures_data();
    void refreshRateAsInFigures();
    void skippedFramesInStatus();
    void rateDialogs();
    void ladderKeysAndTheirEnds();
    void settingsWrittenWhenChangedAndReadAtStart();
    void hostileSettings_data();
    void hostileSettings();
    void beamPersistenceFollowsPlayback();
    // Last: its long play moves the process's beam time far on.
    void statusBarFitsWhilePlaying_data();
    void statusBarFitsWhilePlaying();

private:
    MainWindow &makeWindow(const QString &fileName = QString());
    QString write(const QString &name, const QByteArray &bytes) { return files->write(name, bytes); }
    QLabel *label() const { return window->findChild<QLabel *>(QStringLiteral("statusLabel")); }
    QLabel *playLabel() const { return window->findChild<QLabel *>(QStringLiteral("playStatusLabel")); }
    QSlider *slider() const { return window->findChild<QSlider *>(QStringLiteral("statusSlider")); }
    QAction *play() const { return action(*window, "playPlayPauseAction"); }
    QString frameState() const; // "label|slider value|enabled actions F P N L|selected row"
    // A hidden field reads as "(hidden)", so a test can tell it apart from a visible field with
    // empty text.
    QString playStatus() const { return playLabel()->isVisible() ? playLabel()->text() : QStringLiteral("(hidden)"); }

    ManualClock *clock = nullptr;
};

void TestPlayWindow::init()
{
    startWindowTest();
}

void TestPlayWindow::cleanup()
{
    endWindowTest();
    // The clock belongs to the window's playback, so the raw pointer is dropped with the test
    // rather than carried into the next one.
    clock = nullptr;
}

MainWindow &TestPlayWindow::makeWindow(const QString &fileName)
{
    // The fixture builds the window first; only then does its playback exist to take the clock.
    WindowFixture::makeWindow(fileName);
    auto owned = std::make_unique<ManualClock>();
    clock = owned.get();
    // The playback owns the clock from here on. A second call, as at the end of the settings test,
    // points clock at the newest window's clock.
    window->playback().setClock(std::move(owned));
    return *window;
}

QString TestPlayWindow::frameState() const
{
    QString enabled;
    // Flags come in the fixed order First, Previous, Next, Last. So "1100" means the last frame is
    // on show (only First and Previous are enabled), and "0011" means the first frame is.
    for (const char *name : {"frameFirstAction", "framePreviousAction", "frameNextAction", "frameLastAction"})
        enabled += action(*window, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QTableView *table = window->information().tableView();
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    // The row is -1 unless exactly one row is selected, so a missing or widened selection shows up
    // in the compared text.
    const int row = selected.size() == 1 ? selected.first().row() : -1;
    return QStringLiteral("%1|%2|%3|%4").arg(label()->text()).arg(slider()->value()).arg(enabled).arg(row);
}

void TestPlayWindow::playMenu()
{
    MainWindow &w = makeWindow();
    QStringList titles;
    for (QAction *menu : w.menuBar()->actions())
        titles << menu->text();
    // The Play menu sits between Frame and Laser; the full list also checks that no other menu
    // moved.
    QCOMPARE(titles, (QStringList{"&File", "&View", "&Frame", "&Play", "&Laser", "&Options", "&Help"}));
    const QStringList entries = visibleMenuEntries(w, QStringLiteral("&Play"));
    QCOMPARE(entries,
             (QStringList{"&Play", "-", "By &Frame Rate", "By &Scan Rate", "-", "Frame &Rate...", "Scan R&ate...",
                          "Fas&ter", "Slo&wer", "-", "&Loop", "Play &Once", "&Bounce"}));
    // No two entries share an access key, and the menu's own is its alone.
    QStringList keys;
    for (const QString &entry : entries) {
        if (entry != QLatin1String("-"))
            keys << QKeySequence::mnemonic(entry).toString();
    }
    // Turning the access keys into a set shrinks it if any two entries share one, and that makes
    // the sizes differ.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    int menusOnP = 0;
    for (const QString &title : titles)
        menusOnP += QKeySequence::mnemonic(title) == QKeySequence(Qt::ALT | Qt::Key_P);
    QCOMPARE(menusOnP, 1);

    // The other menus are as they were.
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Frame")), (QStringList{"&First", "&Previous", "&Next", "&Last"}));
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Options")),
             (QStringList{"Show &Blanked Lines", "Show &Dots", "-", "Show &Information", "Show &Analysis"}));
}

void TestPlayWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("key");
    // -1 marks an action that is not checkable; 0 and 1 give its checked state at start, with
    // frame rate and loop checked by default.
    QTest::addColumn<int>("checked"); // -1: not checkable
    QTest::addColumn<QStringList>("group");

    const QStringList timing{"playByFrameRateAction", "playByScanRateAction"};
    const QStringList end{"playLoopAction", "playOnceAction", "playBounceAction"};
    // Each row is named after its action's object name, so a failing row points straight at the
    // action.
    auto row = [](const char *name, const char *text, const QKeySequence &key, int checked, const QStringList &group) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << key << checked << group;
    };
    row("playPlayPauseAction", "&Play", QKeySequence(Qt::Key_Space), -1, {});
    row("playByFrameRateAction", "By &Frame Rate", QKeySequence(), 1, timing);
    row("playByScanRateAction", "By &Scan Rate", QKeySequence(), 0, timing);
    row("playFrameRateAction", "Frame &Rate...", QKeySequence(), -1, {});
    row("playScanRateAction", "Scan R&ate...", QKeySequence(), -1, {});
    row("playFasterAction", "Fas&ter", QKeySequence(Qt::Key_BracketRight), -1, {});
    row("playSlowerAction", "Slo&wer", QKeySequence(Qt::Key_BracketLeft), -1, {});
    row("playLoopAction", "&Loop", QKeySequence(), 1, end);
    row("playOnceAction", "Play &Once", QKeySequence(), 0, end);
    row("playBounceAction", "&Bounce", QKeySequence(), 0, end);
}

void TestPlayWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, key);
    QFETCH(int, checked);
    QFETCH(QStringList, group);

    MainWindow &w = makeWindow();
    QAction *a = action(w, name.toLatin1().constData());
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->shortcut(), key);
    // Window-wide shortcuts fire only while the main window is active, which is why the key tests
    // call activate first.
    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    QCOMPARE(a->isCheckable(), checked >= 0);
    if (checked >= 0)
        QCOMPARE(a->isChecked(), bool(checked));
    // An action belongs to a group exactly when its row lists one, and the members must match both
    // in name and in order.
    QCOMPARE(a->actionGroup() != nullptr, !group.isEmpty());
    if (a->actionGroup()) {
        QVERIFY(a->actionGroup()->isExclusive());
        QStringList members;
        for (QAction *member : a->actionGroup()->actions())
            members << member->objectName();
        QCOMPARE(members, group);
    }
}

void TestPlayWindow::spaceStartsAndStops()
{
    MainWindow &w = makeWindow();
    QVERIFY(activate(w));
    // Nothing to play without frames.
    QVERIFY(!play()->isEnabled());
    QTest::keyClick(&w, Qt::Key_Space);
    QVERIFY(!w.playback().isPlaying());

    recorder->openAnswer = write(QStringLiteral("three.ild"), ildaFile(3));
    action(w, "fileOpenAction")->trigger();
    QVERIFY(play()->isEnabled());
    QCOMPARE(playStatus(), QStringLiteral("(hidden)"));
    // The start is taken before the key press, so the first wake must fall one 30 fps frame later:
    // start plus 33,333,333.
    const qint64 start = clock->now();
    QTest::keyClick(&w, Qt::Key_Space);
    QVERIFY(w.playback().isPlaying());
    QCOMPARE(play()->text(), QStringLiteral("&Pause"));
    QCOMPARE(playStatus(), QStringLiteral("30 fps"));
    // Playing shows the current frame at once and starts from it; it does not move on first.
    QCOMPARE(label()->text(), QStringLiteral("1 / 3")); // from the current frame
    QCOMPARE(clock->pendingWake(), start + 33'333'333);

    QVERIFY(clock->wakeNext());
    QCOMPARE(label()->text(), QStringLiteral("2 / 3"));
    QTest::keyClick(&w, Qt::Key_Space);
    QVERIFY(!w.playback().isPlaying());
    QCOMPARE(play()->text(), QStringLiteral("&Play"));
    QCOMPARE(playStatus(), QStringLiteral("(hidden)"));
    QCOMPARE(clock->pendingWake(), ManualClock::NoWake);
    // With no wake pending, ten seconds of clock time change nothing on screen.
    clock->advance(10'000 * Millisecond);
    QCOMPARE(label()->text(), QStringLiteral("2 / 3"));

    // The menu entry does the same, and playing goes on from where it stood.
    play()->trigger();
    // Resuming from the second frame shows the third, then loops to the first, because loop is the
    // default end mode.
    QVERIFY(clock->wakeNext());
    QCOMPARE(label()->text(), QStringLiteral("3 / 3"));
    QVERIFY(clock->wakeNext());
    QCOMPARE(label()->text(), QStringLiteral("1 / 3"));
}

// Each frame playback shows reaches every display, exactly as stepping there
// by hand does.
void TestPlayWindow::playingKeepsDisplaysInStep()
{
    MainWindow &w = makeWindow(write(QStringLiteral("pal.ild"), ildaFile(4, {0, 2})));
    QSignalSpy reported(&w.information(), &InfoWindow::selectionChanged);
    QStringList byHand;
    for (int i = 0; i < 4; ++i) {
        // The hand-stepped states, one for each of the four frames, are the reference that each
        // played frame must match field by field.
        byHand << frameState();
        action(w, "frameNextAction")->trigger();
    }
    action(w, "frameFirstAction")->trigger();
    QStringList played{frameState()};
    play()->trigger();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(clock->wakeNext());
        played << frameState();
    }
    QCOMPARE(played, byHand);
    QCOMPARE(byHand.last(), QStringLiteral("4 / 4|3|1100|5"));
    // Playback moving the selection in the Information table emits no selectionChanged, although
    // the selected row follows each frame.
    QCOMPARE(reported.count(), 0);
    QVERIFY(clock->wakeNext()); // looped
    QCOMPARE(frameState(), byHand.first());
    // The document itself, not only the displays, is back on its first frame after the loop.
    QCOMPARE(FrameDocument::instance().currentFrame().name(), QStringLiteral("f0"));
}

void TestPlayWindow::handSteppingWhilePlaying_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("to"); // the frame the hand chose
    // Playing starts at frame 0 and two wakes leave it on frame 2. From there Page Down and + step
    // to 3, - to 1, Ctrl+End to the last (9), the slider is set to 6, one wheel notch goes to 1,
    // and clicking row 5 of the table picks frame 5.
    QTest::newRow("Page Down") << "pagedown" << 3;
    QTest::newRow("+") << "plus" << 3;
    QTest::newRow("-") << "minus" << 1;
    QTest::newRow("Ctrl+End") << "last" << 9;
    QTest::newRow("slider") << "slider" << 6;
    QTest::newRow("wheel") << "wheel" << 1;
    QTest::newRow("Information window") << "info" << 5;
}

void TestPlayWindow::handSteppingWhilePlaying()
{
    QFETCH(QString, how);
    QFETCH(int, to);

    MainWindow &w = makeWindow(write(QStringLiteral("ten.ild"), ildaFile(10)));
    QVERIFY(activate(w));
    play()->trigger();
    QVERIFY(clock->wakeNext());
    QVERIFY(clock->wakeNext());
    QCOMPARE(FrameDocument::instance().currentIndex(), 2);
    // Stepping 5 ms into frame 2 makes the new deadline differ from the old schedule, so the check
    // below shows the period restarted at the step.
    clock->advance(5 * Millisecond);
    const qint64 stepped = clock->now();

    if (how == QLatin1String("pagedown")) {
        QTest::keyClick(&w, Qt::Key_PageDown);
    } else if (how == QLatin1String("plus")) {
        QTest::keyClick(&w, Qt::Key_Plus);
    } else if (how == QLatin1String("minus")) {
        QTest::keyClick(&w, Qt::Key_Minus);
    } else if (how == QLatin1String("last")) {
        QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier);
    } else if (how == QLatin1String("slider")) {
        slider()->setValue(6);
    } else if (how == QLatin1String("wheel")) {
        // An angle delta of 120 on the y axis is one wheel notch.
        QWheelEvent turn(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &turn);
    } else {
        InfoWindow &info = w.information();
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        QTableView *table = info.tableView();
        // The centre of row 5, column 1 is clicked, so the selection comes from the mouse just as
        // a user's click would.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(5, 1)).center());
    }
    QCOMPARE(FrameDocument::instance().currentIndex(), to);
    QVERIFY(w.playback().isPlaying());
    QCOMPARE(w.playback().position(), to);
    // The chosen frame has its full time from the moment it was chosen.
    QCOMPARE(clock->pendingWake(), stepped + 33'333'333);
    QVERIFY(clock->wakeNext());
    // The next frame wraps. For example, after the last frame (9) comes frame 0, which expects
    // label "1 / 10", slider 0, flags "0011" and row 0.
    const int next = (to + 1) % 10;
    QCOMPARE(frameState(),
             QStringLiteral("%1 / 10|%2|%3|%4")
                 .arg(next + 1)
                 .arg(next)
                 .arg(next == 0       ? "0011"
                          : next == 9 ? "1100"
                                      : "1111")
                 .arg(next));
}

void TestPlayWindow::newFileStopsPlayback()
{
    MainWindow &w = makeWindow(write(QStringLiteral("five.ild"), ildaFile(5)));
    for (const QString &next :
         {write(QStringLiteral("two.ild"), ildaFile(2)), files->path(QStringLiteral("gone.ild"))}) {
        // Each round starts playing again; in the second round it plays the two-frame file loaded
        // in the first.
        play()->trigger();
        QVERIFY(clock->wakeNext());
        QVERIFY(w.playback().isPlaying());
        recorder->openAnswer = next;
        action(w, "fileOpenAction")->trigger();
        QVERIFY(!w.playback().isPlaying());
        QCOMPARE(play()->text(), QStringLiteral("&Play"));
        QCOMPARE(playStatus(), QStringLiteral("(hidden)"));
        QCOMPARE(clock->pendingWake(), ManualClock::NoWake);
        QCOMPARE(FrameDocument::instance().currentIndex(), 0);
        // A second of clock time with nothing pending proves no wake was left scheduled.
        clock->advance(1000 * Millisecond);
        QVERIFY(!clock->wakeNext());
    }
    // The failed open left nothing to play.
    QCOMPARE(label()->text(), QStringLiteral("- / -"));
    QVERIFY(!play()->isEnabled());
}

void TestPlayWindow::playOnceStopsOnTheLastFrame()
{
    MainWindow &w = makeWindow(write(QStringLiteral("three.ild"), ildaFile(3)));
    action(w, "playOnceAction")->trigger();
    action(w, "frameNextAction")->trigger();
    // Play starts from frame 1 because Next was triggered before it. One wake reaches the last
    // frame, and playback is still playing there.
    play()->trigger();
    QVERIFY(clock->wakeNext());
    QCOMPARE(frameState(), QStringLiteral("3 / 3|2|1100|2"));
    QVERIFY(w.playback().isPlaying());
    // The next wake ends play on the last frame without showing anything new, so the state string
    // stays the same.
    QVERIFY(clock->wakeNext());
    QVERIFY(!w.playback().isPlaying());
    QCOMPARE(frameState(), QStringLiteral("3 / 3|2|1100|2"));
    QCOMPARE(play()->text(), QStringLiteral("&Play"));
    QCOMPARE(playStatus(), QStringLiteral("(hidden)"));

    // Bounce turns at the ends.
    action(w, "playBounceAction")->trigger();
    // Bounce starts on the last frame (label 3 / 3) and turns at once: 2, 1, 2, 3.
    play()->trigger();
    QStringList labels;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(clock->wakeNext());
        labels << label()->text();
    }
    QCOMPARE(labels, (QStringList{"2 / 3", "1 / 3", "2 / 3", "3 / 3"}));
}

void TestPlayWindow::statusField_data()
{
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<bool>("byScanRate");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("texts"); // first frame, second frame

    QTest::newRow("frame rate") << QList<int>{1229, 10} << false << 30 << QStringList{"30 fps", "30 fps"};
    QTest::newRow("120 fps") << QList<int>{1229, 10} << false << 120 << QStringList{"120 fps", "120 fps"};
    // The refresh rate is the scan rate over the frame's points. For example, 30000 / 1229 ≈ 24.41
    // shows as 24.4 Hz, and 30000 / 3000 gives 10.0 Hz.
    QTest::newRow("scan rate") << QList<int>{1229, 3000} << true << 30000
                               << QStringList{"30 kpps · 24.4 Hz", "30 kpps · 10.0 Hz"};
    QTest::newRow("one point") << QList<int>{1, 30000} << true << 30000
                               << QStringList{"30 kpps · 30000.0 Hz", "30 kpps · 1.0 Hz"};
    // A rate between thousands shows all its digits in kpps: 12345 reads as 12.345 kpps.
    QTest::newRow("odd rate") << QList<int>{12345, 1} << true << 12345
                              << QStringList{"12.345 kpps · 1.0 Hz", "12.345 kpps · 12345.0 Hz"};
    // Below 1 Hz more digits show: 1000 / 32768 ≈ 0.0305 reads as 0.031 Hz, while 1000 / 4 reads
    // as 250.0 Hz.
    QTest::newRow("slowest scan") << QList<int>{32768, 4} << true << 1000
                                  << QStringList{"1 kpps · 0.031 Hz", "1 kpps · 250.0 Hz"};
}

// While playing, the field after the position label shows the timing.
void TestPlayWindow::statusField()
{
    QFETCH(QList<int>, points);
    QFETCH(bool, byScanRate);
    QFETCH(int, rate);
    QFETCH(QStringList, texts);

    MainWindow &w = makeWindow(write(QStringLiteral("frames.ild"), framesWithPoints(points)));
    Playback &playback = w.playback();
    playback.setTiming(byScanRate ? Playback::Timing::ScanRate : Playback::Timing::FrameRate);
    if (byScanRate)
        playback.setScanRate(rate);
    else
        playback.setFrameRate(rate);
    QCOMPARE(playStatus(), QStringLiteral("(hidden)"));
    play()->trigger();
    QStringList shown{playStatus()};
    QVERIFY(clock->wakeNext());
    shown << playStatus();
    QCOMPARE(shown, texts);

    // It sits right after the position label in the status bar.
    QVERIFY(playLabel()->isVisible());
    // Left to right, the status bar holds the slider, then the position label, then the play
    // field.
    QVERIFY(playLabel()->geometry().left() >= label()->geometry().right());
    QVERIFY(label()->geometry().left() >= slider()->geometry().right());
}

void TestPlayWindow::refreshRateAsInFigures_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("hertz");
    QTest::newRow("tenths") << 385 << 30000 << "77.9";
    // 49000 / 4000 = 12.25 lies exactly half a tenth between 12.2 and 12.3, and 12.3 is expected.
    QTest::newRow("half a tenth") << 4000 << 49000 << "12.3";
    // 1000 / 3999 ≈ 0.25006 is below 1 Hz and is expected as 0.25, without the trailing digits.
    QTest::newRow("just below one tenth up") << 3999 << 1000 << "0.25";
    QTest::newRow("below 1 Hz") << 32768 << 1000 << "0.031";
    // 1000 / 1040 ≈ 0.96 is expected as 1.0, written as at or above 1 Hz.
    QTest::newRow("rounds up to 1 Hz") << 1040 << 1000 << "1.0";
}

// Playing by scan rate, the field and the frame's figures in the status bar
// give the frame's refresh rate in the same words.
void TestPlayWindow::refreshRateAsInFigures()
{
    QFETCH(int, points);
    QFETCH(int, rate);
    QFETCH(QString, hertz);
    MainWindow &w = makeWindow(write(QStringLiteral("frame.ild"), framesWithPoints({points})));
    w.playback().setTiming(Playback::Timing::ScanRate);
    w.playback().setScanRate(rate);
    play()->trigger();
    const auto *figures = w.findChild<FrameFiguresLabel *>(QStringLiteral("analysisStatus"));
    QVERIFY(figures);
    // The analysis figures label and the play field must end in the same " · N Hz" text for the
    // same frame.
    QVERIFY2(figures->figuresText().endsWith(QStringLiteral(" · %1 Hz").arg(hertz)),
             qPrintable(figures->figuresText()));
    QVERIFY2(playStatus().endsWith(QStringLiteral(" · %1 Hz").arg(hertz)), qPrintable(playStatus()));
}

void TestPlayWindow::skippedFramesInStatus()
{
    MainWindow &w = makeWindow(write(QStringLiteral("many.ild"), ildaFile(100)));
    play()->trigger();
    // Showing took 200 ms: the frame of that moment is shown, the five
    // before it are skipped.
    clock->advance(200 * Millisecond);
    QVERIFY(clock->wakeNext());
    QCOMPARE(label()->text(), QStringLiteral("7 / 100"));
    QCOMPARE(w.playback().skippedFrames(), 5);
    QCOMPARE(playStatus(), QStringLiteral("30 fps · 5 skipped"));
    // Counted afresh when playing starts again.
    play()->trigger();
    play()->trigger();
    QCOMPARE(playStatus(), QStringLiteral("30 fps"));
}

void TestPlayWindow::statusBarFitsWhilePlaying_data()
{
    QTest::addColumn<bool>("byScanRate");
    QTest::addColumn<int>("rate");

    QTest::newRow("30 kpps") << true << 30000;
    QTest::newRow("slowest scan") << true << 1000;
    QTest::newRow("fastest scan") << true << 100000;
    QTest::newRow("odd scan") << true << 12345;
    QTest::newRow("30 fps") << false << 30;
}

// At the window's first width, while playing through frames with and
// without warnings, the slider keeps one usable width and every text in the
// status bar shows whole, or shortened at a word end with the whole in its
// tooltip.
void TestPlayWindow::statusBarFitsWhilePlaying()
{
    QFETCH(bool, byScanRate);
    QFETCH(int, rate);
    MainWindow &w = makeWindow(write(QStringLiteral("warnings.ild"), framesWithAndWithoutWarnings()));
    // The test needs the window at its first width of 650 pixels, the narrowest case the status
    // bar must fit.
    QCOMPARE(w.width(), 650);
    if (byScanRate) {
        w.playback().setTiming(Playback::Timing::ScanRate);
        w.playback().setScanRate(rate);
    } else {
        w.playback().setFrameRate(rate);
    }
    // Three times through the twelve frames, skipping some on the way.
    const StatusBarTour tour = playThroughStatusBar(w, *clock, 36);
    QVERIFY(w.playback().skippedFrames() > 0);
    const QString unsteady = tour.unsteadySlider(150);
    QVERIFY2(unsteady.isEmpty(), qPrintable(unsteady));
    // On failure every cut text is listed on a line of its own.
    QVERIFY2(tour.cut.isEmpty(), qPrintable(tour.cut.join(QLatin1Char('\n'))));
}

void TestPlayWindow::rateDialogs()
{
    MainWindow &w = makeWindow(write(QStringLiteral("three.ild"), ildaFile(3)));
    recorder->integerAnswer = 48;
    action(w, "playFrameRateAction")->trigger();
    recorder->integerAnswer = 54321;
    action(w, "playScanRateAction")->trigger();
    // Each request records title, prompt, current value, minimum and maximum, so the dialogs offer
    // 1 to 120 fps and 1000 to 100000 points per second.
    QCOMPARE(recorder->integerRequests,
             (QStringList{"Frame Rate|Frames per second:|30|1|120", "Scan Rate|Points per second:|30000|1000|100000"}));
    QCOMPARE(w.playback().frameRate(), 48);
    QCOMPARE(w.playback().scanRate(), 54321);
    // A rate from a dialog is written to the settings at once, not at exit.
    QCOMPARE(QSettings().value(QStringLiteral("FrameRate")).toInt(), 48);
    QCOMPARE(QSettings().value(QStringLiteral("ScanRate")).toInt(), 54321);

    // Cancelled: nothing changes.
    recorder->integerAnswer.reset();
    action(w, "playFrameRateAction")->trigger();
    QCOMPARE(recorder->integerRequests.last(), QStringLiteral("Frame Rate|Frames per second:|48|1|120"));
    QCOMPARE(w.playback().frameRate(), 48);

    // While playing, the new rate holds from now.
    play()->trigger();
    clock->advance(3 * Millisecond);
    recorder->integerAnswer = 10;
    action(w, "playFrameRateAction")->trigger();
    // Three milliseconds into the frame, 10 fps gives that frame a full 100 ms from the moment of
    // the change.
    QCOMPARE(clock->pendingWake(), clock->now() + 100 * Millisecond);
    QCOMPARE(playStatus(), QStringLiteral("10 fps"));
}

void TestPlayWindow::ladderKeysAndTheirEnds()
{
    MainWindow &w = makeWindow(write(QStringLiteral("three.ild"), ildaFile(3)));
    QVERIFY(activate(w));
    QAction *faster = action(w, "playFasterAction");
    QAction *slower = action(w, "playSlowerAction");
    // One ] climbs the ladder from 30 to 50 fps; two [ go back down through 30 to 25.
    QTest::keyClick(&w, Qt::Key_BracketRight);
    QCOMPARE(w.playback().frameRate(), 50);
    QTest::keyClick(&w, Qt::Key_BracketLeft);
    QTest::keyClick(&w, Qt::Key_BracketLeft);
    QCOMPARE(w.playback().frameRate(), 25);
    QCOMPARE(QSettings().value(QStringLiteral("FrameRate")).toInt(), 25);
    // Twenty presses are more than the rungs above 25, so the rate ends at the top (120) and
    // Faster is disabled.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&w, Qt::Key_BracketRight);
    QCOMPARE(w.playback().frameRate(), 120);
    QVERIFY(!faster->isEnabled());
    QVERIFY(slower->isEnabled());

    // By scan rate the keys move the scan rate, and the frame rate stays.
    action(w, "playByScanRateAction")->trigger();
    QVERIFY(faster->isEnabled());
    // Twenty [ presses reach the bottom scan rate of 1000, disabling Slower while the frame rate
    // stays at 120.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&w, Qt::Key_BracketLeft);
    QCOMPARE(w.playback().scanRate(), 1000);
    QVERIFY(!slower->isEnabled());
    QCOMPARE(w.playback().frameRate(), 120);
    QCOMPARE(QSettings().value(QStringLiteral("ScanRate")).toInt(), 1000);
    QTest::keyClick(&w, Qt::Key_BracketRight);
    QCOMPARE(w.playback().scanRate(), 2000);
    QVERIFY(slower->isEnabled());
    // The analysis figures follow the playback scan rate.
    QCOMPARE(w.scanRate(), 2000);

    // Playing, the field follows.
    play()->trigger();
    QTest::keyClick(&w, Qt::Key_BracketRight);
    // From 2000 one ] reaches the 5000 rung, and the field, which starts with the scan rate in
    // kpps, follows while playing.
    QCOMPARE(playStatus().left(7), QStringLiteral("5 kpps "));
}

void TestPlayWindow::settingsWrittenWhenChangedAndReadAtStart()
{
    MainWindow &w = makeWindow(write(QStringLiteral("three.ild"), ildaFile(3)));
    play()->trigger();
    QVERIFY(clock->wakeNext());
    play()->trigger();
    // The filter is case-sensitive and catches PlayTiming and PlayEnd, so playing and pausing must
    // write neither of them, nor a frame rate.
    QVERIFY(QSettings().allKeys().filter(QStringLiteral("Play")).isEmpty()); // playing writes nothing
    QVERIFY(!QSettings().contains(QStringLiteral("FrameRate")));

    action(w, "playByScanRateAction")->trigger();
    QCOMPARE(QSettings().value(QStringLiteral("PlayTiming")).toString(), QStringLiteral("ScanRate"));
    action(w, "playBounceAction")->trigger();
    QCOMPARE(QSettings().value(QStringLiteral("PlayEnd")).toString(), QStringLiteral("Bounce"));
    action(w, "playOnceAction")->trigger();
    QCOMPARE(QSettings().value(QStringLiteral("PlayEnd")).toString(), QStringLiteral("Once"));
    recorder->integerAnswer = 77;
    action(w, "playFrameRateAction")->trigger();
    // Under scan-rate timing, Slower moves the scan rate a rung down, from 30000 to 25000, and
    // leaves the frame rate at 77.
    action(w, "playSlowerAction")->trigger(); // scan rate 30000 -> 25000
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("FrameRate")).toInt(), 77);
    QCOMPARE(settings.value(QStringLiteral("ScanRate")).toInt(), 25000);

    // Another start reads them.
    MainWindow &again = makeWindow();
    QCOMPARE(again.playback().timing(), Playback::Timing::ScanRate);
    QCOMPARE(again.playback().frameRate(), 77);
    QCOMPARE(again.playback().scanRate(), 25000);
    QCOMPARE(again.playback().endMode(), Playback::EndMode::Once);
    QVERIFY(action(again, "playByScanRateAction")->isChecked());
    QVERIFY(!action(again, "playByFrameRateAction")->isChecked());
    QVERIFY(action(again, "playOnceAction")->isChecked());
    QVERIFY(!action(again, "playLoopAction")->isChecked());

    action(again, "playByFrameRateAction")->trigger();
    action(again, "playLoopAction")->trigger();
    QCOMPARE(QSettings().value(QStringLiteral("PlayTiming")).toString(), QStringLiteral("FrameRate"));
    QCOMPARE(QSettings().value(QStringLiteral("PlayEnd")).toString(), QStringLiteral("Loop"));
}

void TestPlayWindow::hostileSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("status"); // the field while playing

    QTest::newRow("out of range") << QByteArray("[General]\nFrameRate=0\nScanRate=5\nPlayEnd=Sometimes\n") << "30 fps";
    QTest::newRow("wrong types") << QByteArray("[General]\nPlayTiming=1\nFrameRate=@Rect(1 2 3 4)\n") << "30 fps";
    // A stored scan rate above the range falls back to 30000, not to the top of the range, while
    // the stored timing is still honoured: 30000 / 300 points gives 100.0 Hz.
    QTest::newRow("scan rate out of range")
        << QByteArray("[General]\nPlayTiming=ScanRate\nScanRate=1000000\n") << "30 kpps · 100.0 Hz";
    QTest::newRow("a huge number") << QByteArray("[General]\nFrameRate=") + QByteArray(5000, '9') + "\n"
                                   << "30 fps";
    static const char notIni[] = "\x89PNG\r\n\x1a\n\0\0[[[\nFrameRate==\n";
    // Taking the size minus one drops only the final terminator and keeps the embedded zero bytes,
    // which building from the bare pointer would cut off.
    QTest::newRow("not an INI file") << QByteArray(notIni, sizeof notIni - 1) << "30 fps";
}

void TestPlayWindow::hostileSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, status);
    // The hostile text replaces the application's own settings file, creating its folder first if
    // it is not there yet.
    const QString path = QSettings().fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
    }
    const QStringList keys{"PlayTiming", "FrameRate", "ScanRate", "PlayEnd"};
    // The values as QSettings parses them are taken before the window exists, so the check below
    // compares like with like.
    QVariantList before;
    for (const QString &key : keys)
        before << QSettings().value(key);
    MainWindow &w = makeWindow(write(QStringLiteral("frames.ild"), framesWithPoints({300, 300})));
    // Whatever was stored, the end mode falls back to loop: two wakes on two frames come back
    // round to the first.
    QVERIFY(action(w, "playLoopAction")->isChecked());
    play()->trigger();
    QCOMPARE(playStatus(), status);
    QVERIFY(clock->wakeNext());
    QVERIFY(clock->wakeNext());
    QCOMPARE(label()->text(), QStringLiteral("1 / 2")); // looped
    // Nothing was written back by starting and playing.
    QVariantList after;
    for (const QString &key : keys)
        after << QSettings().value(key);
    // Starting and playing must leave every play key as it was parsed, so nothing is written back
    // over the hostile values.
    QCOMPARE(after, before);
}

int main(int argc, char **argv)
{
    // A QApplication is needed for the widgets. The organization and application names are set
    // before any test runs, because every default-built QSettings here takes its file from them.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    TestPlayWindow test;
    return QTest::qExec(&test, argc, argv);
}

// With the beam look, the light of earlier frames lingers only while
// playing: persistence comes on with Play and goes with Pause, and before
// each frame shown (by playback or by hand) the beam time moves on by the
// playback clock's time since the frame shown before.
void TestPlayWindow::beamPersistenceFollowsPlayback()
{
    // Written before the window is made, so playback starts at 60 fps and each frame lasts about
    // 16.7 ms of clock time.
    QSettings().setValue(QStringLiteral("FrameRate"), 60);
    // A lit line through the middle, then two frames without light there.
    auto section = [](int frame, const QByteArray &records, quint16 count) {
        Ilda::HeaderFields fields;
        fields.frameNumber = quint16(frame);
        fields.totalFrames = 3;
        return Ilda::header(0, count, fields) + records;
    };
    const QByteArray bytes = section(0, Ilda::point3(-16000, 0, 0, 0x40, 0) + Ilda::point3(16000, 0, 0, 0x80, 10), 2)
        + section(1, Ilda::point3(0, -20000, 0, 0xc0, 0), 1) + section(2, Ilda::point3(0, -20000, 0, 0xc0, 0), 1)
        + Ilda::eofHeader();
    MainWindow &w = makeWindow(write(QStringLiteral("line.ild"), bytes));
    action(w, "viewBeamLookAction")->trigger();
    QVERIFY(TestRendering::beamLookOf(w).on);
    IldaView *front = nullptr;
    for (IldaView *view : w.findChildren<IldaView *>()) {
        if (view->viewKind() == ViewFront)
            front = view;
    }
    QVERIFY(front);
    front->resize(200, 200);
    // The pixel where the origin lands in the front view: the first frame's line crosses it, and
    // the single points of the other frames lie away from it.
    const QPoint middle = ViewGeometry::pixelOf(ViewFront, viewState(), FramePoint{}, front->size());
    auto light = [&]() {
        // Light is the sum of the three colour channels at that pixel, with 0 for black.
        const QRgb pixel = front->grab().toImage().pixel(middle);
        return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
    };
    // The beam time is compared in milliseconds, so clock nanoseconds are converted the same way.
    auto stepBy = [](qint64 nanoseconds) { return double(nanoseconds) / Millisecond; };

    // Stepping by hand without playing: nothing lingers, the beam time stands.
    const int lit = light();
    QVERIFY(lit > 0);
    const double start = TestRendering::beamLookOf(w).time;
    QVERIFY(!TestRendering::beamLookOf(w).persistence);
    // The 5 ms passed before a hand step with playback stopped must not reach the beam time.
    clock->advance(5 * Millisecond);
    action(w, "frameNextAction")->trigger();
    QCOMPARE(light(), 0);
    QCOMPARE(TestRendering::beamLookOf(w).time, start);

    // Playing from the line: the frames after it show its light fading.
    action(w, "frameFirstAction")->trigger();
    QCOMPARE(light(), lit);
    // These 7 ms also stay out: the beam time counts only from the first frame shown by Play.
    clock->advance(7 * Millisecond);
    play()->trigger();
    QVERIFY(TestRendering::beamLookOf(w).persistence);
    QCOMPARE(TestRendering::beamLookOf(w).time, start); // the first frame shows at once
    // A small tolerance allows for persistence being switched on while the same frame is redrawn.
    QVERIFY(qAbs(light() - lit) <= 3);
    const qint64 playStart = clock->now();
    QVERIFY(clock->wakeNext());
    QCOMPARE(FrameDocument::instance().currentIndex(), 1);
    // After one wake the beam time has moved on by exactly the clock time since Play, about 16.7
    // ms at 60 fps; qFuzzyCompare checks the relative difference.
    QVERIFY(qFuzzyCompare(TestRendering::beamLookOf(w).time - start, stepBy(clock->now() - playStart)));
    const int after1 = light();
    QVERIFY(clock->wakeNext());
    QCOMPARE(FrameDocument::instance().currentIndex(), 2);
    QVERIFY(qFuzzyCompare(TestRendering::beamLookOf(w).time - start, stepBy(clock->now() - playStart)));
    const int after2 = light();
    // Light decreasing but still above zero over the two frames after the line is the fading the
    // test looks for.
    QVERIFY2(lit > after1 && after1 > after2 && after2 > 0,
             qPrintable(QStringLiteral("%1 %2 %3").arg(lit).arg(after1).arg(after2)));

    // A frame chosen by hand while playing moves the beam time on too.
    const double beforeHand = TestRendering::beamLookOf(w).time;
    clock->advance(3 * Millisecond);
    action(w, "framePreviousAction")->trigger();
    // A hand step while playing adds the 3 ms passed since the previous frame shown.
    QVERIFY(qFuzzyCompare(TestRendering::beamLookOf(w).time - beforeHand, 3.0));

    // An exported picture never fades: the empty frame exports black.
    action(w, "frameLastAction")->trigger();
    QVERIFY(TestRendering::beamLookOf(w).persistence);
    // The exported picture is drawn from the document, and persistence stays on for the view while
    // this happens.
    const QImage exported = TestRendering::renderDocument(ViewRenderer::Layout::Front, front->size(), true);
    const QRgb exportedPixel = exported.pixel(middle);
    QCOMPARE(qRed(exportedPixel) + qGreen(exportedPixel) + qBlue(exportedPixel), 0);

    // Pause: persistence off, the light of earlier frames gone at once.
    action(w, "frameFirstAction")->trigger();
    // The wake moves play from the line to frame 1, so pausing there leaves a frame with no light
    // of its own at the middle.
    QVERIFY(clock->wakeNext());
    play()->trigger();
    QVERIFY(!w.playback().isPlaying());
    QVERIFY(!TestRendering::beamLookOf(w).persistence);
    QCOMPARE(FrameDocument::instance().currentIndex(), 1);
    QCOMPARE(light(), 0);
    const double stopped = TestRendering::beamLookOf(w).time;
    // Once paused, 50 ms and a further hand step leave the beam time unchanged.
    clock->advance(50 * Millisecond);
    action(w, "frameNextAction")->trigger();
    QCOMPARE(TestRendering::beamLookOf(w).time, stopped);
}

#include "tst_playwindow.moc"
