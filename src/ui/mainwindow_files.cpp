// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Opening files: the Open dialog, recent entries, drops, the title.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/analysiscontroller.h"
#include "ui/desktopcontroller.h"
#include "ui/dialogs.h"
#include "ui/exportcontroller.h"
#include "ui/filewritecontroller.h"
#include "ui/lasercontroller.h"
#include "ui/loadprogress.h"
#include "ui/playback.h"
#include "views/viewstate.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

void MainWindow::fileOpen()
{
    const QString fileName = Dialogs::getOpenFileName(this, tr("Open File"), QString(),
                                                      tr("ILDA Format Files (*.ild *.ilda);;All Files (*.*)"));
    openFile(fileName);
}

void MainWindow::fileOpenRecent()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    openFile(action->data().toString());
}

void MainWindow::openFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    // A request that arrives while a load runs (its progress dialog lets
    // events through) waits for the load to end.
    if (LoadProgress::loadRunning()) {
        QTimer::singleShot(100, this, [this, fileName] { openFile(fileName); });
        return;
    }

    // Another file, or none if it fails: nothing of the old one plays on.
    playback().stop();

    analyzer->stop();
    LoadProgress progress(this, fileName);
    const bool loaded
        = FrameDocument::instance().load(QDir::toNativeSeparators(fileName), infoWindow, this, progress.callback());
    // The recent list keeps full paths: a name given relative to the working
    // folder of this run would open another file, or none, in the next.
    setCurrentFile(loaded ? QDir::fromNativeSeparators(QFileInfo(fileName).absoluteFilePath()) : QString());
    laserController->setFrames(FrameDocument::instance().frames());
    analyzer->start();
    desktop->followFile(QFileInfo(fileName).absoluteFilePath(), loaded);

    // The views' navigation starts afresh; the frame displays follow the
    // new document (resetting first changes nothing they show).
    resetViews(true);
    updateFrameDisplays();
    // The first frame goes on the screen now, before the figures of a large
    // file (worked out meanwhile on a thread) fill the Analysis window.
    if (QWidget *central = centralWidget(); central && central->isVisible())
        central->repaint();
}

void MainWindow::setCurrentFile(const QString &name)
{
    fileWriter->setFile(name);
    exporter->setFile(name);
    if (name.isEmpty()) {
        setWindowTitle(tr("Quorvane"));
        return;
    }
    setWindowTitle(QStringLiteral("%1 - %2").arg(tr("Quorvane"), QFileInfo(name).fileName()));
    addRecentFile(name);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Every drag is welcome; the drop decides what it can use.
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls())
        return;
    const QList<QUrl> urls = data->urls();
    openFile(urls.value(0).toLocalFile());
}
