// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Writing the loaded frames as an ILDA file (Save As) and checking the
// loaded file against the ILDA standard (Check File).
#include "ui/mainwindow.h"

#include "formats/ildachecker.h"
#include "formats/ildawriter.h"
#include "formats/loadedfile.h"
#include "formats/outputfile.h"
#include "model/framedocument.h"
#include "ui/checkdialog.h"
#include "ui/dialogs.h"
#include "ui/infotablemodel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The formats Save As offers, in the order of its filters.
constexpr int saveFormats[] = {0, 1, 4, 5};

// The filters must stay in the same order as saveFormats: the filter at position i writes format
// saveFormats[i].
QStringList saveFilters()
{
    return {MainWindow::tr("ILDA Format 0, 3D Indexed Color (*.ild *.ilda)"),
            MainWindow::tr("ILDA Format 1, 2D Indexed Color (*.ild *.ilda)"),
            MainWindow::tr("ILDA Format 4, 3D True Color (*.ild *.ilda)"),
            MainWindow::tr("ILDA Format 5, 2D True Color (*.ild *.ilda)")};
}

} // namespace

void MainWindow::addFileWriteActions(QMenu *menu)
{
    fileSaveAsAction = new QAction(tr("Save &As..."), this);
    fileSaveAsAction->setObjectName(QStringLiteral("fileSaveAsAction"));
    // The shortcut goes through tr(), so a translation can change it.
    fileSaveAsAction->setShortcut(QKeySequence(tr("Ctrl+Shift+S")));
    connect(fileSaveAsAction, &QAction::triggered, this, &MainWindow::fileSaveAs);
    fileCheckAction = new QAction(tr("&Check File..."), this);
    fileCheckAction->setObjectName(QStringLiteral("fileCheckAction"));
    connect(fileCheckAction, &QAction::triggered, this, &MainWindow::fileCheck);
    menu->addAction(fileSaveAsAction);
    menu->addAction(fileCheckAction);
    // Sets the enabled state from the file loaded at this point, which may be none.
    updateFileWriteActions();
}

void MainWindow::updateFileWriteActions()
{
    // Before addFileWriteActions has created the actions, there is nothing to enable.
    if (!fileSaveAsAction)
        return;
    fileSaveAsAction->setEnabled(!currentFileName.isEmpty());
    // Files of the controller formats are not ILDA files: checking them
    // against the ILDA standard says nothing useful.
    fileCheckAction->setEnabled(!currentFileName.isEmpty() && !LoadedFile::isControllerFile(currentFileName));
}

void MainWindow::fileSaveAs()
{
    if (currentFileName.isEmpty())
        return;
    QStringList rowNames;
    // Every row name of the Information window, palette rows included, is passed in table order
    // along with the frames.
    rowNames.reserve(infoWindow.rowCount());
    for (int row = 0; row < infoWindow.rowCount(); ++row)
        rowNames << infoWindow.model()->row(row).name;
    const QList<Frame> frames
        = LoadedFile::framesToWrite(FrameDocument::instance().frames(), currentFileName, rowNames);
    const QStringList filters = saveFilters();
    const int preferred = IldaWriter::defaultFormat(frames);
    // A preferred format of 4 preselects the Format 4 filter (position 2). Any other value
    // preselects Format 5 (position 3).
    QString selectedFilter = filters.at(preferred == 4 ? 2 : 3);
    const QFileInfo current(currentFileName);
    // completeBaseName keeps everything before the last dot, so "show.v2.ilda" is offered as
    // "show.v2.ild" in the same folder.
    QString fileName = Dialogs::getSaveFileName(
        this, tr("Save As"), current.dir().filePath(current.completeBaseName() + QStringLiteral(".ild")),
        filters.join(QStringLiteral(";;")), &selectedFilter);
    if (fileName.isEmpty())
        return;
    // Only a name with no suffix gets ".ild" added: "show" becomes "show.ild", while "show.txt" is
    // kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".ild");
    // The loaded file may be replaced: it has been read whole.
    const QString refused = OutputFile::refusal(QDir::toNativeSeparators(fileName));
    if (!refused.isEmpty()) {
        Dialogs::critical(this, QStringLiteral("Quorvane"), refused);
        return;
    }
    // The user is asked before an existing file is replaced; answering no ends Save As without
    // writing.
    if (QFileInfo::exists(fileName)
        && !Dialogs::question(this, tr("Save As"),
                              tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName())))
        return;

    const int chosen = int(filters.indexOf(selectedFilter));
    // If the returned filter text is not among the offered ones, indexOf gives -1 and the
    // preferred format is written.
    const int format = chosen >= 0 ? saveFormats[chosen] : preferred;
    const QStringList losses = IldaWriter::describe(IldaWriter::assess(frames, format), format);
    // Anything the chosen format cannot hold is listed, and the user can save anyway or cancel.
    if (!losses.isEmpty()
        && !Dialogs::saveOrCancel(this, tr("Save As"),
                                  tr("ILDA format %1 cannot hold everything that was loaded:").arg(format)
                                      + QStringLiteral("\n\n") + losses.join(QLatin1Char('\n'))))
        return;
    // save() returns an error text, which is empty on success.
    const QString error = IldaWriter::save(frames, format, QDir::toNativeSeparators(fileName));
    if (!error.isEmpty())
        Dialogs::critical(this, QStringLiteral("Quorvane"), error);
}

void MainWindow::fileCheck()
{
    if (currentFileName.isEmpty())
        return;
    const IldaChecker::Report report = IldaChecker::checkFile(QDir::toNativeSeparators(currentFileName));
    // A failure text means the file could not be checked at all. Findings about its content go to
    // the dialog instead.
    if (!report.failure.isEmpty()) {
        Dialogs::critical(this, QStringLiteral("Quorvane"), report.failure);
        return;
    }
    // Not modal: the findings can stay open beside the views.
    auto *dialog = new CheckDialog(currentFileName, report, this);
    // The dialog has the window as parent and is deleted when closed, so each Check File makes a
    // new, independent one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
