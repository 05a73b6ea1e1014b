// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QWheelEvent>

namespace {
// Passed to takeDragStep as its scale, so a 10-pixel drag turns the view by 5 degrees; with Alt or
// the middle button it is 0.0625 degrees per pixel.
constexpr float DragDegreesPerPixel = 0.5f;
} // namespace

IldaViewPerspective::IldaViewPerspective()
{
    // A new perspective view always starts from a matrix matching the angles.
    rebuildRotation();
}

QString IldaViewPerspective::viewTitle() const
{
    return ViewRenderer::viewTitle(ViewPerspective);
}

void IldaViewPerspective::projectPoint(const FramePoint &point, int &x, int &y) const
{
    const ViewState &state = viewState();
    // Uses the rotation matrix and perspectiveZoom instead of the orthographic zoom, and adds no
    // pan.
    const QPoint p = ViewGeometry::projectPerspective(point, state.rotation, state.perspectiveZoom);
    x = p.x();
    y = p.y();
}

void IldaViewPerspective::applyPan(int &, int &) const
{
    // never panned
}

int IldaViewPerspective::viewKind() const
{
    return ViewPerspective;
}

void IldaViewPerspective::mouseMoveEvent(QMouseEvent *event)
{
    float dx = 0;
    float dy = 0;
    if (!takeDragStep(event, DragDegreesPerPixel, dx, dy))
        return;
    // The drag step is taken in either case; the angles change only while this view is active.
    if (viewState().activeView == ViewPerspective)
        rotatePerspective(dx, dy);
    // Nothing else depends on the angles.
    update();
}

void IldaViewPerspective::wheelEvent(QWheelEvent *event)
{
    double factor;
    int cx, cy;
    if (!wheelZoom(event, factor, cx, cy))
        return;
    // The perspective zoom ignores the cursor position that wheelZoom reports.
    if (factor != 1.0)
        zoomPerspective(factor);
    updateAllViews();
    event->accept();
}
