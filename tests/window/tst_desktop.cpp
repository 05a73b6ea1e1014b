// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The main window's desktop comforts: next and previous file, reading the
// open file again when it changes on disk, the Information window's place,
// the slider's look and width, and what screen readers and the keyboard
// reach.
#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/analysiswindow.h"
#include "ui/filewatcher.h"
#include "ui/infowindow.h"
#include "ui/mainwindow.h"
#include "ui/siblingfiles.h"
#include "views/ildaview.h"
#include "views/viewstate.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace WindowTesting;

// Members such as files, recorder, window, action and makeWindow come from WindowFixture; init and
// cleanup bracket each test with startWindowTest and endWindowTest.
class TestDesktop : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The settle delay is static, so it is set back to 0 after every test; otherwise the hour-long
    // delay of reloadWaitsForWritingToSettle would stop later tests from ever reading a change.
    void cleanup();

    void fileMenuEntries();
    void naturalOrder_data();
    void naturalOrder();
    void nextAndPreviousFile();
    void steppingGoesOnPastFailuresAndGoneFiles();

    void reloadKeepsFrameAndViews();
    void reloadAfterReplaceByRename();
    void reloadWaitsForWritingToSettle();
    void goneOrFailingFileKeepsWhatIsShown();
    void fileReportFitsStatusBar_data();
    void fileReportFitsStatusBar();

    void infoWindowOpensBeside_data();
    void infoWindowOpensBeside();
    void toolWindowsOpenApart_data();
    void toolWindowsOpenApart();
    void toolWindowFitsScreen();
    void infoWindowReturnsWhereLeft_data();
    void infoWindowReturnsWhereLeft();
    void infoWindowIgnoresHostileGeometry_data();
    void infoWindowIgnoresHostileGeometry();

    void sliderLooksDisabledWithNothingToStep();
    void narrowWindowKeepsSlider();

    void accessibleNamesAndDescriptions();
    void everyCommandReachableByKeyboard();

private:
    // The first FileWatcher found under the current window.
    FileWatcher *watcher() const { return window->findChild<FileWatcher *>(); }
    // These helpers find status-bar widgets by object name; a renamed widget makes them return
    // null.
    QLabel *fileStatus() const { return window->findChild<QLabel *>(QStringLiteral("fileStatusLabel")); }
    QSlider *slider() const { return window->findChild<QSlider *>(QStringLiteral("statusSlider")); }
    QLabel *positionLabel() const { return window->findChild<QLabel *>(QStringLiteral("statusLabel")); }
    // Writes an ILDA file of the given frame count into the test folder and returns its path.
    QString writeFrames(const QString &name, int frames) { return files->write(name, ildaFile(frames)); }
    static void rewrite(const QString &path, const QByteArray &bytes);
};

void TestDesktop::initTestCase()
{
    // Changes are read as soon as the file watch reports them; the tests
    // that look at the settling set their own delay.
    FileWatcher::setSettleDelay(0);
}

void TestDesktop::init()
{
    startWindowTest();
}

void TestDesktop::cleanup()
{
    endWindowTest();
    FileWatcher::setSettleDelay(0);
}

// Truncates and writes in place, so the same file on disk changes, unlike the rename in
// reloadAfterReplaceByRename.
void TestDesktop::rewrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void TestDesktop::fileMenuEntries()
{
    MainWindow &w = makeWindow();
    QAction *next = action(w, "fileNextAction");
    QAction *previous = action(w, "filePreviousAction");
    QVERIFY(next && previous);
    QCOMPARE(next->text(), QStringLiteral("Nex&t File"));
    QCOMPARE(previous->text(), QStringLiteral("Pre&vious File"));
    // Ctrl+PageDown steps to the next file, Ctrl+PageUp to the previous one.
    QCOMPARE(next->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    QCOMPARE(previous->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    // A window shortcut works whichever of the main window's widgets has the focus.
    QCOMPARE(next->shortcutContext(), Qt::WindowShortcut);
    // Between Open and the recent files; nothing to step to without a file.
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&File")),
             (QStringList{"&Open...", "Save &As...", "&Check File...", "Nex&t File", "Pre&vious File", "-",
                          "&Export Image...", "Export A&nimation...", "-", "E&xit"}));
    // With no file open both stay disabled.
    QVERIFY(!next->isEnabled());
    QVERIFY(!previous->isEnabled());
}

void TestDesktop::naturalOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("order");

    // Digits count by value: f1, f2, f02b and f10, so 02 stands with 2 and before 10.
    QTest::newRow("numbers by value") << QStringList{"f10.ild", "f2.ild", "f1.ild", "f02b.ild"}
                                      << QStringList{"f1.ild", "f2.ild", "f02b.ild", "f10.ild"};
    // Case does not separate names: A, a2, b, B1.
    QTest::newRow("letter case ignored") << QStringList{"b.ild", "A.ild", "a2.ild", "B1.ild"}
                                         << QStringList{"A.ild", "a2.ild", "b.ild", "B1.ild"};
    // Only the readable kinds are listed, in any letter case; x.txt, y.ild.bak, whose last suffix
    // is bak, and z with no suffix are left out.
    QTest::newRow("kinds the program reads")
        << QStringList{"e.ani", "d.CCAT", "c.pic", "b.ILDA", "a.ild", "x.txt", "y.ild.bak", "z"}
        << QStringList{"a.ild", "b.ILDA", "c.pic", "d.CCAT", "e.ani"};
    // A name beginning with a dot is left out.
    QTest::newRow("hidden files left out") << QStringList{".a.ild", "b.ild"} << QStringList{"b.ild"};
}

