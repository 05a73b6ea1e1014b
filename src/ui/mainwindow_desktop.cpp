// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The main window's desktop comforts: the next and previous file of the
// folder, reading the open file again when it changes on disk, the place of
// the Information window, the slider's look when there is nothing to step
// through, and the texts that screen readers give for the views and the
// status bar.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/analysiscontroller.h"
#include "ui/analysiswindow.h"
#include "ui/elidedlabel.h"
#include "ui/filewatcher.h"
#include "ui/infotablemodel.h"
#include "ui/lasercontroller.h"
#include "ui/loadprogress.h"
#include "ui/positionlabel.h"
#include "ui/siblingfiles.h"
#include "views/ildaview.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyleOptionSlider>
#include <QTimer>

#include <algorithm>

const QString MainWindow::infoWindowGeometryKey = QStringLiteral("InfoWindowGeometry");

namespace {

// Whether rect fits on a screen and enough of it lies there to be seen and
// grabbed: what a stored place must give to be used again.
bool fitsSomeScreen(const QRect &rect)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect visible = area.intersected(rect);
        if (visible.width() >= 50 && visible.height() >= 50 && rect.width() <= area.width()
            && rect.height() <= area.height())
            return true;
    }
    return false;
}

// Where a tool window of the given size (its frame included) first opens:
// beside the main window, else beside one of the other tool windows shown,
// else below or above the main window, at the first of these places that
// lies on the screen's area and covers none of them. Without such a place,
// against the screen's edge on the side with more room beside the main
// window (or the other edge, or higher or lower) where it covers least.
QPoint firstToolWindowPlace(const QRect &area, const QRect &main, const QList<QRect> &others, QSize size)
{
    const int w = size.width();
    const int h = size.height();
    auto clampY = [&](int y) { return std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - h)); };
    auto clampX = [&](int x) { return std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - w)); };
    auto covered = [&](const QRect &place) {
        qint64 sum = 0;
        for (const QRect &taken : QList<QRect>{main} + others) {
            const QRect both = place & taken;
            sum += qint64(both.width()) * both.height();
        }
        return sum;
    };

    QList<QPoint> beside{{main.right() + 1, clampY(main.top())}, {main.left() - w, clampY(main.top())}};
    for (const QRect &other : others) {
        beside << QPoint(other.right() + 1, clampY(other.top())) << QPoint(other.left() - w, clampY(other.top()))
               << QPoint(clampX(other.left()), other.bottom() + 1) << QPoint(clampX(other.left()), other.top() - h);
    }
    beside << QPoint(clampX(main.left()), main.bottom() + 1) << QPoint(clampX(main.left()), main.top() - h);
    for (const QPoint &place : std::as_const(beside)) {
        const QRect rect(place, size);
        if (area.contains(rect) && covered(rect) == 0)
            return place;
    }

    const int roomRight = area.right() - main.right();
    const int roomLeft = main.left() - area.left();
    const int rightEdge = std::max(area.left(), area.right() + 1 - w);
    const int roomier = roomRight >= roomLeft ? rightEdge : area.left();
    const int other = roomRight >= roomLeft ? area.left() : rightEdge;
    QPoint best(roomier, clampY(main.top()));
    qint64 least = covered(QRect(best, size));
    for (const int x : {roomier, other}) {
        for (const int y : {clampY(main.top()), area.top(), clampY(area.bottom() + 1 - h)}) {
            const qint64 cover = covered(QRect(QPoint(x, y), size));
            if (cover < least) {
                least = cover;
                best = QPoint(x, y);
            }
        }
    }
    return best;
}

} // namespace

void MainWindow::MySlider::paintEvent(QPaintEvent *event)
{
    if (isEnabled()) {
        QSlider::paintEvent(event);
        return;
    }
    // Nothing to step through: a faint groove without a handle, which many
    // styles would otherwise draw just as for an enabled slider.
    QPainter painter(this);
    painter.setOpacity(0.45);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    option.activeSubControls = QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void MainWindow::createDesktopParts()
{
    fileWatcher = new FileWatcher(this);
    connect(fileWatcher, &FileWatcher::changed, this, &MainWindow::reloadFile);
    connect(fileWatcher, &FileWatcher::folderChanged, this, &MainWindow::updateFileActions);
    // The File menu shows whether there is a next or previous file now.
    for (QAction *menuAction : menuBar()->actions()) {
        if (QMenu *menu = menuAction->menu(); menu && menu->actions().contains(fileNextAction))
            connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateFileActions);
    }

    // Reports about the open file, such as a failed reload, stand at the
    // left of the status bar in the room the other fields leave; the slider
    // keeps a usable width beside them.
    fileStatusLabel = new ElidedLabel;
    fileStatusLabel->setObjectName(QStringLiteral("fileStatusLabel"));
    fileStatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileStatusLabel->setAccessibleName(tr("File status"));
    statusBar()->addWidget(fileStatusLabel, 2);
    fileStatusLabel->hide();
    updateStatusSliderMinimum();

    statusSlider->setAccessibleName(tr("Frame"));
    statusLabel->setAccessibleName(tr("Frame position"));
    updateFileActions();
    updateAccessibleTexts();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    updateStatusSliderMinimum();
    // The status bar was laid out with the former least width: again now,
    // before anything is shown at the new width.
    if (QLayout *bar = statusBar()->layout())
        bar->activate();
}

void MainWindow::updateStatusSliderMinimum()
{
    if (!statusSlider)
        return; // a resize before the status bar is built
    // A third of the window, at most the usable width. At the first width
    // that is the usable width, which the fixed widths of the fields beside
    // it leave free and a file report never takes; a narrower window keeps
    // room for the position.
    statusSlider->setMinimumWidth(std::clamp(width() / 3, MySlider::LeastWidth, MySlider::UsableWidth));
}

