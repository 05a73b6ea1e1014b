// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The main window: construction, actions, menus, shortcuts, the layout of the
// views, frame navigation in step across slider, label, menu and
// Information window, opening files (dialog, drops, the system's open
// request) and the close handling.
#include "app/quorvaneapp.h"
#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/elidedlabel.h"
#include "ui/infowindow.h"
#include "ui/mainwindow.h"
#include "views/ildaview.h"
#include "views/viewstate.h"

#include <QAction>
#include <QActionGroup>
#include <QFileOpenEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace WindowTesting;

// Drives one MainWindow per test through the fixture's makeWindow, window, recorder and files
// members. Dialogs, critical messages and exits are answered or logged by the recorder rather than
// shown. File tests write small ILDA files on the fly and check the window against the status
// label, the slider, the frame actions and the Information table together.
class TestMainWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function, so each test starts from what startWindowTest
    // sets up rather than from the previous test's window.
    void init();
    // Runs after every test function, including failed ones, so a window or file left by one test
    // does not leak into the next.
    void cleanup();

    void constructionDefaults();
    void actions_data();
    void actions();
    void extraShortcuts();
    void startViewFromSettings_data();
    void startViewFromSettings();
    void layoutRebuilds();
    void clickedViewChecksItsActionWithoutRebuild();
    void viewCommandsActOnActiveGroup();

    void frameStepping();
    void frameKeys();
    void sliderDrivesTheOtherDisplays();
    void infoWindowSelectionDrivesTheOtherDisplays();
    void paletteRowsStandForNoFrame();
    void wheelStepsOneFrame_data();
    void wheelStepsOneFrame();
    void loadingFewerFramesEndsAtFirst();
    void statusTextShortenedAtWordEnds_data();
    void statusTextShortenedAtWordEnds();

    void commandLineFileOpensAtStart();
    void openDialog();
    void drops_data();
    void drops();
    void dragEnterAcceptsAnything();
    void fileOpenEventOpensFile();
    void failedOpenAfterSuccess();
    void openResetsNavigation();

    void closeStoresViewAndExits_data();
    void closeStoresViewAndExits();

private:
    // Builds the bytes with ildaFile and writes them under name through the fixture's files
    // member. It returns the written path, ready for makeWindow, recorder->openAnswer or a drop
    // URL.
    QString writeIlda(const QString &name, int frames, const QList<int> &paletteBefore = {});
    // Looked up by object name on each call, so it follows whatever widget the window currently
    // holds; a renamed label makes this null and the test crashes on use.
    QLabel *label() const { return window->findChild<QLabel *>(QStringLiteral("statusLabel")); }
    QSlider *slider() const { return window->findChild<QSlider *>(QStringLiteral("statusSlider")); }
    QStringList centralViewTitles() const;
    QString frameState() const; // "label|slider value|enabled actions F P N L|selected row"
};

void TestMainWindow::init()
{
    startWindowTest();
}

void TestMainWindow::cleanup()
{
    endWindowTest();
}

QString TestMainWindow::writeIlda(const QString &name, int frames, const QList<int> &paletteBefore)
{
    return files->write(name, ildaFile(frames, paletteBefore));
}

// A single layout puts one view directly in as the central widget, giving one title. The grid
// layout is read row by row, left to right, with "?" for an empty or non-view cell. For the
// default layout that gives Top, Perspective in the first row and Front, Side in the second.
QStringList TestMainWindow::centralViewTitles() const
{
    QStringList titles;
    QWidget *central = window->centralWidget();
    if (auto *view = qobject_cast<IldaView *>(central))
        return {view->viewTitle()};
    auto *grid = qobject_cast<QGridLayout *>(central->layout());
    // A central widget that is neither a view nor holds a grid yields an empty list, which fails
    // against any expected layout.
    if (!grid)
        return titles;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            auto *view = item ? qobject_cast<IldaView *>(item->widget()) : nullptr;
            titles << (view ? view->viewTitle() : QStringLiteral("?"));
        }
    }
    return titles;
}