void TestDesktop::naturalOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, order);
    // Every file holds the same byte, so the list is judged by name and kind, not by content.
    for (const QString &name : names)
        files->write(name, "x");
    // A folder with a show's suffix must not be listed.
    QVERIFY(QDir(files->path()).mkdir(QStringLiteral("folder.ild"))); // folders are not files
    QCOMPARE(SiblingFiles::list(files->path()), order);
    for (int i = 0; i < order.size(); ++i) {
        const QString path = files->path(order.at(i));
        // neighbour gives the file one step on or back in the listed order and an empty string at
        // either end; with the order a, b, neighbour(a, -1) is empty.
        QCOMPARE(SiblingFiles::neighbour(path, 1), i + 1 < order.size() ? files->path(order.at(i + 1)) : QString());
        QCOMPARE(SiblingFiles::neighbour(path, -1), i > 0 ? files->path(order.at(i - 1)) : QString());
    }
}

void TestDesktop::nextAndPreviousFile()
{
    // Written out of order and in mixed case, so natural order gives show1, Show2, show10;
    // notes.txt is not stepped to.
    writeFrames(QStringLiteral("show10.ild"), 1);
    writeFrames(QStringLiteral("Show2.ild"), 2);
    const QString first = writeFrames(QStringLiteral("show1.ild"), 3);
    files->write(QStringLiteral("notes.txt"), "x");
    MainWindow &w = makeWindow(first);
    QAction *next = action(w, "fileNextAction");
    QAction *previous = action(w, "filePreviousAction");
    QVERIFY(next->isEnabled());
    QVERIFY(!previous->isEnabled()); // no wrapping at the ends

    // The window is made active so the key clicks reach its window shortcuts.
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - Show2.ild"));
    // Show2.ild has two frames, so the file was read and not only named in the title.
    QCOMPARE(FrameDocument::instance().frameCount(), 2);
    next->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - show10.ild"));
    QVERIFY(!next->isEnabled());
    QVERIFY(previous->isEnabled());
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier); // at the end: nothing
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - show10.ild"));
    QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - Show2.ild"));
    previous->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - show1.ild"));
    // No error box anywhere in the stepping.
    QVERIFY(recorder->criticalMessages.isEmpty());

    // A file that appears in the folder is offered at once.
    writeFrames(QStringLiteral("show0.ild"), 1);
    // show0 sorts before show1; Previous is enabled only once the folder change is noticed, hence
    // QTRY_VERIFY.
    QTRY_VERIFY(previous->isEnabled());
    previous->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - show0.ild"));
}

void TestDesktop::steppingGoesOnPastFailuresAndGoneFiles()
{
    const QString a = writeFrames(QStringLiteral("a.ild"), 1);
    files->write(QStringLiteral("b.ild"), "not a show");
    const QString c = writeFrames(QStringLiteral("c.ild"), 2);
    const QString d = writeFrames(QStringLiteral("d.ild"), 3);
    MainWindow &w = makeWindow(a);
    QAction *next = action(w, "fileNextAction");
    next->trigger();
    // The load error of b.ild comes up as a message box.
    QCOMPARE(recorder->criticalMessages, QStringList{"No ILDA header found!"});
    // With nothing open the title is the program name alone.
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(next->isEnabled()); // the folder is still the one of b.ild
    next->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - c.ild"));

    // The open file removed: the next one is found by its name all the same.
    QVERIFY(QFile::remove(c));
    // c.ild has been removed but still gives the position in the folder, so Next reaches d.ild.
    next->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - d.ild"));
    // d.ild's three frames show it was actually read.
    QCOMPARE(FrameDocument::instance().frameCount(), 3);
}