void MainWindow::fileNext()
{
    openSibling(1);
}

void MainWindow::filePrevious()
{
    openSibling(-1);
}

void MainWindow::openSibling(int step)
{
    const QString sibling = SiblingFiles::neighbour(currentFilePath, step);
    if (!sibling.isEmpty())
        openFile(sibling);
}

void MainWindow::updateFileActions()
{
    // No wrapping: at either end of the folder the command is off.
    const SiblingFiles::Neighbours neighbours = SiblingFiles::neighbours(currentFilePath);
    fileNextAction->setEnabled(!neighbours.next.isEmpty());
    filePreviousAction->setEnabled(!neighbours.previous.isEmpty());
}

void MainWindow::followFile(const QString &path, bool loaded)
{
    // The folder stays the place to step through even when the file failed.
    currentFilePath = path;
    fileWatcher->watch(loaded ? path : QString());
    setFileStatus(QString());
    updateFileActions();
}

void MainWindow::reloadFile()
{
    const QString path = fileWatcher->path();
    if (path.isEmpty())
        return;
    // A change noticed while a load runs (its progress dialog lets events
    // through) is looked at once that load has ended.
    if (LoadProgress::loadRunning()) {
        QTimer::singleShot(100, this, &MainWindow::reloadFile);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) {
        setFileStatus(tr("%1 is gone; the views show it as last read.").arg(name));
        return;
    }

    // Read again over what is shown, which comes back if the file now fails:
    // the frames share their points, so keeping them costs little.
    FrameDocument &document = FrameDocument::instance();
    const int index = document.currentIndex();
    const QList<Frame> shownFrames = document.frames();
    QList<InfoTableModel::Row> shownRows;
    const InfoTableModel *rows = infoWindow.model();
    for (int row = 0; row < rows->rowCount(); ++row)
        shownRows.append(rows->row(row));

    analyzer->stop();
    QString message;
    const FrameDocument::ErrorReporter previous
        = FrameDocument::setErrorReporter([&message](QWidget *, const QString &text) { message = text; });
    const bool loaded = document.load(QDir::toNativeSeparators(path), infoWindow, this);
    FrameDocument::setErrorReporter(previous);

    if (loaded) {
        // The frame number stays where it still exists; the views stay as
        // they are.
        document.setCurrentIndex(std::min(index, document.frameCount() - 1));
        setFileStatus(QString());
    } else {
        for (const Frame &frame : shownFrames)
            document.addFrame(frame);
        for (const InfoTableModel::Row &row : shownRows)
            infoWindow.addRow(row.format, row.name, row.company, row.records, row.projector);
        document.setCurrentIndex(index);
        setFileStatus(tr("%1 could not be read again: %2 The views show it as last read.").arg(name, message));
    }
    laserController->setFrames(document.frames());
    analyzer->start();
    updateFrameDisplays();
}

void MainWindow::setFileStatus(const QString &text)
{
    fileStatusLabel->setText(text);
    fileStatusLabel->setAccessibleDescription(text);
    fileStatusLabel->setVisible(!text.isEmpty());
}

void MainWindow::placeToolWindow(QWidget &window, const QString &settingsKey, bool &placed)
{
    if (placed)
        return;
    placed = true;

    // Where the user left it, when the stored value is a geometry that puts
    // the window where it can be seen.
    const QVariant stored = QSettings().value(settingsKey);
    if (stored.typeId() == QMetaType::QByteArray) {
        const QRect before = window.geometry();
        if (window.restoreGeometry(stored.toByteArray()) && fitsSomeScreen(window.frameGeometry()))
            return;
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(before);
    }

    // First time: where it covers neither this window nor the other tool
    // windows, where the screen has room.
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect main = frameGeometry();
    // The window's frame is not known before it is shown; it
    // is taken to be like the main window's. A window larger than the
    // screen is made to fit it.
    const QSize frame = main.size() - geometry().size();
    window.resize(window.size().boundedTo(area.size() - frame).expandedTo(window.minimumSizeHint()));
    QList<QRect> others;
    for (const QWidget *tool :
         {static_cast<const QWidget *>(&infoWindow), static_cast<const QWidget *>(&analyzer->analysisWindow())}) {
        if (tool && tool != &window && tool->isVisible())
            others << tool->frameGeometry();
    }
    window.move(firstToolWindowPlace(area, main, others, window.size() + frame));
}

void MainWindow::saveToolWindowGeometry(const QWidget &window, const QString &settingsKey)
{
    QSettings().setValue(settingsKey, window.saveGeometry());
}

void MainWindow::updateAccessibleTexts()
{
    const FrameDocument &document = FrameDocument::instance();
    const int count = document.frameCount();
    QString frame;
    if (count < 1) {
        frame = tr("No frame loaded");
    } else {
        const int index = std::clamp(document.currentIndex(), 0, count - 1);
        const QString name = document.frames().at(index).name();
        frame = name.isEmpty() ? tr("Frame %1 of %2").arg(index + 1).arg(count)
                               : tr("Frame %1 of %2: %3").arg(index + 1).arg(count).arg(name);
    }
    statusSlider->setAccessibleDescription(frame);
    statusLabel->setAccessibleDescription(frame);
    if (QWidget *central = centralWidget()) {
        QList<IldaView *> views = central->findChildren<IldaView *>();
        if (auto *single = qobject_cast<IldaView *>(central))
            views.append(single);
        for (IldaView *view : views)
            view->setAccessibleDescription(frame);
    }
}
