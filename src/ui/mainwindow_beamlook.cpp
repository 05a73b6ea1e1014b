// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The beam look as the views show it: on or off by View > Beam Look (the
// export controller's), with the light of earlier frames while playing (the
// playback controller's).
#include "ui/mainwindow.h"

#include "ui/exportcontroller.h"
#include "ui/playbackcontroller.h"
#include "views/ildaview.h"

void MainWindow::setBeamPersistence(bool playing)
{
    showBeamLook();
    if (!playing && exporter->beamLookOn())
        repaintAll(); // the frame stood on, without the light of those before
}

ViewRenderer::BeamLook MainWindow::currentBeamLook() const
{
    ViewRenderer::BeamLook look;
    look.on = exporter && exporter->beamLookOn();
    if (playController) {
        look.persistence = playController->beamPersistence();
        look.time = playController->beamTime();
    }
    return look;
}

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