void TestDesktop::reloadKeepsFrameAndViews()
{
    const QString path = writeFrames(QStringLiteral("show.ild"), 3);
    MainWindow &w = makeWindow(path);
    FrameDocument &document = FrameDocument::instance();
    // Last frame, one zoom step and a pan of 17 are set, so the reading can be seen to keep them.
    action(w, "frameLastAction")->trigger();
    action(w, "viewZoomInAction")->trigger();
    viewState().panX = 17.0f;
    const ViewState views = viewState();
    // The first recent file before the reading; reading again must not move it.
    const QString recent = QSettings().value(QStringLiteral("RecentFiles")).toStringList().value(0);

    // Three frames become five: the current index 2 stays, the label counts from 1 as "3 / 5" and
    // the slider runs 0 to 4.
    rewrite(path, ildaFile(5));
    QTRY_COMPARE(document.frameCount(), 5);
    QCOMPARE(document.currentIndex(), 2);
    QCOMPARE(positionLabel()->text(), QStringLiteral("3 / 5"));
    QCOMPARE(slider()->maximum(), 4);
    QCOMPARE(slider()->value(), 2);
    // One Information row per frame.
    QCOMPARE(w.information().rowCount(), 5);
    QCOMPARE(viewState().zoom, views.zoom);
    QCOMPARE(viewState().panX, views.panX);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - show.ild"));
    QCOMPARE(QSettings().value(QStringLiteral("RecentFiles")).toStringList().value(0), recent);
    // The file-status label stays hidden after a good reading.
    QVERIFY(fileStatus()->isHidden());

    // Fewer frames than the current number: the last one.
    action(w, "frameLastAction")->trigger();
    // From index 4 of 5 down to two frames: the last index, 1, is current, shown as "2 / 2".
    rewrite(path, ildaFile(2));
    QTRY_COMPARE(document.frameCount(), 2);
    QCOMPARE(document.currentIndex(), 1);
    QCOMPARE(positionLabel()->text(), QStringLiteral("2 / 2"));
    QCOMPARE(viewState().zoom, views.zoom);
    QVERIFY(recorder->criticalMessages.isEmpty());
}

