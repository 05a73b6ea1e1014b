// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/filewritecontroller.h"

#include "formats/ildachecker.h"
#include "formats/ildawriter.h"
#include "formats/loadedfile.h"
#include "formats/outputfile.h"
#include "model/framedocument.h"
#include "ui/checkdialog.h"
#include "ui/dialogs.h"
#include "ui/infotablemodel.h"
#include "ui/infowindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The formats Save As offers, in the order of its filters.
constexpr int saveFormats[] = {0, 1, 4, 5};

// The order of these filters matches saveFormats: filter i writes ILDA format saveFormats[i].
QStringList saveFilters()
{
    return {FileWriteController::tr("ILDA Format 0, 3D Indexed Color (*.ild *.ilda)"),
            FileWriteController::tr("ILDA Format 1, 2D Indexed Color (*.ild *.ilda)"),
            FileWriteController::tr("ILDA Format 4, 3D True Color (*.ild *.ilda)"),
            FileWriteController::tr("ILDA Format 5, 2D True Color (*.ild *.ilda)")};
}

} // namespace

// Both actions start disabled: updateActions() sees no file yet.
FileWriteController::FileWriteController(QWidget *window, const FrameDocument &document, const InfoWindow &information)
    : QObject(window), m_window(window), m_document(document), m_information(information)
{
    m_saveAsAction = new QAction(tr("Save &As..."), this);
    m_saveAsAction->setObjectName(QStringLiteral("fileSaveAsAction"));
    m_saveAsAction->setShortcut(QKeySequence(tr("Ctrl+Shift+S")));
    connect(m_saveAsAction, &QAction::triggered, this, &FileWriteController::saveAs);
    m_checkAction = new QAction(tr("&Check File..."), this);
    m_checkAction->setObjectName(QStringLiteral("fileCheckAction"));
    connect(m_checkAction, &QAction::triggered, this, &FileWriteController::check);
    updateActions();
}

void FileWriteController::addFileActions(QMenu *menu)
{
    menu->addAction(m_saveAsAction);
    menu->addAction(m_checkAction);
}

// Each new file, or an empty name for none, re-decides which actions are available.
void FileWriteController::setFile(const QString &fileName)
{
    m_fileName = fileName;
    updateActions();
}

void FileWriteController::updateActions()
{
    // Save As needs a loaded file, because it writes what was read from it.
    m_saveAsAction->setEnabled(!m_fileName.isEmpty());
    // Files of the controller formats are not ILDA files: checking them
    // against the ILDA standard says nothing useful.
    m_checkAction->setEnabled(!m_fileName.isEmpty() && !LoadedFile::isControllerFile(m_fileName));
}

void FileWriteController::saveAs()
{
    if (m_fileName.isEmpty())
        return;
    // The row names are taken in the information window's row order and given with the frames to
    // framesToWrite().
    QStringList rowNames;
    rowNames.reserve(m_information.rowCount());
    for (int row = 0; row < m_information.rowCount(); ++row)
        rowNames << m_information.model()->row(row).name;
    const QList<Frame> frames = LoadedFile::framesToWrite(m_document.frames(), m_fileName, rowNames);
    const QStringList filters = saveFilters();
    // A preferred format of 4 preselects the Format 4 filter. Any other answer preselects Format
    // 5.
    const int preferred = IldaWriter::defaultFormat(frames);
    QString selectedFilter = filters.at(preferred == 4 ? 2 : 3);
    const QFileInfo current(m_fileName);
    // Proposes the loaded file's folder and complete base name with ".ild": "show.v2.dat" becomes
    // "show.v2.ild".
    QString fileName = Dialogs::getSaveFileName(
        m_window, tr("Save As"), current.dir().filePath(current.completeBaseName() + QStringLiteral(".ild")),
        filters.join(QStringLiteral(";;")), &selectedFilter);
    if (fileName.isEmpty())
        return;
    // A name without a suffix gets ".ild", so the file is written under the extension the filters
    // name.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".ild");
    // The loaded file may be replaced: it has been read whole.
    const QString refused = OutputFile::refusal(QDir::toNativeSeparators(fileName));
    if (!refused.isEmpty()) {
        Dialogs::critical(m_window, QStringLiteral("Quorvane"), refused);
        return;
    }
    // Declining the replacement ends Save As without writing.
    if (QFileInfo::exists(fileName)
        && !Dialogs::question(m_window, tr("Save As"),
                              tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName())))
        return;

    // An unmatched filter, where indexOf gives -1, falls back to the preferred format.
    const int chosen = int(filters.indexOf(selectedFilter));
    const int format = chosen >= 0 ? saveFormats[chosen] : preferred;
    // Losses are described only for the chosen format. If there are any, the user must choose to
    // save anyway.
    const QStringList losses = IldaWriter::describe(IldaWriter::assess(frames, format), format);
    if (!losses.isEmpty()
        && !Dialogs::saveOrCancel(m_window, tr("Save As"),
                                  tr("ILDA format %1 cannot hold everything that was loaded:").arg(format)
                                      + QStringLiteral("\n\n") + losses.join(QLatin1Char('\n'))))
        return;
    // An empty error means the file was written.
    const QString error = IldaWriter::save(frames, format, QDir::toNativeSeparators(fileName));
    if (!error.isEmpty())
        Dialogs::critical(m_window, QStringLiteral("Quorvane"), error);
}

void FileWriteController::check()
{
    if (m_fileName.isEmpty())
        return;
    // A nonempty failure means no report could be made. The message is shown instead of the
    // findings.
    const IldaChecker::Report report = IldaChecker::checkFile(QDir::toNativeSeparators(m_fileName));
    if (!report.failure.isEmpty()) {
        Dialogs::critical(m_window, QStringLiteral("Quorvane"), report.failure);
        return;
    }
    // Not modal: the findings can stay open beside the views.
    auto *dialog = new CheckDialog(m_fileName, report, m_window);
    // The dialog deletes itself when closed, so each check leaves nothing behind. Being a child of
    // the window, an open one also goes with the window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