// Worked example: "2 / 3|1|1111|1" is label "2 / 3", slider at 1 and enabled, all four frame
// actions enabled, and table row 1 selected. A disabled slider appends "d", as in "0d".
QString TestMainWindow::frameState() const
{
    QString enabled;
    for (const char *name : {"frameFirstAction", "framePreviousAction", "frameNextAction", "frameLastAction"})
        enabled += action(*window, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QTableView *table = window->information().tableView();
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    // -1 stands for no selection and also for more than one selected row, so either shows up as a
    // mismatch.
    const int row = selected.size() == 1 ? selected.first().row() : -1;
    return QStringLiteral("%1|%2%3|%4|%5")
        .arg(label()->text())
        .arg(slider()->value())
        .arg(slider()->isEnabled() ? QStringLiteral("") : QStringLiteral("d"))
        .arg(enabled)
        .arg(row);
}

// A window built with no file: its geometry, title and icon, the default checked actions, the
// default grid, the empty frame state and the menu contents.
void TestMainWindow::constructionDefaults()
{
    MainWindow &w = makeWindow();
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(w.geometry(), QRect(50, 50, 650, 650));
    QCOMPARE(w.minimumSize(), QSize(100, 100));
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.information().windowTitle(), QStringLiteral("Information"));
    QVERIFY(!w.information().isVisible());
    QVERIFY(w.acceptDrops());

    QVERIFY(action(w, "viewFrontAction")->isChecked());
    QVERIFY(action(w, "viewAllAction")->isChecked());
    QVERIFY(action(w, "optionsShowDotsAction")->isChecked());
    QVERIFY(!action(w, "optionsShowBlankedLinesAction")->isChecked());
    QVERIFY(!action(w, "optionsShowInformationAction")->isChecked());
    // The grid order read row by row from the layout: Top and Perspective above, Front and Side
    // below.
    QCOMPARE(centralViewTitles(), (QStringList{"Top", "Perspective", "Front", "Side"}));
    auto *grid = qobject_cast<QGridLayout *>(w.centralWidget()->layout());
    QCOMPARE(grid->spacing(), 3);
    QCOMPARE(grid->contentsMargins(), QMargins());

    // No frames: empty position, disabled slider at 0..0, no frame commands.
    QCOMPARE(frameState(), QStringLiteral("- / -|0d|0000|-1"));
    // With no frames, the range stays 0..0 and a page step is a single frame, which
    // sliderDrivesTheOtherDisplays relies on later.
    QCOMPARE(slider()->maximum(), 0);
    QCOMPARE(slider()->pageStep(), 1);
    QCOMPARE(slider()->focusPolicy(), Qt::NoFocus);
    QVERIFY(label()->minimumWidth() > 0);

    // Only visible entries count, so an action hidden from a menu would drop out of these lists.
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&File")),
             (QStringList{"&Open...", "Save &As...", "&Check File...", "Nex&t File", "Pre&vious File", "-",
                          "&Export Image...", "Export A&nimation...", "-", "E&xit"}));
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&View")),
             (QStringList{"Zoom &In", "Zoom &Out", "&Reset", "-", "&Front", "&Side", "&Top", "&Perspective", "-",
                          "&All", "-", "&Beam Look"}));
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Frame")), (QStringList{"&First", "&Previous", "&Next", "&Last"}));
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Options")),
             (QStringList{"Show &Blanked Lines", "Show &Dots", "-", "Show &Information", "Show &Analysis"}));
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Help")), (QStringList{"&About Quorvane..."}));

    // Nothing is written by merely starting.
    QVERIFY(QSettings().allKeys().isEmpty());
}

// One row per action, named by its object name, so a failing row names the action that differs.
void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("checkable");

    // The row tag and the name column are the same string, which actions() uses to look the action
    // up.
    auto row = [](const char *name, const char *text, const QKeySequence &key, bool checkable) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text) << key << checkable;
    };
    row("fileOpenAction", "&Open...", QKeySequence(QStringLiteral("Ctrl+O")), false);
    row("fileSaveAsAction", "Save &As...", QKeySequence(QStringLiteral("Ctrl+Shift+S")), false);
    row("fileCheckAction", "&Check File...", QKeySequence(), false);
    row("fileExportImageAction", "&Export Image...", QKeySequence(), false);
    row("fileExportAnimationAction", "Export A&nimation...", QKeySequence(), false);
    row("fileExitAction", "E&xit", QKeySequence(QStringLiteral("Ctrl+Q")), false);
    row("viewZoomInAction", "Zoom &In", QKeySequence(Qt::CTRL | Qt::Key_Plus), false);
    row("viewZoomOutAction", "Zoom &Out", QKeySequence(Qt::CTRL | Qt::Key_Minus), false);
    row("viewResetAction", "&Reset", QKeySequence(QStringLiteral("Ctrl+0")), false);
    row("viewFrontAction", "&Front", QKeySequence(QStringLiteral("Ctrl+F")), true);
    row("viewSideAction", "&Side", QKeySequence(QStringLiteral("Ctrl+S")), true);
    row("viewTopAction", "&Top", QKeySequence(QStringLiteral("Ctrl+T")), true);
    row("viewPerspectiveAction", "&Perspective", QKeySequence(QStringLiteral("Ctrl+P")), true);
    row("viewAllAction", "&All", QKeySequence(QStringLiteral("Ctrl+A")), true);
    row("viewBeamLookAction", "&Beam Look", QKeySequence(), true);
    row("frameFirstAction", "&First", QKeySequence(Qt::CTRL | Qt::Key_Home), false);
    row("framePreviousAction", "&Previous", QKeySequence(Qt::Key_PageUp), false);
    row("frameNextAction", "&Next", QKeySequence(Qt::Key_PageDown), false);
    row("frameLastAction", "&Last", QKeySequence(Qt::CTRL | Qt::Key_End), false);
    row("optionsShowBlankedLinesAction", "Show &Blanked Lines", QKeySequence(QStringLiteral("Ctrl+B")), true);
    row("optionsShowDotsAction", "Show &Dots", QKeySequence(QStringLiteral("Ctrl+D")), true);
    row("optionsShowInformationAction", "Show &Information", QKeySequence(), true);
    row("optionsShowAnalysisAction", "Show &Analysis", QKeySequence(QStringLiteral("Ctrl+Shift+A")), true);
    row("helpAboutAction", "&About Quorvane...", QKeySequence(), false);
}