void TestDesktop::reloadAfterReplaceByRename()
{
    const QString path = writeFrames(QStringLiteral("show.ild"), 2);
    makeWindow(path);
    FrameDocument &document = FrameDocument::instance();
    // How editors save: a new file, renamed over the old one.
    const QString temporary = writeFrames(QStringLiteral("show.ild.tmp"), 4);
    // The temporary file replaces show.ild in one rename, so the watched path now names another
    // file.
    QCOMPARE(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
    QTRY_COMPARE(document.frameCount(), 4);
    // The new file is followed from now on.
    rewrite(path, ildaFile(6));
    // A later write in place is still seen, so the watch has moved to the new file.
    QTRY_COMPARE(document.frameCount(), 6);
    QVERIFY(recorder->criticalMessages.isEmpty());
}

void TestDesktop::reloadWaitsForWritingToSettle()
{
    // An hour's delay never runs out during the test; settleNow below ends the wait instead.
    FileWatcher::setSettleDelay(60 * 60 * 1000);
    const QString path = writeFrames(QStringLiteral("show.ild"), 2);
    makeWindow(path);
    FrameDocument &document = FrameDocument::instance();
    // Counts the readings the watcher asks for.
    QSignalSpy reloads(watcher(), &FileWatcher::changed);

    // Half written: nothing is read while the writer is at work.
    const QByteArray whole = ildaFile(4);
    // Half the bytes: the watcher waits and the document keeps its two frames.
    rewrite(path, whole.left(whole.size() / 2));
    QTRY_VERIFY(watcher()->isWaiting());
    QCOMPARE(document.frameCount(), 2);
    rewrite(path, whole);
    // 50 ms of events after the whole file is written do not end the wait.
    QTest::qWait(50);
    QVERIFY(watcher()->isWaiting());
    QCOMPARE(reloads.count(), 0);

    // Once quiet, one reading of the whole file.
    watcher()->settleNow();
    // Both writes give a single reading, of the whole four-frame file.
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(document.frameCount(), 4);
    QVERIFY(fileStatus()->isHidden());
    QVERIFY(recorder->criticalMessages.isEmpty());
}

void TestDesktop::goneOrFailingFileKeepsWhatIsShown()
{
    const QString path = writeFrames(QStringLiteral("show.ild"), 3);
    MainWindow &w = makeWindow(path);
    FrameDocument &document = FrameDocument::instance();
    // Frame index 1 is current before the file goes bad.
    action(w, "frameNextAction")->trigger();
    const QString shown = positionLabel()->text();

    // Now failing: the frames, rows and position stay, the status bar says why.
    rewrite(path, "no show here");
    QTRY_VERIFY(fileStatus()->isVisible());
    // The report is the file name, the load error, then a note that the views keep the last
    // reading.
    QCOMPARE(fileStatus()->text(),
             QStringLiteral("show.ild could not be read again: No ILDA header found! The views show it as last read."));
    QCOMPARE(document.frameCount(), 3);
    QCOMPARE(document.currentIndex(), 1);
    // Frames are named from f0, so index 1 is f1 and Information row 2 shows f2.
    QCOMPARE(document.currentFrame().name(), QStringLiteral("f1"));
    QCOMPARE(document.currentFrame().pointCount(), 3);
    QCOMPARE(w.information().rowCount(), 3);
    QCOMPARE(w.information().cellText(2, 1), QStringLiteral("f2"));
    QCOMPARE(positionLabel()->text(), shown);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - show.ild"));
    QVERIFY(recorder->criticalMessages.isEmpty()); // no message box

    // Gone.
    QVERIFY(QFile::remove(path));
    // Removing the file changes the report; the three frames stay.
    QTRY_COMPARE(fileStatus()->text(), QStringLiteral("show.ild is gone; the views show it as last read."));
    QCOMPARE(document.frameCount(), 3);

    // Back: read again, the report goes.
    rewrite(path, ildaFile(4));
    // The file written again with four frames is read, the report is hidden and index 1 kept.
    QTRY_COMPARE(document.frameCount(), 4);
    QVERIFY(fileStatus()->isHidden());
    QCOMPARE(document.currentIndex(), 1);
    QVERIFY(recorder->criticalMessages.isEmpty());
}

void TestDesktop::fileReportFitsStatusBar_data()
{
    QTest::addColumn<bool>("gone");
    QTest::addColumn<bool>("playing");
    // Each row makes the file fail or vanish; the third also plays, so the playing status takes
    // room in the status bar too.
    QTest::newRow("failing") << false << false;
    QTest::newRow("gone") << true << false;
    QTest::newRow("failing while playing") << false << true;
}

// At the window's first width a report about the file is shortened at a
// word end, whole in its tooltip and for screen readers, and the slider
// keeps its usable width beside it.
void TestDesktop::fileReportFitsStatusBar()
{
    QFETCH(bool, gone);
    QFETCH(bool, playing);
    const QString path = files->write(QStringLiteral("a-show-with-a-long-name.ild"), framesWithAndWithoutWarnings());
    MainWindow &w = makeWindow(path);
    // The window's first width with cleared settings; the fit checked below is for this width.
    QCOMPARE(w.width(), 650);
    if (playing)
        action(w, "playPlayPauseAction")->trigger();
    if (gone)
        QVERIFY(QFile::remove(path));
    else
        rewrite(path, "no show here");
    QTRY_VERIFY(fileStatus()->isVisible());
    // Lets the status bar lay out the newly shown report before anything is measured.
    QApplication::processEvents();
    const QString report = fileStatus()->text();
    QVERIFY(report.startsWith(QStringLiteral("a-show-with-a-long-name.ild ")));
    QCOMPARE(fileStatus()->accessibleDescription(), report);
    // Every label that cutLabels returns for the status bar is printed on failure.
    const QStringList cut = cutLabels(*w.statusBar());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // The slider keeps at least 150 pixels beside the report.
    QVERIFY2(slider()->width() >= 150, qPrintable(QString::number(slider()->width())));
}

// The Information and Analysis windows, their Options entries and the
// settings that keep their places.
static QWidget &toolWindow(MainWindow &w, const QString &which)
{
    if (which == QLatin1String("analysis"))
        return w.analysis();
    // Any name but "analysis" gives the Information window.
    return w.information();
}

static QAction *toolWindowAction(MainWindow &w, const QString &which)
{
    return action(w, which == QLatin1String("analysis") ? "optionsShowAnalysisAction" : "optionsShowInformationAction");
}

static QString toolWindowKey(const QString &which)
{
    // The settings key under which each tool window's geometry is stored.
    return which == QLatin1String("analysis") ? QStringLiteral("AnalysisWindowGeometry")
                                              : QStringLiteral("InfoWindowGeometry");
}

void TestDesktop::infoWindowOpensBeside_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QString>("side");
    // The same three main-window places are tried for each tool window.
    for (const char *which : {"information", "analysis"}) {
        QTest::addRow("%s, room on the right", which) << which << QRect(0, 40, 150, 150) << "right";
        // This main window ends at x 640 + 150 = 790, so only the left side is free on a screen
        // 790 pixels wide.
        QTest::addRow("%s, room on the left only", which) << which << QRect(640, 60, 150, 150) << "left";
        QTest::addRow("%s, no room", which) << which << QRect(100, 30, 550, 300) << "edge";
    }
}

