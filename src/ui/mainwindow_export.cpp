// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Exporting pictures (File > Export Image..., File > Export Animation...)
// and the beam look (View > Beam Look).
#include "ui/mainwindow.h"

#include "export/exporter.h"
#include "export/interruption.h"
#include "model/framedocument.h"
#include "ui/dialogs.h"
#include "ui/exportdialog.h"
#include "ui/playback.h"
#include "ui/playbackcontroller.h"
#include "views/ildaview.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QSettings>

#include <algorithm>

// Adds both export commands under a separator at the end of the given File menu, each wired to its
// slot below; the object names let the actions be found by name with findChild.
void MainWindow::addExportActions(QMenu *file)
{
    fileExportImageAction = new QAction(tr("&Export Image..."), this);
    fileExportImageAction->setObjectName(QStringLiteral("fileExportImageAction"));
    connect(fileExportImageAction, &QAction::triggered, this, &MainWindow::fileExportImage);
    fileExportAnimationAction = new QAction(tr("Export A&nimation..."), this);
    fileExportAnimationAction->setObjectName(QStringLiteral("fileExportAnimationAction"));
    connect(fileExportAnimationAction, &QAction::triggered, this, &MainWindow::fileExportAnimation);
    file->addSeparator();
    file->addAction(fileExportImageAction);
    file->addAction(fileExportAnimationAction);
}

// Reads the stored "BeamLook" setting (off when never stored) and hands it to the views before the
// action exists, so the first paint already matches the menu's check mark.
void MainWindow::addBeamLookAction(QMenu *view)
{
    const bool on = QSettings().value(QStringLiteral("BeamLook"), false).toBool();
    beamLookOn = on;
    showBeamLook();
    viewBeamLookAction = new QAction(tr("&Beam Look"), this);
    viewBeamLookAction->setObjectName(QStringLiteral("viewBeamLookAction"));
    viewBeamLookAction->setCheckable(true);
    viewBeamLookAction->setChecked(on);
    connect(viewBeamLookAction, &QAction::triggered, this, &MainWindow::viewBeamLook);
    view->addSeparator();
    view->addAction(viewBeamLookAction);
}

// Follows the check mark: stores it under the same key that addBeamLookAction reads at start, then
// repaints so the change shows at once rather than at the next frame.
void MainWindow::viewBeamLook()
{
    const bool on = viewBeamLookAction->isChecked();
    beamLookOn = on;
    showBeamLook();
    QSettings().setValue(QStringLiteral("BeamLook"), on);
    repaintAll();
}

// Called when playing starts or stops; showBeamLook takes up the playback controller's
// persistence. Only a stop with the beam look on needs a repaint, so the standing frame drops the
// light of earlier frames.
void MainWindow::setBeamPersistence(bool playing)
{
    showBeamLook();
    if (!playing && beamLookOn)
        repaintAll(); // the frame stood on, without the light of those before
}

// Built afresh on each call from the window's on/off flag and, once the playback controller
// exists, its persistence and time; before that, those two keep the renderer's defaults.
ViewRenderer::BeamLook MainWindow::currentBeamLook() const
{
    ViewRenderer::BeamLook look;
    look.on = beamLookOn;
    if (playController) {
        look.persistence = playController->beamPersistence();
        look.time = playController->beamTime();
    }
    return look;
}

// The central widget is either one view or a grid holding several, so the widget itself and each
// IldaView child get the same look.
void MainWindow::showBeamLook()
{
    const ViewRenderer::BeamLook beamLook = currentBeamLook();
    if (QWidget *central = centralWidget()) {
        if (auto *view = qobject_cast<IldaView *>(central))
            view->setBeamLook(beamLook);
        for (IldaView *view : central->findChildren<IldaView *>())
            view->setBeamLook(beamLook);
    }
}

// The scene for exports: all views when the grid is shown, otherwise the active view's layout.
// Persistence and time are left unset, so playback never reaches an export.
ViewRenderer::Scene MainWindow::shownScene(QSize size) const
{
    const ViewRenderer::Layout layout
        = showAllViews ? ViewRenderer::Layout::All : ViewRenderer::layoutOf(viewState().activeView);
    ViewRenderer::Scene scene = ViewRenderer::documentScene(layout, size);
    // A picture stands on its own: the light of no earlier frame.
    scene.options.beamLook = beamLookOn;
    if (beamLookOn)
        scene.options.beamLightSpread = FrameDocument::instance().lightSpread();
    return scene;
}

