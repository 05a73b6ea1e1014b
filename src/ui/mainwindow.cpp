// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Construction, actions, menus, shortcuts, the central views and the view
// commands of the main window.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/analysiscontroller.h"
#include "ui/analysiswindow.h"
#include "ui/desktopcontroller.h"
#include "ui/dialogs.h"
#include "ui/exportcontroller.h"
#include "ui/filewritecontroller.h"
#include "ui/lasercontroller.h"
#include "ui/playbackcontroller.h"
#include "views/ildaview.h"
#include "views/viewgrid.h"
#include "views/viewstate.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

#include <cstdio>
#include <unistd.h>
#include <utility>

static void initResources()
{
    // The library is static: without this the linker drops the image.
    Q_INIT_RESOURCE(quorvane);
}

namespace {

const char *const viewNames[] = {"Front", "Side", "Top", "Perspective"};

MainWindow::ExitHandler &exitHandler()
{
    static MainWindow::ExitHandler handler;
    return handler;
}

QKeySequence translatedKey(const char *text)
{
    return QKeySequence(QCoreApplication::translate("MainWindow", text));
}

} // namespace

MainWindow::ExitHandler MainWindow::setExitHandler(ExitHandler handler)
{
    return std::exchange(exitHandler(), std::move(handler));
}

MainWindow::MainWindow(const QString &fileName) : QMainWindow(nullptr)
{
    initResources();
    Dialogs::showLoadErrorsInBoxes();

    setWindowTitle(tr("Quorvane"));
    setWindowIcon(QIcon(QStringLiteral(":/res/Quorvane.png")));
    setGeometry(50, 50, 650, 650);
    setMinimumSize(100, 100);
    infoWindow.setWindowTitle(tr("Information"));
    connect(this, &QObject::destroyed, &infoWindow, &QWidget::close);

    FrameDocument &document = FrameDocument::instance();
    {
        QSettings settings;
        document.setShowBlankedLines(settings.value(QStringLiteral("ShowBlankedLines"), false).toBool());
        document.setShowDots(settings.value(QStringLiteral("ShowDots"), true).toBool());
    }

    createActions();
    createMenus();
    createShortcuts();
    createStatusBar();
    playController->setStatusBar(statusBar());
    // A fault of the laser output is told in full above the views.
    addToolBar(Qt::TopToolBarArea, laserController->messageBar());
    laserController->setStatusBar(statusBar());
    analyzer->setStatusBar(statusBar());
    createDesktopParts();
    updateFrameActions();

    QString view;
    bool viewAllSetting = true;
    {
        QSettings settings;
        view = settings.value(QStringLiteral("View")).toString();
        viewAllSetting = settings.value(QStringLiteral("ViewAll"), true).toBool();
    }
    int kind = ViewFront;
    for (int i = 0; i < 4; ++i) {
        if (view == QLatin1String(viewNames[i]))
            kind = i;
    }
    viewState().activeView = kind;
    activeViewChanged();

    showAllViews = viewAllSetting;
    viewAllAction->setChecked(showAllViews);

    updateCentralWidget();
    setAcceptDrops(true);
    connect(&infoWindow, &InfoWindow::selectionChanged, this, &MainWindow::frameSelectedInfoWindow);

    show();

    if (!fileName.isEmpty())
        openFile(fileName);
}