void TestDesktop::infoWindowOpensBeside()
{
    QFETCH(QString, which);
    QFETCH(QRect, main);
    QFETCH(QString, side);
    // The available area leaves out the screen parts the system keeps; smaller screens cannot hold
    // these places and the test is skipped.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() < 790 || area.height() < 600)
        QSKIP("the screen is too small for these places");
    MainWindow &w = makeWindow();
    w.setGeometry(main);
    // Window geometry can be applied later than setGeometry returns, so it is polled.
    QTRY_COMPARE(w.geometry(), main);
    QWidget &tool = toolWindow(w, which);
    // Both windows at the Information window's first size and place, so
    // that the same places are expected of them.
    tool.setGeometry(50, 50, 600, 500);
    // Kept to compare with the placed window in the no-room case.
    const QRect firstPlace = tool.geometry();
    toolWindowAction(w, which)->trigger();
    QVERIFY(tool.isVisible());
    // Frame geometry includes the window decorations, so sides are compared frame to frame.
    const QRect placed = tool.frameGeometry();
    QVERIFY(area.contains(placed));
    // Placing moves the window without resizing it.
    QCOMPARE(tool.size(), QSize(600, 500));
    if (side == QLatin1String("right")) {
        // QRect::right() is left + width - 1, so right() + 1 is the first pixel beside the main
        // window: touching, not overlapping.
        QCOMPARE(placed.left(), w.frameGeometry().right() + 1);
        QCOMPARE(placed.top(), w.frameGeometry().top());
    } else if (side == QLatin1String("left")) {
        QCOMPARE(placed.right(), w.frameGeometry().left() - 1);
    } else {
        // Against the screen's edge on the roomier side: it covers less
        // of the main window than the window's first place would.
        QCOMPARE(placed.right(), area.right());
        // The width of the overlap with the main window's frame.
        const int covered = (placed & w.frameGeometry()).width();
        QVERIFY(covered < (firstPlace & w.frameGeometry()).width());
    }
    // Only the no-room case may overlap the main window.
    QVERIFY(!placed.intersects(w.frameGeometry()) || side == QLatin1String("edge"));
}

void TestDesktop::toolWindowsOpenApart_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("size");
    for (const char *first : {"information", "analysis"}) {
        QTest::addRow("%s first, room on the right", first) << first << QRect(0, 40, 150, 150) << QSize(300, 250);
        QTest::addRow("%s first, room on both sides", first) << first << QRect(300, 40, 150, 150) << QSize(280, 250);
        QTest::addRow("%s first, room below", first) << first << QRect(100, 30, 550, 300) << QSize(300, 250);
        // A taller pair of windows, for the case where the second must go below the first.
        QTest::addRow("%s first, room below the other", first) << first << QRect(500, 0, 300, 300) << QSize(300, 380);
    }
}