// For every action: its menu text, shortcut, checkability, shortcut scope and membership in an
// exclusive group.
void TestMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, key);
    QFETCH(bool, checkable);

    MainWindow &w = makeWindow();
    QAction *a = action(w, name.toLatin1().constData());
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->shortcut(), key);
    // A shortcut rendering as the text "Unknown" would still compare equal to itself, so its
    // printable form is checked as well.
    QVERIFY(a->shortcut().toString() != QLatin1String("Unknown"));
    QCOMPARE(a->isCheckable(), checkable);
    // Only Exit is application-wide, which is what lets Ctrl+Q work from the Information window in
    // closeStoresViewAndExits.
    QCOMPARE(a->shortcutContext(),
             name == QLatin1String("fileExitAction") ? Qt::ApplicationShortcut : Qt::WindowShortcut);
    // Only the four view choices exclude each other.
    const bool grouped = name == QLatin1String("viewFrontAction") || name == QLatin1String("viewSideAction")
        || name == QLatin1String("viewTopAction") || name == QLatin1String("viewPerspectiveAction");
    QCOMPARE(a->actionGroup() != nullptr, grouped);
    if (grouped)
        QVERIFY(a->actionGroup()->isExclusive());
}

// Keys bound by QShortcut objects rather than by actions, all scoped to the window.
void TestMainWindow::extraShortcuts()
{
    MainWindow &w = makeWindow();
    QStringList keys;
    for (QShortcut *shortcut : w.findChildren<QShortcut *>()) {
        QCOMPARE(shortcut->context(), Qt::WindowShortcut);
        keys << shortcut->key().toString();
    }
    // The list comparison is order-sensitive and fails on duplicates, so it depends on the order
    // in which the shortcuts appear as children.
    QCOMPARE(keys,
             (QStringList{"Left", "Right", "Up", "Down", "+", "-", "I", "Ctrl+I", "Alt+Return", "Alt+Enter", "Esc"}));
}

// Rows store View and ViewAll before the window exists. An invalid viewAll is not stored at all,
// so "unknown is Front" shows that a missing ViewAll gives the grid. Names are matched exactly:
// "perspective" falls back to Front. Values of the wrong type fall back to Front, and a
// non-boolean ViewAll reads as a single view.
void TestMainWindow::startViewFromSettings_data()
{
    QTest::addColumn<QVariant>("view");
    QTest::addColumn<QVariant>("viewAll");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("views");

    const QStringList grid{"Top", "Perspective", "Front", "Side"};
    QTest::newRow("Perspective alone") << QVariant(QStringLiteral("Perspective")) << QVariant(false)
                                       << "viewPerspectiveAction" << QStringList{"Perspective"};
    QTest::newRow("Side in grid") << QVariant(QStringLiteral("Side")) << QVariant(true) << "viewSideAction" << grid;
    QTest::newRow("Top alone") << QVariant(QStringLiteral("Top")) << QVariant(false) << "viewTopAction"
                               << QStringList{"Top"};
    QTest::newRow("lower case is Front") << QVariant(QStringLiteral("perspective")) << QVariant(false)
                                         << "viewFrontAction" << QStringList{"Front"};
    QTest::newRow("unknown is Front") << QVariant(QStringLiteral("Back")) << QVariant() << "viewFrontAction" << grid;
    QTest::newRow("wrong types") << QVariant(QStringList{"Top", "Side"}) << QVariant(QStringList{"x"})
                                 << "viewFrontAction" << QStringList{"Front"};
}

void TestMainWindow::startViewFromSettings()
{
    QFETCH(QVariant, view);
    QFETCH(QVariant, viewAll);
    QFETCH(QString, checked);
    QFETCH(QStringList, views);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("View"), view);
        if (viewAll.isValid())
            settings.setValue(QStringLiteral("ViewAll"), viewAll);
    }
    MainWindow &w = makeWindow();
    QVERIFY(action(w, checked.toLatin1().constData())->isChecked());
    // "All" is expected checked exactly when the row expects all four views.
    QCOMPARE(action(w, "viewAllAction")->isChecked(), views.size() == 4);
    QCOMPARE(centralViewTitles(), views);
}

