// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QWheelEvent>

// The subclasses have no meta-object of their own: their titles are
// translated in the base class's context.

namespace {
// The geometry functions return a QPoint, while the view's virtual methods fill x and y
// separately; this copies one into the other.
void setPoint(const QPoint &p, int &x, int &y)
{
    x = p.x();
    y = p.y();
}
} // namespace

QString IldaViewFront::viewTitle() const
{
    return ViewRenderer::viewTitle(ViewFront);
}

void IldaViewFront::projectPoint(const FramePoint &point, int &x, int &y) const
{
    // Only the zoom is applied here. paintFrame adds the pan afterwards, through applyPan, once
    // the point has been mapped to a pixel.
    setPoint(ViewGeometry::projectFront(point, viewState().zoom), x, y);
}

void IldaViewFront::applyPan(int &x, int &y) const
{
    setPoint(ViewGeometry::panFront(QPoint(x, y), viewState()), x, y);
}

int IldaViewFront::viewKind() const
{
    return ViewFront;
}

void IldaViewFront::wheelEvent(QWheelEvent *event)
{
    double factor;
    int cx, cy;
    if (!wheelZoom(event, factor, cx, cy))
        return;
    // wheelZoom gives 1 when the wheel moved neither way; then nothing zooms, but the views still
    // repaint and the event is still accepted.
    if (factor != 1.0)
        zoomOrthographic(factor, cx, cy, 0);
    updateAllViews();
    event->accept();
}

QString IldaViewSide::viewTitle() const
{
    return ViewRenderer::viewTitle(ViewSide);
}

void IldaViewSide::projectPoint(const FramePoint &point, int &x, int &y) const
{
    setPoint(ViewGeometry::projectSide(point, viewState().zoom), x, y);
}

void IldaViewSide::applyPan(int &x, int &y) const
{
    setPoint(ViewGeometry::panSide(QPoint(x, y), viewState()), x, y);
}

int IldaViewSide::viewKind() const
{
    return ViewSide;
}

void IldaViewSide::wheelEvent(QWheelEvent *event)
{
    double factor;
    int cx, cy;
    if (!wheelZoom(event, factor, cx, cy))
        return;
    if (factor != 1.0)
        zoomOrthographic(factor, 0, cy, cx);
    updateAllViews();
    event->accept();
}

QString IldaViewTop::viewTitle() const
{
    return ViewRenderer::viewTitle(ViewTop);
}

void IldaViewTop::projectPoint(const FramePoint &point, int &x, int &y) const
{
    setPoint(ViewGeometry::projectTop(point, viewState().zoom), x, y);
}

void IldaViewTop::applyPan(int &x, int &y) const
{
    setPoint(ViewGeometry::panTop(QPoint(x, y), viewState()), x, y);
}

int IldaViewTop::viewKind() const
{
    return ViewTop;
}

void IldaViewTop::wheelEvent(QWheelEvent *event)
{
    double factor;
    int cx, cy;
    if (!wheelZoom(event, factor, cx, cy))
        return;
    if (factor != 1.0)
        zoomOrthographic(factor, cx, 0, -cy);
    updateAllViews();
    event->accept();
}