// Opened one after the other with fresh settings, the two tool windows
// cover neither the main window nor each other where the screen has room.
void TestDesktop::toolWindowsOpenApart()
{
    QFETCH(QString, first);
    QFETCH(QRect, main);
    QFETCH(QSize, size);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() < 800 || area.height() < 800)
        QSKIP("the screen is too small for these places");
    MainWindow &w = makeWindow();
    w.setGeometry(main);
    QTRY_COMPARE(w.geometry(), main);
    // The tool window opened after first.
    const QString second
        = first == QLatin1String("analysis") ? QStringLiteral("information") : QStringLiteral("analysis");
    // Sized first and shown in order, so the second is placed knowing where the first already is.
    for (const QString &which : {first, second}) {
        toolWindow(w, which).resize(size);
        toolWindowAction(w, which)->trigger();
        QVERIFY(toolWindow(w, which).isVisible());
    }
    const QRect one = toolWindow(w, first).frameGeometry();
    const QRect two = toolWindow(w, second).frameGeometry();
    // Both places for failure messages; the second's size is not printed.
    const QString places = QStringLiteral("%1,%2 %3x%4 and %5,%6")
                               .arg(one.x())
                               .arg(one.y())
                               .arg(one.width())
                               .arg(one.height())
                               .arg(two.x())
                               .arg(two.y());
    QVERIFY2(area.contains(one) && area.contains(two), qPrintable(places));
    QVERIFY2(!one.intersects(w.frameGeometry()) && !two.intersects(w.frameGeometry()), qPrintable(places));
    // The two tool windows must not cover each other.
    QVERIFY2(!one.intersects(two), qPrintable(places));
}

// The Analysis window's first size is wider than small screens: it opens
// made to fit.
void TestDesktop::toolWindowFitsScreen()
{
    // Uses the window's own screen, not the primary one, for the area.
    MainWindow &w = makeWindow();
    const QRect area = w.screen()->availableGeometry();
    QWidget &tool = w.analysis();
    // 300 pixels wider and 200 higher than the area, so it can only fit by being made smaller.
    tool.resize(area.width() + 300, area.height() + 200);
    toolWindowAction(w, QStringLiteral("analysis"))->trigger();
    QVERIFY(tool.isVisible());
    QVERIFY2(area.contains(tool.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(tool.frameGeometry().x())
                            .arg(tool.frameGeometry().y())
                            .arg(tool.frameGeometry().width())
                            .arg(tool.frameGeometry().height())));
}

void TestDesktop::infoWindowReturnsWhereLeft_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("information") << "information";
    QTest::newRow("analysis") << "analysis";
}

void TestDesktop::infoWindowReturnsWhereLeft()
{
    QFETCH(QString, which);
    MainWindow &w = makeWindow();
    toolWindowAction(w, which)->trigger();
    QWidget &tool = toolWindow(w, which);
    // An arbitrary place and size, set after showing, polled until the window has it.
    tool.setGeometry(123, 77, 320, 240);
    QTRY_COMPARE(tool.geometry(), QRect(123, 77, 320, 240));
    // Closing the window is what stores its geometry.
    tool.close();
    QVERIFY(QSettings().contains(toolWindowKey(which)));

    MainWindow &again = makeWindow();
    toolWindowAction(again, which)->trigger();
    QVERIFY(toolWindow(again, which).isVisible());
    // A new main window restores the stored place exactly.
    QCOMPARE(toolWindow(again, which).geometry(), QRect(123, 77, 320, 240));

    // Left open when the program ends: stored with the rest.
    toolWindow(again, which).setGeometry(150, 90, 300, 260);
    QTRY_COMPARE(toolWindow(again, which).geometry(), QRect(150, 90, 300, 260));
    // Closing the main window ends the program with code 0 and stores the open tool window's
    // geometry as well.
    again.close();
    QCOMPARE(recorder->exits, QList<int>{0});
    MainWindow &third = makeWindow();
    toolWindowAction(third, which)->trigger();
    // The geometry stored at the end is the one restored.
    QCOMPARE(toolWindow(third, which).geometry(), QRect(150, 90, 300, 260));
}

// What restoreGeometry() reads: a header, the frame and normal geometry, the
// screen, the window states, the screen width and the geometry.
static QByteArray geometryBytes(const QRect &rect, quint16 major = 3)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // A fixed stream version, so the byte layout does not change with the library's default.
    stream.setVersion(QDataStream::Qt_4_0);
    // major is written right after the header, which is how the unknown-version row gives 99.
    stream << quint32(0x1D9D0CB) << major << quint16(0) << rect << rect << qint32(0) << quint8(0) << quint8(0)
           << qint32(800) << rect;
    return bytes;
}