// Switching views or the "All" toggle replaces the central widget; the old widgets are deleted
// later, not at once.
void TestMainWindow::layoutRebuilds()
{
    MainWindow &w = makeWindow();
    // QPointer turns null if the widget is deleted, so it can tell a replaced central widget from
    // one that was kept.
    QPointer<QWidget> grid = w.centralWidget();

    action(w, "viewSideAction")->trigger();
    QCOMPARE(viewState().activeView, int(ViewSide));
    QVERIFY(w.centralWidget() != grid); // the grid is rebuilt for the new border
    QCOMPARE(centralViewTitles(), (QStringList{"Top", "Perspective", "Front", "Side"}));

    action(w, "viewAllAction")->trigger();
    QCOMPARE(centralViewTitles(), QStringList{"Side"});
    // In a single layout the central widget is itself the view, so the cast checks its concrete
    // type, not just its title.
    QVERIFY(dynamic_cast<IldaViewSide *>(w.centralWidget()));

    action(w, "viewPerspectiveAction")->trigger();
    QCOMPARE(centralViewTitles(), QStringList{"Perspective"});
    QVERIFY(action(w, "viewPerspectiveAction")->isChecked());
    QVERIFY(!action(w, "viewSideAction")->isChecked());

    action(w, "viewAllAction")->trigger();
    QCOMPARE(centralViewTitles(), (QStringList{"Top", "Perspective", "Front", "Side"}));

    // The replaced widgets go once control is back in the event loop.
    QPointer<QWidget> old = w.centralWidget();
    action(w, "viewTopAction")->trigger();
    // QTRY_VERIFY spins the event loop, which is when the deferred deletion of the replaced grid
    // happens.
    QTRY_VERIFY(old.isNull());
}

// A view that becomes active by itself must move the check mark to its action without rebuilding
// the layout the way triggering the action does.
void TestMainWindow::clickedViewChecksItsActionWithoutRebuild()
{
    MainWindow &w = makeWindow();
    QWidget *central = w.centralWidget();
    IldaViewTop *top = nullptr;
    // The first view in the grid that casts to IldaViewTop is kept; later matches are ignored.
    for (IldaView *view : central->findChildren<IldaView *>()) {
        if (!top)
            top = dynamic_cast<IldaViewTop *>(view);
    }
    QVERIFY(top);
    // What a press on the Top view does: it becomes active and says so.
    viewState().activeView = ViewTop;
    emit top->activeViewChanged();
    QVERIFY(action(w, "viewTopAction")->isChecked());
    QVERIFY(!action(w, "viewFrontAction")->isChecked());
    // The same pointer as before proves no rebuild happened, unlike layoutRebuilds where
    // triggering a view action swaps the central widget.
    QCOMPARE(w.centralWidget(), central);
}

// Zoom, reset and pan act only on the group of the active view, orthographic or perspective, and
// leave the other group's state as it was.
void TestMainWindow::viewCommandsActOnActiveGroup()
{
    MainWindow &w = makeWindow();
    // The window must be active for the arrow-key clicks below to reach its shortcuts.
    QVERIFY(activate(w));
    action(w, "viewZoomInAction")->trigger();
    // The first zoom in lands exactly on 1.41 for the orthographic group, while the perspective
    // zoom stays at 1.0.
    QCOMPARE(viewState().zoom, 1.41);
    QCOMPARE(viewState().perspectiveZoom, 1.0);
    action(w, "viewZoomOutAction")->trigger();
    QCOMPARE(viewState().zoom, 1.41 * ZoomOutFactor);
    action(w, "viewZoomInAction")->trigger();
    // After in, out and in again, only a lower bound is asserted, so rounding in the zoom factors
    // cannot break the test.
    const double orthographicZoom = viewState().zoom;
    QVERIFY(orthographicZoom > 1.4);

    // With Perspective active, zoom and reset now go to perspectiveZoom instead.
    action(w, "viewPerspectiveAction")->trigger();
    action(w, "viewZoomInAction")->trigger();
    QVERIFY(viewState().perspectiveZoom != 1.0);
    action(w, "viewResetAction")->trigger();
    QCOMPARE(viewState().perspectiveZoom, 1.0);
    QCOMPARE(viewState().zoom, orthographicZoom); // the other group keeps its state

    action(w, "viewFrontAction")->trigger();
    const float panX = viewState().panX;
    QTest::keyClick(&w, Qt::Key_Left);
    QTest::keyClick(&w, Qt::Key_Up);
    // Either pan axis may move, so the test holds whichever arrow the front view maps to which
    // direction.
    QVERIFY(viewState().panX != panX || viewState().panY != 0.0f);
}