void MainWindow::createActions()
{
    const FrameDocument &document = FrameDocument::instance();

    auto make = [this](const char *name, const QString &text, void (MainWindow::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    fileOpenAction = make("fileOpenAction", tr("&Open..."), &MainWindow::fileOpen);
    fileOpenAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+O")));

    for (int i = 0; i < MaxRecentFiles; ++i) {
        fileOpenRecentActions[i] = make("fileOpenRecentAction", QString(), &MainWindow::fileOpenRecent);
        fileOpenRecentActions[i]->setVisible(false);
    }

    fileExitAction = new QAction(tr("E&xit"), this);
    fileExitAction->setObjectName(QStringLiteral("fileExitAction"));
    fileExitAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Q")));
    // Ctrl+Q also works while the Information window is the active window.
    fileExitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(fileExitAction, &QAction::triggered, this, &QWidget::close);

    viewZoomInAction = make("viewZoomInAction", tr("Zoom &In"), &MainWindow::viewZoomIn);
    viewZoomInAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl++")));
    viewZoomOutAction = make("viewZoomOutAction", tr("Zoom &Out"), &MainWindow::viewZoomOut);
    viewZoomOutAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+-")));
    viewResetAction = make("viewResetAction", tr("&Reset"), &MainWindow::viewReset);
    viewResetAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+0")));

    viewFrontAction = make("viewFrontAction", tr("&Front"), &MainWindow::viewFront);
    viewFrontAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+F")));
    viewSideAction = make("viewSideAction", tr("&Side"), &MainWindow::viewSide);
    viewSideAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+S")));
    viewTopAction = make("viewTopAction", tr("&Top"), &MainWindow::viewTop);
    viewTopAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+T")));
    viewPerspectiveAction = make("viewPerspectiveAction", tr("&Perspective"), &MainWindow::viewPerspective);
    viewPerspectiveAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+P")));
    viewAllAction = make("viewAllAction", tr("&All"), &MainWindow::viewAll);
    viewAllAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+A")));
    for (QAction *action : {viewFrontAction, viewSideAction, viewTopAction, viewPerspectiveAction, viewAllAction})
        action->setCheckable(true);

    auto *group = new QActionGroup(this);
    group->addAction(viewFrontAction);
    group->addAction(viewSideAction);
    group->addAction(viewTopAction);
    group->addAction(viewPerspectiveAction);

    frameFirstAction = make("frameFirstAction", tr("&First"), &MainWindow::frameFirst);
    frameFirstAction->setShortcut(QKeySequence::MoveToStartOfDocument);
    framePreviousAction = make("framePreviousAction", tr("&Previous"), &MainWindow::framePrevious);
    framePreviousAction->setShortcut(QKeySequence::MoveToPreviousPage);
    frameNextAction = make("frameNextAction", tr("&Next"), &MainWindow::frameNext);
    frameNextAction->setShortcut(QKeySequence::MoveToNextPage);
    frameLastAction = make("frameLastAction", tr("&Last"), &MainWindow::frameLast);
    frameLastAction->setShortcut(QKeySequence::MoveToEndOfDocument);

    optionsShowBlankedLinesAction
        = make("optionsShowBlankedLinesAction", tr("Show &Blanked Lines"), &MainWindow::optionsShowBlankedLines);
    optionsShowBlankedLinesAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+B")));
    optionsShowBlankedLinesAction->setCheckable(true);
    optionsShowBlankedLinesAction->setChecked(document.showBlankedLines());
    optionsShowDotsAction = make("optionsShowDotsAction", tr("Show &Dots"), &MainWindow::optionsShowDots);
    optionsShowDotsAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+D")));
    optionsShowDotsAction->setCheckable(true);
    optionsShowDotsAction->setChecked(document.showDots());
    optionsShowInformationAction
        = make("optionsShowInformationAction", tr("Show &Information"), &MainWindow::optionsShowInformation);
    optionsShowInformationAction->setCheckable(true);
    optionsShowInformationAction->setChecked(false);
    connect(&infoWindow, &InfoWindow::widgetClosed, this, &MainWindow::infoWindowClosed);

    helpAboutAction = make("helpAboutAction", tr("&About Quorvane..."), &MainWindow::helpAbout);

    playController = new PlaybackController(this, document);
    connect(playController, &PlaybackController::frameDue, this, &MainWindow::playFrameDue);
    connect(playController, &PlaybackController::playingChanged, this, &MainWindow::setBeamPersistence);
    connect(playController, &PlaybackController::beamTimeChanged, this, &MainWindow::showBeamLook);
    // The analysis figures follow the scanner's rate.
    connect(playController, &PlaybackController::scanRateChanged, this, &MainWindow::setScanRate);
    laserController = new LaserController(this, playController->playback());

    fileWriter = new FileWriteController(this, document, infoWindow);
    exporter = new ExportController(this, document, [this] {
        const QWidget *central = centralWidget();
        return ExportController::ShownViews{showAllViews ? ViewRenderer::Layout::All
                                                         : ViewRenderer::layoutOf(viewState().activeView),
                                            central ? central->size() : QSize()};
    });
    connect(exporter, &ExportController::beamLookChanged, this, [this] {
        showBeamLook();
        repaintAll();
    });

    analyzer = new AnalysisController(this, document);
    connect(analyzer, &AnalysisController::frameSelected, this, &MainWindow::frameSelectedAnalysisWindow);

    desktop = new DesktopController(this, FrameDocument::instance(), infoWindow);
    desktop->addToolWindow(infoWindow, QStringLiteral("InfoWindowGeometry"));
    desktop->addToolWindow(analyzer->analysisWindow(), AnalysisController::GeometryKey);
    connect(analyzer, &AnalysisController::windowAboutToShow, this,
            [this] { desktop->placeToolWindow(analyzer->analysisWindow()); });
    connect(desktop, &DesktopController::openRequested, this, &MainWindow::openFile);
    connect(desktop, &DesktopController::aboutToReload, analyzer, &AnalysisController::stop);
    connect(desktop, &DesktopController::reloaded, this, [this] {
        laserController->setFrames(FrameDocument::instance().frames());
        analyzer->start();
        updateFrameDisplays();
    });
}

void MainWindow::createMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(fileOpenAction);
    fileWriter->addFileActions(file);
    desktop->addFileActions(file);
    exporter->addFileActions(file);
    file->addSeparator();
    for (QAction *action : fileOpenRecentActions)
        file->addAction(action);
    file->addSeparator();
    file->addAction(fileExitAction);
    updateRecentFileActions();

    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->addAction(viewZoomInAction);
    view->addAction(viewZoomOutAction);
    view->addAction(viewResetAction);
    view->addSeparator();
    view->addAction(viewFrontAction);
    view->addAction(viewSideAction);
    view->addAction(viewTopAction);
    view->addAction(viewPerspectiveAction);
    view->addSeparator();
    view->addAction(viewAllAction);
    exporter->addViewActions(view);

    QMenu *frame = menuBar()->addMenu(tr("&Frame"));
    frame->addAction(frameFirstAction);
    frame->addAction(framePreviousAction);
    frame->addAction(frameNextAction);
    frame->addAction(frameLastAction);

    menuBar()->addMenu(playController->menu());
    menuBar()->addMenu(laserController->menu());

    QMenu *options = menuBar()->addMenu(tr("&Options"));
    options->addAction(optionsShowBlankedLinesAction);
    options->addAction(optionsShowDotsAction);
    options->addSeparator();
    options->addAction(optionsShowInformationAction);
    options->addAction(analyzer->showAction());

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(helpAboutAction);
}

void MainWindow::createShortcuts()
{
    auto add = [this](const QKeySequence &key, void (MainWindow::*slot)()) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    add(QKeySequence::MoveToPreviousChar, &MainWindow::viewMoveLeft);
    add(QKeySequence::MoveToNextChar, &MainWindow::viewMoveRight);
    add(QKeySequence::MoveToPreviousLine, &MainWindow::viewMoveUp);
    add(QKeySequence::MoveToNextLine, &MainWindow::viewMoveDown);
    add(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "+")), &MainWindow::frameNext);
    add(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "-")), &MainWindow::framePrevious);
    add(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "I")), &MainWindow::openInfoWindow);
    add(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Ctrl+I")), &MainWindow::helpAbout);
    add(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Alt+Return")), &MainWindow::toggleFullScreen);
    add(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Alt+Enter")), &MainWindow::toggleFullScreen);
    add(translatedKey(QT_TRANSLATE_NOOP("MainWindow", "Esc")), &MainWindow::quitFullScreen);
}

void MainWindow::updateCentralWidget()
{
    // New views every time: the navigation state lives in viewState(), so the
    // picture keeps its position and scale across a rebuild.
    auto connectView = [this](IldaView *view) {
        connect(view, &IldaView::activeViewChanged, this, &MainWindow::activeViewChanged);
        view->setBeamLook(currentBeamLook());
        return view;
    };
    if (showAllViews) {
        IldaView *views[4];
        QWidget *grid = createViewGrid(views);
        for (IldaView *view : views)
            connectView(view);
        setCentralWidget(grid);
    } else {
        setCentralWidget(connectView(createView(viewState().activeView)));
    }
    updateAccessibleTexts();
}

void MainWindow::activeViewChanged()
{
    switch (viewState().activeView) {
    case ViewSide:
        viewSideAction->setChecked(true);
        break;
    case ViewTop:
        viewTopAction->setChecked(true);
        break;
    case ViewPerspective:
        viewPerspectiveAction->setChecked(true);
        break;
    default:
        viewFrontAction->setChecked(true);
        break;
    }
}

void MainWindow::setActiveView(int kind)
{
    viewState().activeView = kind;
    activeViewChanged();
    updateCentralWidget();
}

void MainWindow::viewFront()
{
    setActiveView(ViewFront);
}

void MainWindow::viewSide()
{
    setActiveView(ViewSide);
}

void MainWindow::viewTop()
{
    setActiveView(ViewTop);
}

void MainWindow::viewPerspective()
{
    setActiveView(ViewPerspective);
}

void MainWindow::viewAll()
{
    showAllViews = viewAllAction->isChecked();
    updateCentralWidget();
}

void MainWindow::repaintAll()
{
    update();
    if (QWidget *central = centralWidget()) {
        central->update();
        for (QWidget *child : central->findChildren<QWidget *>())
            child->update();
    }
}

void MainWindow::viewZoomIn()
{
    zoomActiveView(ZoomInFactor);
    repaintAll();
}

void MainWindow::viewZoomOut()
{
    zoomActiveView(ZoomOutFactor);
    repaintAll();
}

void MainWindow::viewReset()
{
    resetViews(false);
    repaintAll();
}

void MainWindow::viewMoveLeft()
{
    moveActiveView(-1, 0);
    repaintAll();
}

void MainWindow::viewMoveRight()
{
    moveActiveView(1, 0);
    repaintAll();
}

void MainWindow::viewMoveUp()
{
    moveActiveView(0, -1);
    repaintAll();
}

void MainWindow::viewMoveDown()
{
    moveActiveView(0, 1);
    repaintAll();
}

void MainWindow::wheelEvent(QWheelEvent *event)
{
    // Turns that reach the window step one frame each; the orientation is
    // not looked at, so a horizontal wheel steps as well.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta > 0)
        framePrevious();
    else if (delta < 0)
        frameNext();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The light ends first, whatever follows.
    laserController->shutdown();
    {
        QSettings settings;
        const int kind = viewState().activeView;
        settings.setValue(QStringLiteral("View"), QLatin1String(viewNames[kind >= 0 && kind < 4 ? kind : 0]));
        settings.setValue(QStringLiteral("ViewAll"), showAllViews);
        settings.sync();
    }
    desktop->saveVisibleToolWindows();
    event->accept();
    if (const ExitHandler &handler = exitHandler()) {
        handler(0);
        return;
    }
    // The process ends here, without unwinding the window or the event loop;
    // buffered output must not be lost on the way.
    std::fflush(nullptr);
    ::_exit(0);
}