void TestDesktop::infoWindowIgnoresHostileGeometry_data()
{
    QTest::addColumn<QVariant>("stored");
    // The explicit length of 10 keeps the bytes after the zero byte.
    QTest::newRow("random bytes") << QVariant(QByteArray("\x01\xff\x00garbage", 10));
    QTest::newRow("empty") << QVariant(QByteArray());
    // Any value here is stored under the Information window's key, though none is a valid
    // geometry.
    QTest::newRow("text") << QVariant(QStringLiteral("600x500+20+20"));
    QTest::newRow("number") << QVariant(12345);
    QTest::newRow("list") << QVariant(QStringList{"a", "b"});
    QTest::newRow("unknown version") << QVariant(geometryBytes(QRect(100, 100, 300, 200), 99));
    // Only the first 20 bytes of a valid geometry.
    QTest::newRow("cut short") << QVariant(geometryBytes(QRect(100, 100, 300, 200)).left(20));
    // Coordinates near the limits of int, far from any screen.
    QTest::newRow("far away") << QVariant(geometryBytes(QRect(2000000000, -2000000000, 300, 200)));
    QTest::newRow("huge") << QVariant(geometryBytes(QRect(0, 0, 1000000, 1000000)));
    QTest::newRow("negative size") << QVariant(geometryBytes(QRect(10, 10, -500, -500)));
}

