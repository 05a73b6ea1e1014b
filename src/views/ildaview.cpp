// Placeholder implementation: the views are being written. Paints black.
#include "views/ildaview.h"
#include "views/viewstate.h"

#include <QPainter>

ViewState &viewState()
{
    static ViewState state;
    return state;
}
void rebuildRotation() {}
void zoomOrthographic(double, int, int, int) {}
void zoomPerspective(double) {}
void zoomActiveView(double) {}
void panActiveView(float, float) {}
void rotatePerspective(float, float) {}
void moveActiveView(float, float) {}
void resetViews(bool) {}

IldaView::IldaView() {}
void IldaView::mousePressEvent(QMouseEvent *) {}
void IldaView::mouseReleaseEvent(QMouseEvent *) {}
void IldaView::mouseDoubleClickEvent(QMouseEvent *) {}
void IldaView::mouseMoveEvent(QMouseEvent *) {}
void IldaView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

QString IldaViewFront::viewTitle() const { return QStringLiteral("Front"); }
void IldaViewFront::projectPoint(const FramePoint &, int &, int &) const {}
void IldaViewFront::applyPan(int &, int &) const {}
int IldaViewFront::viewKind() const { return ViewFront; }
void IldaViewFront::wheelEvent(QWheelEvent *) {}
QString IldaViewSide::viewTitle() const { return QStringLiteral("Side"); }
void IldaViewSide::projectPoint(const FramePoint &, int &, int &) const {}
void IldaViewSide::applyPan(int &, int &) const {}
int IldaViewSide::viewKind() const { return ViewSide; }
void IldaViewSide::wheelEvent(QWheelEvent *) {}
QString IldaViewTop::viewTitle() const { return QStringLiteral("Top"); }
void IldaViewTop::projectPoint(const FramePoint &, int &, int &) const {}
void IldaViewTop::applyPan(int &, int &) const {}
int IldaViewTop::viewKind() const { return ViewTop; }
void IldaViewTop::wheelEvent(QWheelEvent *) {}
IldaViewPerspective::IldaViewPerspective() {}
QString IldaViewPerspective::viewTitle() const { return QStringLiteral("Perspective"); }
void IldaViewPerspective::projectPoint(const FramePoint &, int &, int &) const {}
void IldaViewPerspective::applyPan(int &, int &) const {}
int IldaViewPerspective::viewKind() const { return ViewPerspective; }
void IldaViewPerspective::mouseMoveEvent(QMouseEvent *) {}
void IldaViewPerspective::wheelEvent(QWheelEvent *) {}

IldaView *createView(int kind)
{
    switch (kind) {
    case ViewSide:
        return new IldaViewSide;
    case ViewTop:
        return new IldaViewTop;
    case ViewPerspective:
        return new IldaViewPerspective;
    default:
        return new IldaViewFront;
    }
}
