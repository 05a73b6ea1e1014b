// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framedocument.h"
#include "views/ildaview.h"
#include "views/viewgrid.h"

#include <QImage>
#include <QSize>
#include <QWidget>

// Pictures of the document for the tests that compare them with the views.
namespace TestRendering {

// The document's current frame as the window's views show it now: the
// document's display options, the view state, the beam look on or off.
inline QImage renderDocument(ViewRenderer::Layout layout, QSize size, bool beamLook = false)
{
    const FrameDocument &document = FrameDocument::instance();
    ViewRenderer::Scene scene = ViewRenderer::documentScene(layout, size);
    scene.options.beamLook = beamLook;
    if (beamLook)
        scene.options.beamLightSpread = document.lightSpread();
    return ViewRenderer::render(document.currentFrame(), scene);
}

// Gives the view widget, or every view inside widget, the beam look.
inline void setBeamLook(QWidget &widget, const ViewRenderer::BeamLook &look)
{
    if (auto *view = qobject_cast<IldaView *>(&widget))
        view->setBeamLook(look);
    for (IldaView *view : widget.findChildren<IldaView *>())
        view->setBeamLook(look);
}

// The beam look the views inside widget show (all show the same).
inline ViewRenderer::BeamLook beamLookOf(const QWidget &widget)
{
    const IldaView *view = widget.findChild<IldaView *>();
    return view ? view->beamLook() : ViewRenderer::BeamLook();
}

} // namespace TestRendering
