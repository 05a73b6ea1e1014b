// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/exportcontroller.h"

#include "export/exporter.h"
#include "export/interruption.h"
#include "model/framedocument.h"
#include "ui/dialogs.h"
#include "ui/exportdialog.h"
#include "ui/playback.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QSettings>

#include <algorithm>

ExportController::ExportController(QWidget *window, const FrameDocument &document, ShownViewsSource shown)
    : QObject(window), m_window(window), m_document(document), m_shown(std::move(shown))
{
    // The three actions are children of the controller, which is itself a child of window, so all
    // of them go with the window. Their object names are what the window and tests look them up
    // by.
    m_imageAction = new QAction(tr("&Export Image..."), this);
    m_imageAction->setObjectName(QStringLiteral("fileExportImageAction"));
    connect(m_imageAction, &QAction::triggered, this, &ExportController::exportImage);
    m_animationAction = new QAction(tr("Export A&nimation..."), this);
    m_animationAction->setObjectName(QStringLiteral("fileExportAnimationAction"));
    connect(m_animationAction, &QAction::triggered, this, &ExportController::exportAnimation);

    // The saved choice is read once, here. setChecked() does not emit triggered(), so starting the
    // action checked neither writes the setting back nor emits beamLookChanged().
    m_beamLookOn = QSettings().value(QStringLiteral("BeamLook"), false).toBool();
    m_beamLookAction = new QAction(tr("&Beam Look"), this);
    m_beamLookAction->setObjectName(QStringLiteral("viewBeamLookAction"));
    m_beamLookAction->setCheckable(true);
    m_beamLookAction->setChecked(m_beamLookOn);
    // Runs only when the user toggles the action, or on trigger(). It keeps the flag, the stored
    // "BeamLook" setting and the listeners in step, in that order.
    connect(m_beamLookAction, &QAction::triggered, this, [this] {
        m_beamLookOn = m_beamLookAction->isChecked();
        QSettings().setValue(QStringLiteral("BeamLook"), m_beamLookOn);
        emit beamLookChanged(m_beamLookOn);
    });
}

// Appends to whatever the menu already holds, so the window decides where the export entries fall.
void ExportController::addFileActions(QMenu *menu)
{
    menu->addSeparator();
    menu->addAction(m_imageAction);
    menu->addAction(m_animationAction);
}

void ExportController::addViewActions(QMenu *menu)
{
    menu->addSeparator();
    menu->addAction(m_beamLookAction);
}

// The layout is asked of the window at each call, but size is the caller's. An export can
// therefore be larger or smaller than the views while keeping their arrangement.
ViewRenderer::Scene ExportController::shownScene(QSize size) const
{
    ViewRenderer::Scene scene = ViewRenderer::documentScene(m_shown().layout, size);
    // A picture stands on its own: the light of no earlier frame.
    scene.options.beamLook = m_beamLookOn;
    // The spread is copied only with the beam look on. With it off, the scene keeps what
    // documentScene() gave.
    if (m_beamLookOn)
        scene.options.beamLightSpread = m_document.lightSpread();
    return scene;
}

// isEmpty() is true when either side is 0 or less. A window whose views are not yet laid out, for
// example 0 x 400, proposes 650 x 650.
QSize ExportController::viewsSize() const
{
    const QSize size = m_shown().size;
    return size.isEmpty() ? QSize(650, 650) : size;
}

// settings.fileName starts empty, so the dialog proposes no name. readFile lets the dialog refuse
// the file the frames came from.
void ExportController::exportImage()
{
    ImageExportSettings settings;
    settings.readFile = m_fileName;
    settings.size = viewsSize();
    if (!ExportDialogs::getImageSettings(m_window, settings))
        return;
    // Only the suffix picks the format. "Shot.JPEG" gives "jpeg" and so "jpg", and any other
    // suffix gives "png". The dialog has already refused other suffixes or appended ".png".
    const QString suffix = QFileInfo(settings.fileName).suffix().toLower();
    const QByteArray format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "jpg" : "png";
    // Only the current frame is drawn, at the size chosen in the dialog.
    const QImage image = ViewRenderer::render(m_document.currentFrame(), shownScene(settings.size));
    // An empty message means the image was written.
    const QString message = Export::writeImage(image, settings.fileName, format, m_fileName);
    if (!message.isEmpty())
        Dialogs::critical(m_window, tr("Quorvane"), message);
}

void ExportController::exportAnimation()
{
    const FrameDocument &document = m_document;
    // Checked before the dialog, which would otherwise show a range of 1 to 1 over nothing.
    if (document.frameCount() < 1) {
        Dialogs::critical(m_window, tr("Quorvane"), tr("There are no frames to export."));
        return;
    }
    AnimationExportSettings settings;
    settings.readFile = m_fileName;
    settings.size = viewsSize();
    settings.first = 1;
    settings.last = document.frameCount();
    // Timing as playback's, when it has been set.
    const Playback::Rates rates = Playback::storedRates(QSettings());
    settings.fps = rates.frameRate;
    // scanRate stays 0 otherwise, which the dialog shows as the scan-rate box unchecked.
    if (rates.timing == Playback::Timing::ScanRate)
        settings.scanRate = rates.scanRate;
    if (!ExportDialogs::getAnimationSettings(m_window, document.frameCount(), settings))
        return;

    Export::Job job;
    job.fileName = settings.fileName;
    // Converts the dialog's 1-based inclusive range to 0-based indices, with last kept no lower
    // than first. With 10 frames, first 3 and last 12 give job.first 2 and job.last 9.
    job.first = std::clamp(settings.first, 1, document.frameCount()) - 1;
    job.last = std::clamp(settings.last, settings.first, document.frameCount()) - 1;
    job.view = shownScene(settings.size);
    job.timing.fps = settings.fps;
    job.timing.scanRate = settings.scanRate;
    job.readFile = m_fileName;

    // The range starts at 0 to 1 and the callback sets the real maximum. std::max keeps it at
    // least 1, so a total of 0 does not make an empty range.
    QProgressDialog progress(tr("Exporting %1...").arg(QFileInfo(settings.fileName).fileName()), tr("Cancel"), 0, 1,
                             m_window);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(tr("Export Animation"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Without these two, reaching the maximum would reset or hide the dialog before the writer
    // returns. It is closed explicitly once writing ends.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Ctrl+C in the terminal or the system's request to end cancels the
    // export, which removes what it wrote, and then ends the program as the
    // signal would have.
    Interruption interruption;
    // Returning false asks the writer to stop. Either the Cancel button or an interruption does
    // that.
    const Export::Result result = Export::writeFrames(job, [&progress, &interruption](int done, int total) {
        progress.setMaximum(std::max(1, total));
        progress.setValue(done);
        return !progress.wasCanceled() && !interruption.requested();
    });
    progress.close();
    // Checked after closing the progress, so nothing is left on screen. An interrupted export
    // shows no failure message.
    if (interruption.requested()) {
        interruption.passOn();
        return;
    }
    // Only a failure is reported. A cancelled or finished export ends silently.
    if (result.outcome == Export::Outcome::Failed)
        Dialogs::critical(m_window, tr("Quorvane"), result.message);
}