// The size the export dialogs propose: that of the central area, or 650 by 650 when there is none
// or its size is empty.
QSize MainWindow::viewsSize() const
{
    const QWidget *central = centralWidget();
    return central && !central->size().isEmpty() ? central->size() : QSize(650, 650);
}

void MainWindow::fileExportImage()
{
    ImageExportSettings settings;
    settings.readFile = currentFileName;
    settings.size = viewsSize();
    if (!ExportDialogs::getImageSettings(this, settings))
        return;
    // Any suffix but jpg or jpeg, none included, writes PNG; "shot.JPEG" gives "jpeg" and so the
    // jpg format.
    const QString suffix = QFileInfo(settings.fileName).suffix().toLower();
    const QByteArray format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "jpg" : "png";
    const QImage image = ViewRenderer::render(FrameDocument::instance().currentFrame(), shownScene(settings.size));
    const QString message = Export::writeImage(image, settings.fileName, format, currentFileName);
    // An empty message means the image was written.
    if (!message.isEmpty())
        Dialogs::critical(this, tr("Quorvane"), message);
}

void MainWindow::fileExportAnimation()
{
    const FrameDocument &document = FrameDocument::instance();
    // With no frames the 1-based range below would be empty, so it stops here.
    if (document.frameCount() < 1) {
        Dialogs::critical(this, tr("Quorvane"), tr("There are no frames to export."));
        return;
    }
    AnimationExportSettings settings;
    settings.readFile = currentFileName;
    settings.size = viewsSize();
    // The dialog works with 1-based frame numbers; the defaults span every frame.
    settings.first = 1;
    settings.last = document.frameCount();
    // Timing as playback's, when it has been set.
    const Playback::Rates rates = Playback::storedRates(QSettings());
    settings.fps = rates.frameRate;
    // The scan rate is set only when playback is timed by it; otherwise the settings keep their
    // own value.
    if (rates.timing == Playback::Timing::ScanRate)
        settings.scanRate = rates.scanRate;
    if (!ExportDialogs::getAnimationSettings(this, document.frameCount(), settings))
        return;

    Export::Job job;
    job.fileName = settings.fileName;
    // Turns the 1-based picks into 0-based indices inside the document; last is clamped no lower
    // than first, so with 10 frames, first 5 and last 2 give indices 4 and 4.
    job.first = std::clamp(settings.first, 1, document.frameCount()) - 1;
    job.last = std::clamp(settings.last, settings.first, document.frameCount()) - 1;
    job.view = shownScene(settings.size);
    job.timing.fps = settings.fps;
    job.timing.scanRate = settings.scanRate;
    job.readFile = currentFileName;

    // The maximum of 1 is replaced by the frame total at the first progress call; without auto
    // reset and close the dialog stays until closed below, and a minimum duration of 0 shows it at
    // once.
    QProgressDialog progress(tr("Exporting %1...").arg(QFileInfo(settings.fileName).fileName()), tr("Cancel"), 0, 1,
                             this);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(tr("Export Animation"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Ctrl+C in the terminal or the system's request to end cancels the
    // export, which removes what it wrote, and then ends the program as the
    // signal would have.
    Interruption interruption;
    // Returning false stops the writing, on Cancel or an interruption; std::max keeps the range at
    // least 1 when the total is 0.
    const Export::Result result = Export::writeFrames(job, [&progress, &interruption](int done, int total) {
        progress.setMaximum(std::max(1, total));
        progress.setValue(done);
        return !progress.wasCanceled() && !interruption.requested();
    });
    progress.close();
    // Checked before the result, so an interrupted export never shows an error box.
    if (interruption.requested()) {
        interruption.passOn();
        return;
    }
    // Only a failure shows its message; any other outcome ends without one.
    if (result.outcome == Export::Outcome::Failed)
        Dialogs::critical(this, tr("Quorvane"), result.message);
}