// Steps through a three-frame file with each frame action and checks every display after each
// step, then reopens with a one-frame file.
void TestMainWindow::frameStepping()
{
    MainWindow &w = makeWindow(writeIlda(QStringLiteral("three.ild"), 3));
    // On the first of three frames, First and Previous are off and Next and Last are on ("0011"),
    // and table row 0 is selected.
    QCOMPARE(frameState(), QStringLiteral("1 / 3|0|0011|0"));
    action(w, "frameNextAction")->trigger();
    QCOMPARE(frameState(), QStringLiteral("2 / 3|1|1111|1"));
    action(w, "frameLastAction")->trigger();
    QCOMPARE(frameState(), QStringLiteral("3 / 3|2|1100|2"));
    action(w, "framePreviousAction")->trigger();
    QCOMPARE(frameState(), QStringLiteral("2 / 3|1|1111|1"));
    action(w, "frameFirstAction")->trigger();
    QCOMPARE(frameState(), QStringLiteral("1 / 3|0|0011|0"));
    QCOMPARE(FrameDocument::instance().currentIndex(), 0);

    // One frame: nothing to step to.
    recorder->openAnswer = writeIlda(QStringLiteral("one.ild"), 1);
    // The recorder answers the open dialog with openAnswer, so this loads the one-frame file just
    // written.
    action(w, "fileOpenAction")->trigger();
    // A single frame disables the slider and all four frame actions, yet row 0 stays selected and
    // the label reads "1 / 1".
    QCOMPARE(frameState(), QStringLiteral("1 / 1|0d|0000|0"));
}

void TestMainWindow::frameKeys()
{
    // Plus and Minus come from the extra shortcuts; PageUp, PageDown, Ctrl+Home and Ctrl+End are
    // the frame actions' own keys.
    MainWindow &w = makeWindow(writeIlda(QStringLiteral("three.ild"), 3));
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_Minus); // on the first frame: nothing
    QCOMPARE(frameState(), QStringLiteral("1 / 3|0|0011|0"));
    QTest::keyClick(&w, Qt::Key_Plus);
    QCOMPARE(frameState(), QStringLiteral("2 / 3|1|1111|1"));
    QTest::keyClick(&w, Qt::Key_PageDown);
    QCOMPARE(frameState(), QStringLiteral("3 / 3|2|1100|2"));
    QTest::keyClick(&w, Qt::Key_Plus); // on the last frame: nothing
    QCOMPARE(FrameDocument::instance().currentIndex(), 2);
    QTest::keyClick(&w, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(FrameDocument::instance().currentIndex(), 0);
    QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(FrameDocument::instance().currentIndex(), 2);
    QTest::keyClick(&w, Qt::Key_PageUp);
    QCOMPARE(frameState(), QStringLiteral("2 / 3|1|1111|1"));
}

void TestMainWindow::sliderDrivesTheOtherDisplays()
{
    MainWindow &w = makeWindow(writeIlda(QStringLiteral("five.ild"), 5));
    // Counts only changes the Information window reports itself, to show that moving the slider
    // does not feed back through it.
    QSignalSpy reported(&w.information(), &InfoWindow::selectionChanged);
    slider()->setValue(3); // as dragging the handle does, with tracking on
    QCOMPARE(FrameDocument::instance().currentIndex(), 3);
    QCOMPARE(frameState(), QStringLiteral("4 / 5|3|1111|3"));
    // The page step is one frame, so a page add moves from index 3 to 4, the last of five.
    slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(frameState(), QStringLiteral("5 / 5|4|1100|4"));
    // The window updates the table selection without the Information window reporting a selection
    // change.
    QCOMPARE(reported.count(), 0);
}

// A user selection in the Information table moves the frame, and the window's own refresh of that
// selection does not emit again.
void TestMainWindow::infoWindowSelectionDrivesTheOtherDisplays()
{
    MainWindow &w = makeWindow(writeIlda(QStringLiteral("five.ild"), 5));
    InfoWindow &info = w.information();
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QSignalSpy reported(&info, &InfoWindow::selectionChanged);
    QTableView *table = info.tableView();
    // Clicks the centre of column 1 in row 2, which selects the third frame.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(2, 1)).center());
    QCOMPARE(reported.count(), 1);
    QCOMPARE(frameState(), QStringLiteral("3 / 5|2|1111|2"));
    // The key press goes to the table itself, so the Down arrow moves its selection to row 3 and
    // the frame follows.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(frameState(), QStringLiteral("4 / 5|3|1111|3"));
    // No bounce: the window's own refresh does not report a second change.
    QCOMPARE(reported.count(), 2);
}

void TestMainWindow::paletteRowsStandForNoFrame()
{
    // Rows: palette, f0, f1, palette, f2, palette.
    MainWindow &w = makeWindow(writeIlda(QStringLiteral("palettes.ild"), 3, {0, 2, 3}));
    InfoWindow &info = w.information();
    QCOMPARE(info.rowCount(), 6);
    QCOMPARE(FrameDocument::instance().frameCount(), 3);
    // The first frame selects row 1, not row 0, since row 0 is a palette.
    QCOMPARE(frameState(), QStringLiteral("1 / 3|0|0011|1"));

    action(w, "frameLastAction")->trigger();
    // The last frame, index 2, maps to row 4 once the two palette rows before it are counted.
    QCOMPARE(frameState(), QStringLiteral("3 / 3|2|1100|4"));

    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QTableView *table = info.tableView();
    // Clicks the centre of column 1 in the given row, as a user would.
    auto clickRow = [table](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 1)).center());
    };
    clickRow(2); // f1
    QCOMPARE(frameState(), QStringLiteral("2 / 3|1|1111|2"));
    // A palette row holds no frame, so selecting it leaves the current frame and label as they
    // were.
    clickRow(3); // a palette row: the frame stays
    QCOMPARE(FrameDocument::instance().currentIndex(), 1);
    QCOMPARE(label()->text(), QStringLiteral("2 / 3"));
    clickRow(0); // likewise the first row
    QCOMPARE(FrameDocument::instance().currentIndex(), 1);
    clickRow(4); // f2
    QCOMPARE(frameState(), QStringLiteral("3 / 3|2|1100|4"));
    // The current frame is checked by its name as well, so it is not merely an index match.
    QCOMPARE(FrameDocument::instance().currentFrame().name(), QStringLiteral("f2"));
}

