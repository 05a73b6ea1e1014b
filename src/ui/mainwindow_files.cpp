// Opening files: the Open dialog, recent entries, drops, the title.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/dialogs.h"
#include "views/viewstate.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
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

    const bool loaded = FrameDocument::instance().load(QDir::toNativeSeparators(fileName), infoWindow, this);
    // The recent list keeps full paths: a name given relative to the working
    // folder of this run would open another file, or none, in the next.
    setCurrentFile(loaded ? QDir::fromNativeSeparators(QFileInfo(fileName).absoluteFilePath()) : QString());
    followFile(QFileInfo(fileName).absoluteFilePath(), loaded);

    updateFrameActions();
    updateStatusSlider();
    updateStatusLabel();
    updateInfoWindowSelection();
    resetViews(true);
    repaintAll();
}

void MainWindow::setCurrentFile(const QString &name)
{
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
