// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/desktopcontroller.h"

#include "model/framedocument.h"
#include "ui/elidedlabel.h"
#include "ui/filewatcher.h"
#include "ui/infotablemodel.h"
#include "ui/infowindow.h"
#include "ui/loadprogress.h"
#include "ui/siblingfiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>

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

DesktopController::DesktopController(QWidget *window, FrameDocument &document, InfoWindow &information)
    : QObject(window), m_window(window), m_document(document), m_information(information)
{
    auto translatedKey
        = [](const char *text) { return QKeySequence(QCoreApplication::translate("DesktopController", text)); };
    m_nextAction = new QAction(tr("Nex&t File"), this);
    m_nextAction->setObjectName(QStringLiteral("fileNextAction"));
    m_nextAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("DesktopController", "Ctrl+PgDown")));
    connect(m_nextAction, &QAction::triggered, this, [this] { openSibling(1); });
    m_previousAction = new QAction(tr("Pre&vious File"), this);
    m_previousAction->setObjectName(QStringLiteral("filePreviousAction"));
    m_previousAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("DesktopController", "Ctrl+PgUp")));
    connect(m_previousAction, &QAction::triggered, this, [this] { openSibling(-1); });

    m_watcher = new FileWatcher(this);
    connect(m_watcher, &FileWatcher::changed, this, &DesktopController::reloadFile);
    connect(m_watcher, &FileWatcher::folderChanged, this, &DesktopController::updateFileActions);

    // Reports about the open file, such as a failed reload, stand at the
    // left of the status bar in the room the other fields leave; the slider
    // keeps a usable width beside them.
    m_statusLabel = new ElidedLabel;
    m_statusLabel->setObjectName(QStringLiteral("fileStatusLabel"));
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusLabel->setAccessibleName(tr("File status"));
    updateFileActions();
}

DesktopController::~DesktopController()
{
    if (m_statusLabel && !m_statusLabel->parent())
        delete m_statusLabel;
}

void DesktopController::addFileActions(QMenu *menu)
{
    menu->addAction(m_nextAction);
    menu->addAction(m_previousAction);
    // The File menu shows whether there is a next or previous file now.
    connect(menu, &QMenu::aboutToShow, this, &DesktopController::updateFileActions);
}

void DesktopController::setStatusBar(QStatusBar *bar)
{
    bar->addWidget(m_statusLabel, 2);
    m_statusLabel->hide();
}

void DesktopController::openSibling(int step)
{
    const QString sibling = SiblingFiles::neighbour(m_path, step);
    if (!sibling.isEmpty())
        emit openRequested(sibling);
}

void DesktopController::updateFileActions()
{
    // No wrapping: at either end of the folder the command is off.
    const SiblingFiles::Neighbours neighbours = SiblingFiles::neighbours(m_path);
    m_nextAction->setEnabled(!neighbours.next.isEmpty());
    m_previousAction->setEnabled(!neighbours.previous.isEmpty());
}

void DesktopController::followFile(const QString &path, bool loaded)
{
    // The folder stays the place to step through even when the file failed.
    m_path = path;
    m_watcher->watch(loaded ? path : QString());
    setFileStatus(QString());
    updateFileActions();
}

void DesktopController::reloadFile()
{
    const QString path = m_watcher->path();
    if (path.isEmpty())
        return;
    // A change noticed while a load runs (its progress dialog lets events
    // through) is looked at once that load has ended.
    if (LoadProgress::loadRunning()) {
        QTimer::singleShot(100, this, &DesktopController::reloadFile);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) {
        setFileStatus(tr("%1 is gone; the views show it as last read.").arg(name));
        return;
    }

    // Read again over what is shown, which comes back if the file now fails:
    // the frames share their points, so keeping them costs little.
    FrameDocument &document = m_document;
    const int index = document.currentIndex();
    const QList<Frame> shownFrames = document.frames();
    QList<InfoTableModel::Row> shownRows;
    const InfoTableModel *rows = m_information.model();
    for (int row = 0; row < rows->rowCount(); ++row)
        shownRows.append(rows->row(row));

    emit aboutToReload();
    QString message;
    const FrameDocument::ErrorReporter previous
        = FrameDocument::setErrorReporter([&message](QWidget *, const QString &text) { message = text; });
    const bool loaded = document.load(QDir::toNativeSeparators(path), m_information, m_window);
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
            m_information.addRow(row.format, row.name, row.company, row.records, row.projector);
        document.setCurrentIndex(index);
        setFileStatus(tr("%1 could not be read again: %2 The views show it as last read.").arg(name, message));
    }
    emit reloaded();
}

QString DesktopController::fileStatus() const
{
    return m_statusLabel->text();
}

void DesktopController::setFileStatus(const QString &text)
{
    m_statusLabel->setText(text);
    m_statusLabel->setAccessibleDescription(text);
    m_statusLabel->setVisible(!text.isEmpty());
}

void DesktopController::addToolWindow(QWidget &tool, const QString &settingsKey)
{
    m_toolWindows.append({&tool, settingsKey, false});
}

DesktopController::ToolWindow *DesktopController::toolWindow(const QWidget &tool)
{
    for (ToolWindow &known : m_toolWindows) {
        if (known.window == &tool)
            return &known;
    }
    return nullptr;
}

void DesktopController::placeToolWindow(QWidget &window)
{
    ToolWindow *tool = toolWindow(window);
    if (!tool || tool->placed)
        return;
    tool->placed = true;

    // Where the user left it, when the stored value is a geometry that puts
    // the window where it can be seen.
    const QVariant stored = QSettings().value(tool->settingsKey);
    if (stored.typeId() == QMetaType::QByteArray) {
        const QRect before = window.geometry();
        if (window.restoreGeometry(stored.toByteArray()) && fitsSomeScreen(window.frameGeometry()))
            return;
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(before);
    }

    // First time: where it covers neither the main window nor the other tool
    // windows, where the screen has room.
    const QScreen *screen = m_window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect main = m_window->frameGeometry();
    // The window's frame is not known before it is shown; it
    // is taken to be like the main window's. A window larger than the
    // screen is made to fit it.
    const QSize frame = main.size() - m_window->geometry().size();
    window.resize(window.size().boundedTo(area.size() - frame).expandedTo(window.minimumSizeHint()));
    QList<QRect> others;
    for (const ToolWindow &other : std::as_const(m_toolWindows)) {
        if (other.window && other.window != &window && other.window->isVisible())
            others << other.window->frameGeometry();
    }
    window.move(firstToolWindowPlace(area, main, others, window.size() + frame));
}

void DesktopController::saveToolWindow(const QWidget &window) const
{
    for (const ToolWindow &tool : m_toolWindows) {
        if (tool.window == &window)
            QSettings().setValue(tool.settingsKey, window.saveGeometry());
    }
}

void DesktopController::saveVisibleToolWindows() const
{
    for (const ToolWindow &tool : m_toolWindows) {
        if (tool.window && tool.window->isVisible())
            saveToolWindow(*tool.window);
    }
}