void TestDesktop::infoWindowIgnoresHostileGeometry()
{
    QFETCH(QVariant, stored);
    // Stored before the window is made, so the first showing has to read it.
    QSettings().setValue(QStringLiteral("InfoWindowGeometry"), stored);
    MainWindow &w = makeWindow();
    action(w, "optionsShowInformationAction")->trigger();
    InfoWindow &info = w.information();
    QVERIFY(info.isVisible());
    const QRect area = info.screen()->availableGeometry();
    const QRect placed = info.frameGeometry();
    // At least 200 by 100 pixels of the window must lie on the screen's available area.
    QVERIFY2(
        (placed & area).width() >= 200 && (placed & area).height() >= 100,
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    // Never larger than the available area, and never below the window's minimum size.
    QVERIFY(placed.width() <= area.width() && placed.height() <= area.height());
    QVERIFY(info.width() >= info.minimumWidth() && info.height() >= info.minimumHeight());
}

void TestDesktop::sliderLooksDisabledWithNothingToStep()
{
    MainWindow &w = makeWindow(writeFrames(QStringLiteral("one.ild"), 1));
    QSlider *s = slider();
    // One frame leaves nothing to step through, so the slider is disabled.
    QVERIFY(!s->isEnabled());
    // grab renders the widget into a pixmap, so looks are compared by pixel.
    const QImage disabled = s->grab().toImage();
    s->setEnabled(true);
    const QImage enabled = s->grab().toImage();
    QVERIFY(disabled != enabled);
    // Fainter: its darkest pixel is lighter than the enabled slider's.
    auto darkest = [](const QImage &image) {
        // Starts at 255, white, and keeps the lowest gray value met.
        int value = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                value = std::min(value, qGray(image.pixel(x, y)));
        return value;
    };
    QVERIFY(darkest(disabled) > darkest(enabled));

    // With frames to step through it looks as any slider does.
    recorder->openAnswer = writeFrames(QStringLiteral("three.ild"), 3);
    // The path set in openAnswer is opened by the Open command.
    action(w, "fileOpenAction")->trigger();
    QVERIFY(s->isEnabled());
    // A plain slider with the same range, value, page step and size; identical pixels show the
    // enabled slider has no look of its own.
    QSlider plain(Qt::Horizontal);
    plain.setRange(s->minimum(), s->maximum());
    plain.setValue(s->value());
    plain.setPageStep(s->pageStep());
    plain.resize(s->size());
    // Both images are converted to one format, so a difference in pixel format alone does not fail
    // the comparison.
    QCOMPARE(s->grab().toImage().convertToFormat(QImage::Format_RGB32),
             plain.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void TestDesktop::narrowWindowKeepsSlider()
{
    MainWindow &w = makeWindow(writeFrames(QStringLiteral("three.ild"), 3));
    QLabel *label = positionLabel();
    QSlider *s = slider();
    // Wide: the label has room for the widest position, whatever it shows.
    w.resize(650, 650);
    // The label is at least as wide as the widest position text, "99999 / 99999".
    QTRY_VERIFY(label->width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("99999 / 99999")));
    const int wide = label->width();
    action(w, "frameLastAction")->trigger();
    QApplication::processEvents();
    // Going to the last frame changes the text but not the label's width, so the slider beside it
    // does not move.
    QCOMPARE(label->width(), wide);

    // At the smallest width both stay usable, side by side.
    w.resize(w.minimumSize());
    // The window's minimum width is 100 pixels.
    QTRY_COMPARE(w.width(), 100);
    QTRY_VERIFY(s->width() >= 40);
    QVERIFY(label->width() > 0);
    // The slider stays left of the label without overlap, and the label inside the status bar.
    QVERIFY(s->geometry().right() < label->geometry().left());
    QVERIFY(label->geometry().right() < w.statusBar()->width());
}

void TestDesktop::accessibleNamesAndDescriptions()
{
    MainWindow &w = makeWindow();
    QCOMPARE(slider()->accessibleName(), QStringLiteral("Frame"));
    QCOMPARE(positionLabel()->accessibleName(), QStringLiteral("Frame position"));
    // With no file the slider's description says so.
    QCOMPARE(slider()->accessibleDescription(), QStringLiteral("No frame loaded"));

    recorder->openAnswer = writeFrames(QStringLiteral("three.ild"), 3);
    action(w, "fileOpenAction")->trigger();
    action(w, "frameNextAction")->trigger();
    // Descriptions count frames from 1 and add the frame's name: index 1 of three is "Frame 2 of
    // 3: f1".
    const QString frame = QStringLiteral("Frame 2 of 3: f1");
    QCOMPARE(slider()->accessibleDescription(), frame);
    QCOMPARE(positionLabel()->accessibleDescription(), frame);
    QStringList names;
    // The four views found under the central widget, in the order findChildren gives them.
    for (IldaView *view : w.centralWidget()->findChildren<IldaView *>()) {
        // As a screen reader asks for them.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY(accessible);
        names << accessible->text(QAccessible::Name);
        QCOMPARE(accessible->text(QAccessible::Description), frame);
    }
    QCOMPARE(names, (QStringList{"Top", "Perspective", "Front", "Side"}));
    // The slider's description is also checked as a screen reader asks for it.
    QCOMPARE(QAccessible::queryAccessibleInterface(slider())->text(QAccessible::Description), frame);

    // A view alone, after a change of layout, is named and described too.
    action(w, "viewAllAction")->trigger();
    // After viewAllAction the central widget is one IldaView, the Front view.
    auto *alone = qobject_cast<IldaView *>(w.centralWidget());
    QVERIFY(alone);
    QCOMPARE(alone->accessibleName(), QStringLiteral("Front"));
    QCOMPARE(alone->accessibleDescription(), frame);
    action(w, "frameLastAction")->trigger();
    // Going to the last frame updates the single view's description too.
    QCOMPARE(alone->accessibleDescription(), QStringLiteral("Frame 3 of 3: f2"));
}

// Each command has a menu entry (reached by keyboard through the menu bar's
// access keys) or a key of its own; no two entries of a menu share an
// access key.
void TestDesktop::everyCommandReachableByKeyboard()
{
    MainWindow &w = makeWindow();
    // The character after the first '&' that is followed by another character than '&',
    // lowercased, so "Nex&t File" gives "t"; empty when there is none.
    auto accessKey = [](const QString &text) {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("&([^&])")).match(text);
        return match.hasMatch() ? match.captured(1).toLower() : QString();
    };
    QList<QAction *> inMenus;
    // Each top-level entry must open a menu and have an access key.
    for (QAction *menuAction : w.menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        QVERIFY(menu);
        QVERIFY(!accessKey(menuAction->text()).isEmpty());
        // The list is made anew for each menu, so two menus may use the same key.
        QStringList keys;
        for (QAction *entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            inMenus << entry;
            if (entry->objectName() == QLatin1String("fileOpenRecentAction"))
                continue; // numbered 1 to 9
            const QString key = accessKey(entry->text());
            // An entry with no access key, or one already used in this menu, fails with the
            // entry's text.
            QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(entry->text()));
            keys << key;
        }
    }
    // Every named action under the window, menu entries and actions that only open a menu
    // excepted, is reached through a menu or has a shortcut.
    for (QAction *command : w.findChildren<QAction *>()) {
        if (command->isSeparator() || command->menu() || command->objectName().isEmpty())
            continue;
        QVERIFY2(inMenus.contains(command) || !command->shortcut().isEmpty(), qPrintable(command->objectName()));
    }
    // Every QShortcut of the window must have a key.
    for (QShortcut *shortcut : w.findChildren<QShortcut *>())
        QVERIFY(!shortcut->key().isEmpty());
}

// main sets the organization and application names before any test runs, since QSettings made with
// no arguments uses them to find where settings are kept.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