// One wheel event moves at most one frame from the start at index 2, whatever its size. Positive y
// goes back to 1, negative y or negative x goes forward to 3, and no turn stays at 2.
void TestMainWindow::wheelStepsOneFrame_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("expected");

    QTest::newRow("away from user") << QPoint(0, 120) << 1;
    QTest::newRow("toward user") << QPoint(0, -120) << 3;
    QTest::newRow("large turn, one step") << QPoint(0, -960) << 3;
    QTest::newRow("small turn, one step") << QPoint(0, 15) << 1;
    QTest::newRow("horizontal wheel") << QPoint(-120, 0) << 3;
    QTest::newRow("zero") << QPoint(0, 0) << 2;
}

void TestMainWindow::wheelStepsOneFrame()
{
    QFETCH(QPoint, angle);
    QFETCH(int, expected);

    MainWindow &w = makeWindow(writeIlda(QStringLiteral("five.ild"), 5));
    // Starting in the middle of five frames leaves room to step in either direction.
    slider()->setValue(2);
    auto wheel = [angle](QWidget *target) {
        const QPointF at(target->width() / 2, target->height() / 2);
        // Only the angle delta carries the turn; the pixel delta is left empty.
        auto event = std::make_unique<QWheelEvent>(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                                                   Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, event.get());
        // Returns whether the target accepted the event, which tells ignoring from handling.
        return event->isAccepted();
    };

    // The slider never moves by the wheel and leaves the turn to its parents
    // (the system's wheel events travel up to the window; see the end-to-end
    // test for the whole way).
    QVERIFY(!wheel(slider()));
    // The slider ignoring the wheel must also leave the frame where it was.
    QCOMPARE(FrameDocument::instance().currentIndex(), 2);
    QCOMPARE(slider()->value(), 2);

    // Sent straight to the window, which does the one-frame step itself.
    wheel(&w);
    QCOMPARE(FrameDocument::instance().currentIndex(), expected);
    QCOMPARE(slider()->value(), expected);
    // The label is one-based, so index 3 reads "4 / 5".
    QCOMPARE(label()->text(), QStringLiteral("%1 / 5").arg(expected + 1));
}

// Opening a file with fewer frames than the current index starts at frame 0 rather than clamping
// to the new last frame.
void TestMainWindow::loadingFewerFramesEndsAtFirst()
{
    MainWindow &w = makeWindow(writeIlda(QStringLiteral("five.ild"), 5));
    // Index 4 lies past the end of the two-frame file opened next.
    action(w, "frameLastAction")->trigger();
    recorder->openAnswer = writeIlda(QStringLiteral("two.ild"), 2);
    action(w, "fileOpenAction")->trigger();
    QCOMPARE(FrameDocument::instance().currentIndex(), 0);
    QCOMPARE(frameState(), QStringLiteral("1 / 2|0|0011|0"));
}

void TestMainWindow::statusTextShortenedAtWordEnds_data()
{
    // The room is the width of the room text in the label's font, less the given pixels, so rows
    // do not depend on the installed font. For "a pixel short", one pixel under the full width
    // drops the last " · " group; "nothing fits" is narrower than the ellipsis and shows nothing.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room"); // as wide as this text
    QTest::addColumn<int>("less");     // ...less this many pixels
    QTest::addColumn<QString>("shown");

    const QString figures = QStringLiteral("Points: 32768 · 32768.000 ms · 0.031 Hz");
    const QString report = QStringLiteral("show.ild could not be read again: No ILDA header found!");
    QTest::newRow("fits") << figures << figures << 0 << figures;
    QTest::newRow("a pixel short") << figures << figures << 1 << "Points: 32768 · 32768.000 ms…";
    QTest::newRow("groups stay whole") << figures << "Points: 32768 · 32768.000 ms…" << 1 << "Points: 32768…";
    QTest::newRow("first group by words") << figures << "Points: 32768…" << 1 << "Points…";
    QTest::newRow("words") << report << "show.ild could not be read again…" << 1 << "show.ild could not be read…";
    QTest::newRow("without the colon") << report << "show.ild could not be read again…" << 0
                                       << "show.ild could not be read again…";
    QTest::newRow("no word fits") << "Unbreakable"
                                  << "Unbrea" << 0 << "…";
    QTest::newRow("nothing fits") << "Unbreakable"
                                  << "." << 0 << "";
    QTest::newRow("German groups") << "Punkte: 385 · 12,833 ms · 77,9 Hz"
                                   << "Punkte: 385 · 12,833 ms · 77" << 0 << "Punkte: 385 · 12,833 ms…";
}

