// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framestats.h"
#include "ui/infowindow.h"
#include "views/viewgrid.h"

#include <QMainWindow>
#include <QSlider>

#include <functional>

class Playback;
class AnalysisController;
class AnalysisWindow;
class DesktopController;
class ExportController;
class FileWriteController;
class LaserController;
class PlaybackController;
class PositionLabel;
class QAction;
class QLabel;
class QMenu;

// The application's one main window: actions, menus and shortcuts, the
// views in the central area, the frame slider and position label in the
// status bar, and the Information window. Its member functions are spread
// over mainwindow*.cpp along their concerns (construction and views, frames,
// files, settings and the small commands). What the program offers beyond
// these comes from controllers the window builds and connects (playback,
// analysis, export, writing files, the desktop comforts, the laser): each
// owns its actions, settings and dialogs, and the window calls them at their
// steps of the frame-update sequence.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int MaxRecentFiles = 9;

    // Closing the window ends the process; tests replace the ending so the
    // test runner survives. The handler gets the exit status; an empty
    // handler restores the real exit. Returns the handler installed before.
    using ExitHandler = std::function<void(int status)>;
    static ExitHandler setExitHandler(ExitHandler handler);

    // The About box's text: the program line and the Qt, compiler and word
    // size line.
    static QString aboutText();
    // The compiler that built the program, name and version ("GCC 12.2.0").
    static QString compilerText();

    explicit MainWindow(const QString &fileName);
    ~MainWindow() override;

    InfoWindow &information() { return infoWindow; }
    // The Play menu, its settings and status-bar field, and playback itself.
    PlaybackController &playbackController() { return *playController; }
    // Frames in time: the Play menu's commands act on it, and it tells the
    // window which frame to show.
    Playback &playback();
    // The Analysis window, its Options entry, the figures in the status bar.
    AnalysisController &analysisController() { return *analyzer; }
    AnalysisWindow &analysis();
    // The Laser menu, its dialogs and status-bar field, and the output.
    LaserController &laser() { return *laserController; }
    // The scan rate of the analysis, in points per second.
    int scanRate() const;

public slots:
    // Shows the figures at another scan rate (1000 to 100000 points per
    // second; other values are ignored).
    void setScanRate(int pointsPerSecond);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void fileOpen();
    void fileOpenRecent();
    void viewZoomIn();
    void viewZoomOut();
    void viewReset();
    void viewFront();
    void viewSide();
    void viewTop();
    void viewPerspective();
    void viewAll();
    void viewMoveLeft();
    void viewMoveRight();
    void viewMoveUp();
    void viewMoveDown();
    void frameSelectedStatusSlider(int value);
    void frameSelectedInfoWindow(int row);
    void frameFirst();
    void framePrevious();
    void frameNext();
    void frameLast();
    void optionsShowBlankedLines();
    void optionsShowDots();
    void optionsShowInformation();
    void helpAbout();
    void openInfoWindow();
    void infoWindowClosed();
    void toggleFullScreen();
    void quitFullScreen();
    void activeViewChanged();
    void openFile(const QString &fileName);
    void frameSelectedAnalysisWindow(int frame);

private:
    // The status-bar slider: it never moves by the wheel, so every wheel
    // turn reaches the window, which steps one frame per turn.
    class MySlider : public QSlider
    {
    public:
        // Its least width: enough to pick frames by hand where the window
        // has room (at its first width), and in the narrowest window.
        static constexpr int UsableWidth = 150;
        static constexpr int LeastWidth = 40;

        explicit MySlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    protected:
        void wheelEvent(QWheelEvent *event) override;
        void paintEvent(QPaintEvent *event) override;
    };

    void createActions();
    void createMenus();
    void createShortcuts();
    void updateCentralWidget();
    void createStatusBar();
    void updateFrameActions();
    void updateStatusSlider();
    void updateStatusLabel();
    void updateInfoWindowSelection();
    // Where a change of the current frame came from: that display shows it
    // already and is not refreshed again.
    enum class FrameChangeSource { Command, Slider, InfoWindow };
    // After every change of the document's current frame: the frame
    // actions, the slider, the position label (and what screen readers say
    // of the frame), the Analysis window's figures and row, and the
    // Information window's selection, in this order, then playback and the
    // beam look's persistence, then a repaint of every view.
    void updateFrameDisplays(FrameChangeSource source = FrameChangeSource::Command);
    void updateRecentFileActions();
    void setCurrentFile(const QString &name);
    void addRecentFile(const QString &path);
    void setActiveView(int kind);
    void showInfoWindow();
    void repaintAll();
    void playFrameDue(int index);
    // The beam look (mainwindow_beamlook.cpp): turned on and off by the
    // export controller, kept while playing by the playback controller.
    // Its persistence while playing: on when playing starts, off when it
    // stops.
    void setBeamPersistence(bool playing);
    // The beam look as the views show it now.
    ViewRenderer::BeamLook currentBeamLook() const;
    void showBeamLook(); // hands the beam look to every view

    // The status bar's and the views' texts for screen readers, and the
    // slider's room (mainwindow_desktop.cpp).
    void createDesktopParts();
    void updateStatusSliderMinimum();
    void updateAccessibleTexts();

    QAction *fileOpenAction = nullptr;
    QAction *fileOpenRecentActions[MaxRecentFiles] = {};
    QAction *fileExitAction = nullptr;
    FileWriteController *fileWriter = nullptr;
    QAction *viewZoomInAction = nullptr;
    QAction *viewZoomOutAction = nullptr;
    QAction *viewResetAction = nullptr;
    QAction *viewFrontAction = nullptr;
    QAction *viewSideAction = nullptr;
    QAction *viewTopAction = nullptr;
    QAction *viewPerspectiveAction = nullptr;
    QAction *viewAllAction = nullptr;
    QAction *frameFirstAction = nullptr;
    QAction *framePreviousAction = nullptr;
    QAction *frameNextAction = nullptr;
    QAction *frameLastAction = nullptr;
    QAction *optionsShowBlankedLinesAction = nullptr;
    QAction *optionsShowDotsAction = nullptr;
    QAction *optionsShowInformationAction = nullptr;
    QAction *helpAboutAction = nullptr;
    PlaybackController *playController = nullptr;
    ExportController *exporter = nullptr;
    MySlider *statusSlider = nullptr;
    PositionLabel *statusLabel = nullptr;
    bool showAllViews = true;
    InfoWindow infoWindow;
    AnalysisController *analyzer = nullptr;
    DesktopController *desktop = nullptr;
    LaserController *laserController = nullptr;
};
