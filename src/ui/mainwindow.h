#pragma once

#include "ui/infowindow.h"

#include <QMainWindow>
#include <QSlider>

#include <functional>

class QAction;
class QLabel;
class QMenu;

// The application's one main window: actions, menus and shortcuts, the
// views in the central area, the frame slider and position label in the
// status bar, and the Information window. Its member functions are spread
// over mainwindow*.cpp along their concerns (construction and views, frames,
// files, settings and the small commands).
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

    InfoWindow &information() { return infoWindow; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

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
    void fileExportImage();
    void fileExportAnimation();
    void viewBeamLook();

private:
    // The status-bar slider: it never moves by the wheel, so every wheel
    // turn reaches the window, which steps one frame per turn.
    class MySlider : public QSlider
    {
    public:
        explicit MySlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    protected:
        void wheelEvent(QWheelEvent *event) override;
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
    void updateRecentFileActions();
    void setCurrentFile(const QString &name);
    void addRecentFile(const QString &path);
    void setActiveView(int kind);
    void showInfoWindow();
    void repaintAll();
    // Export and the beam look (mainwindow_export.cpp).
    void addExportActions(QMenu *file);
    void addBeamLookAction(QMenu *view);
    QSize viewsSize() const;
    // The beam look's persistence while playing: on when playing starts,
    // off when it stops; elapseBeamPersistence before each frame shown, with
    // the time since the one before.
    void setBeamPersistence(bool playing);
    void elapseBeamPersistence(double milliseconds);

    QAction *fileOpenAction = nullptr;
    QAction *fileOpenRecentActions[MaxRecentFiles] = {};
    QAction *fileExitAction = nullptr;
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
    QAction *fileExportImageAction = nullptr;
    QAction *fileExportAnimationAction = nullptr;
    QAction *viewBeamLookAction = nullptr;
    MySlider *statusSlider = nullptr;
    QLabel *statusLabel = nullptr;
    bool showAllViews = true;
    InfoWindow infoWindow;
};