// A status-bar text too long for its room is shortened at a word end, or
// loses whole groups where it has them; the tooltip then holds it whole.
void TestMainWindow::statusTextShortenedAtWordEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(int, less);
    QFETCH(QString, shown);
    ElidedLabel label;
    label.setText(text);
    // Room is measured in the same font the label uses to elide.
    const int width = label.fontMetrics().horizontalAdvance(room) - less;
    // The static elision is checked on its own before the label is shown at that width.
    QCOMPARE(ElidedLabel::elided(text, label.fontMetrics(), width), shown);

    // A label of the same width must elide the same way once on screen.
    label.resize(width, label.sizeHint().height());
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.shownText(), shown);
    QCOMPARE(label.text(), text);
    // A tooltip appears only when the text was shortened, and then holds the full text.
    QCOMPARE(label.toolTip(), shown == text ? QString() : text);
}

// A path given at construction opens at once, like an ordinary open: title, recent list and table
// rows.
void TestMainWindow::commandLineFileOpensAtStart()
{
    const QString path = writeIlda(QStringLiteral("show.ild"), 2);
    MainWindow &w = makeWindow(path);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - show.ild"));
    QCOMPARE(QSettings().value(QStringLiteral("RecentFiles")).toStringList(), QStringList{path});
    // Two frames with no palette rows make two table rows.
    QCOMPARE(w.information().rowCount(), 2);
}

void TestMainWindow::openDialog()
{
    MainWindow &w = makeWindow();
    QVERIFY(activate(w));
    viewState().zoom = 3.0; // cancelling must not even reset the views
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    // The recorder logs each open request as "caption|filter" and, with no answer set, nothing
    // opens.
    QCOMPARE(recorder->openRequests, QStringList{"Open File|ILDA Format Files (*.ild *.ilda);;All Files (*.*)"});
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(viewState().zoom, 3.0);

    // Setting the answer makes the next Open load this file, with no dialog shown.
    recorder->openAnswer = writeIlda(QStringLiteral("chosen.ilda"), 4);
    action(w, "fileOpenAction")->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - chosen.ilda"));
    QCOMPARE(label()->text(), QStringLiteral("1 / 4"));
    QVERIFY(recorder->criticalMessages.isEmpty());
}

// Only local files count. Of several URLs the first is opened, while plain text, a web address or
// an empty URL list leave the window untouched and show no error.
void TestMainWindow::drops_data()
{
    QTest::addColumn<QStringList>("urls"); // "file:NAME" for a fixture, else taken as is
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    QTest::newRow("one file") << QStringList{"file:a.ild"} << QString() << "Quorvane - a.ild";
    QTest::newRow("three files open the first")
        << QStringList{"file:b.ild", "file:a.ild", "file:c.ild"} << QString() << "Quorvane - b.ild";
    QTest::newRow("plain text") << QStringList() << QStringLiteral("/tmp/a.ild") << "Quorvane";
    QTest::newRow("web address") << QStringList{"https://example.org/a.ild"} << QString() << "Quorvane";
    QTest::newRow("empty url list") << QStringList{""} << QString() << "Quorvane";
}

void TestMainWindow::drops()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, text);
    QFETCH(QString, title);

    MainWindow &w = makeWindow();
    QList<QUrl> list;
    // A "file:" entry writes a fixture and drops its local path; the empty string adds no URL at
    // all.
    for (const QString &url : urls) {
        if (url.startsWith(QLatin1String("file:")))
            list << QUrl::fromLocalFile(writeIlda(url.mid(5), 2));
        else if (!url.isEmpty())
            list << QUrl(url);
    }
    QMimeData data;
    // setUrls runs whenever the column has entries, so the "empty url list" row drops an empty URL
    // list rather than no URL data.
    if (!urls.isEmpty())
        data.setUrls(list);
    if (!text.isEmpty())
        data.setText(text);
    // Both events carry the window's centre point as the drop position.
    const QPointF at(w.width() / 2, w.height() / 2);
    // As a real drag: it enters the window first, then drops.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(recorder->criticalMessages.isEmpty());
    // A successful drop records exactly one recent file, even when three were dropped.
    if (title != QLatin1String("Quorvane"))
        QCOMPARE(QSettings().value(QStringLiteral("RecentFiles")).toStringList().size(), 1);
}

// Drags are accepted on entry whatever they carry, with a copy action; the decision is left for
// the drop.
void TestMainWindow::dragEnterAcceptsAnything()
{
    MainWindow &w = makeWindow();
    QMimeData data;
    data.setData(QStringLiteral("application/x-nothing-we-read"), "?");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so the acceptance seen afterwards can only come from the window.
    enter.setAccepted(false);
    QApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
}

void TestMainWindow::fileOpenEventOpensFile()
{
    // main constructs a QuorvaneApp, so this cast succeeds only in this test binary.
    auto *app = qobject_cast<QuorvaneApp *>(QCoreApplication::instance());
    QVERIFY(app);
    MainWindow &w = makeWindow();
    // As start-up wires it.
    QVERIFY(connect(app, SIGNAL(openFile(QString)), &w, SLOT(openFile(QString))));
    QSignalSpy spy(app, &QuorvaneApp::openFile);
    const QString path = writeIlda(QStringLiteral("sent.ild"), 3);
    // The event is posted, not sent, so it reaches the application only once QTRY_COMPARE spins
    // the event loop.
    QCoreApplication::postEvent(app, new QFileOpenEvent(path));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), path);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - sent.ild"));
    QCOMPARE(label()->text(), QStringLiteral("1 / 3"));
}

// A failed load after a good one clears the document, the title and the table, shows one critical
// message and leaves the recent list alone.
void TestMainWindow::failedOpenAfterSuccess()
{
    const QString good = writeIlda(QStringLiteral("good.ild"), 3);
    MainWindow &w = makeWindow(good);
    // Moving off frame 0 makes sure the reset to the empty state is a real change.
    action(w, "frameNextAction")->trigger();

    // Bytes with no ILDA header, so the load fails with a message rather than a crash.
    recorder->openAnswer = files->write(QStringLiteral("bad.ild"), QByteArray("no header in here"));
    action(w, "fileOpenAction")->trigger();
    QCOMPARE(recorder->criticalMessages, QStringList{"No ILDA header found!"});
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane"));
    // The empty state, the same as a window that never loaded anything, not the previous good
    // file.
    QCOMPARE(frameState(), QStringLiteral("- / -|0d|0000|-1"));
    QCOMPARE(w.information().rowCount(), 0);
    QCOMPARE(QSettings().value(QStringLiteral("RecentFiles")).toStringList(), QStringList{good});

    // path() names a file without writing it, so this open fails on a missing file.
    recorder->openAnswer = files->path(QStringLiteral("missing.ild"));
    action(w, "fileOpenAction")->trigger();
    QCOMPARE(recorder->criticalMessages.size(), 2);
    QCOMPARE(QSettings().value(QStringLiteral("RecentFiles")).toStringList(), QStringList{good});
}

void TestMainWindow::openResetsNavigation()
{
    MainWindow &w = makeWindow();
    // One good file and one missing file: navigation is reset whether the load succeeds or fails.
    for (const QString &answer : {writeIlda(QStringLiteral("a.ild"), 2), files->path(QStringLiteral("gone.ild"))}) {
        viewState().zoom = 2.0;
        viewState().perspectiveZoom = 3.0;
        viewState().yaw = 30.0f;
        recorder->openAnswer = answer;
        action(w, "fileOpenAction")->trigger();
        QCOMPARE(viewState().zoom, 1.0);
        QCOMPARE(viewState().perspectiveZoom, 1.0);
        QCOMPARE(viewState().yaw, 0.0f);
    }
}

// Three ways of closing, each of which must store the view and exit with code 0.
void TestMainWindow::closeStoresViewAndExits_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close()") << QStringLiteral("close");
    QTest::newRow("Exit") << QStringLiteral("exit");
    QTest::newRow("Ctrl+Q in the Information window") << QStringLiteral("ctrl+q");
}

void TestMainWindow::closeStoresViewAndExits()
{
    QFETCH(QString, how);
    MainWindow &w = makeWindow();
    action(w, "viewPerspectiveAction")->trigger();
    action(w, "viewAllAction")->trigger();
    // Changing the view does not write settings; only closing does.
    QVERIFY(!QSettings().contains(QStringLiteral("View")));

    if (how == QLatin1String("close")) {
        w.close();
    } else if (how == QLatin1String("exit")) {
        action(w, "fileExitAction")->trigger();
    } else {
        // Opening the Information window makes it the active one, so Ctrl+Q is pressed there and
        // relies on Exit being application-wide.
        action(w, "optionsShowInformationAction")->trigger();
        QVERIFY(QTest::qWaitForWindowActive(&w.information()));
        QTest::keyClick(w.information().tableView(), Qt::Key_Q, Qt::ControlModifier);
    }
    // The recorder logs each exit request; exactly one, with code 0, is expected.
    QCOMPARE(recorder->exits, QList<int>{0});
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("View")).toString(), QStringLiteral("Perspective"));
    // Stored as false because "All" was toggled off before closing.
    QCOMPARE(settings.value(QStringLiteral("ViewAll")).toBool(), false);
}

int main(int argc, char **argv)
{
    // A QuorvaneApp rather than a plain application object, so fileOpenEventOpensFile finds one.
    QuorvaneApp app(argc, argv);
    // With organisation and application names set, the default QSettings() used throughout these
    // tests resolves to one settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
