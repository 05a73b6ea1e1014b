// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/ildaview.h"

#include "model/framedocument.h"
#include "views/viewgeometry.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <vector>

namespace {
// Pixel positions are whole numbers; fractions (scaled screens) truncate.
QPoint eventPosition(const QMouseEvent *event)
{
    const QPointF position = event->position();
    return QPoint(int(position.x()), int(position.y()));
}

constexpr float DragStartDistanceSquared = 25.0f;
constexpr qint64 DragStartDelayMs = 250;
constexpr float FineFactor = 0.125f;
} // namespace

IldaView::IldaView() : m_pressElapsed([this] { return pressTimer.elapsed(); })
{
}

IldaView::~IldaView() = default;

void IldaView::setPressElapsedSource(std::function<qint64()> source)
{
    m_pressElapsed = std::move(source);
}

void IldaView::paintFrame(QPainter &painter, QSize size, const Frame &frame, bool showBlankedLines, bool showDots) const
{
    ViewPaintOptions options;
    options.showBlankedLines = showBlankedLines;
    options.showDots = showDots;
    paintFrame(painter, size, frame, options);
}

void IldaView::paintFrame(QPainter &painter, QSize size, const Frame &frame, const ViewPaintOptions &paintOptions) const
{
    // Painting runs on every frame step and drag step: keep the pixel buffer
    // between paints (all painting happens on the GUI thread).
    static std::vector<QPoint> pixels;
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    pixels.resize(size_t(n));
    const ViewGeometry::DrawingSquare square = ViewGeometry::drawingSquare(size.width(), size.height());
    for (int i = 0; i < n; ++i) {
        int px = 0;
        int py = 0;
        projectPoint(points[i], px, py);
        const QPoint pixel = ViewGeometry::mapToPixel(square, px, py);
        int x = pixel.x();
        int y = pixel.y();
        applyPan(x, y);
        pixels[size_t(i)] = QPoint(x, y);
    }

    ViewPaintOptions options = paintOptions;
    options.active = viewKind() == viewState().activeView;
    const QPaintDevice *device = painter.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    if (device && ratio >= 1.0 && !size.isEmpty()) {
        // The view is drawn into an image of its own and copied in one go:
        // most of it is written straight into the image's memory, and its
        // pixels do not depend on where the view lies in the window.
        if (options.beamLook)
            options.beamPixelsPerUnit = square.span / 65536.0 * ViewGeometry::zoomOf(viewKind(), viewState());
        const ViewPicture::Device where{ratio, device->logicalDpiX(), device->logicalDpiY()};
        painter.drawImage(QPointF(0, 0), m_picture.paint(size, where, font(), viewTitle(), frame, pixels, options));
        return;
    }
    // Other devices: drawn by the painter at the device's resolution.
    painter.setFont(font());
    ViewRenderer::paintView(painter, size, viewTitle(), frame, pixels.data(), options);
}

void IldaView::paintEvent(QPaintEvent *)
{
    const FrameDocument &document = FrameDocument::instance();
    QPainter painter(this);
    ViewPaintOptions options;
    options.showBlankedLines = document.showBlankedLines();
    options.showDots = document.showDots();
    options.beamLook = m_beamLook.on;
    options.beamPersistence = m_beamLook.persistence;
    options.beamTime = m_beamLook.time;
    if (options.beamLook)
        options.beamLightSpread = document.lightSpread();
    paintFrame(painter, size(), document.currentFrame(), options);
}

void IldaView::updateAllViews()
{
    if (QWidget *parent = parentWidget())
        parent->update();
    else
        update();
}

void IldaView::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    const QPoint position = eventPosition(event);
    lastX = position.x();
    lastY = position.y();
    pressTimer.start();
    dragging = false;

    ViewState &state = viewState();
    if (viewKind() != state.activeView) {
        state.activeView = viewKind();
        updateAllViews();
        emit activeViewChanged();
    }
}

void IldaView::mouseReleaseEvent(QMouseEvent *)
{
    pressed = false;
    dragging = false;
}

void IldaView::mouseDoubleClickEvent(QMouseEvent *)
{
    resetViews(false);
    updateAllViews();
}

bool IldaView::takeDragStep(QMouseEvent *event, float scale, float &dx, float &dy)
{
    if (!pressed)
        return false;
    const QPoint position = eventPosition(event);
    dx = float(position.x() - lastX);
    dy = float(position.y() - lastY);
    if (!dragging) {
        // Small movements accumulate (lastX and lastY stay) until the press
        // has moved far enough or lasted long enough to be a drag.
        if (dx * dx + dy * dy >= DragStartDistanceSquared || m_pressElapsed() >= DragStartDelayMs)
            dragging = true;
        else
            return false;
    }
    lastX = position.x();
    lastY = position.y();
    dx *= scale;
    dy *= scale;
    if ((event->modifiers() & Qt::AltModifier) || (event->buttons() & Qt::MiddleButton)) {
        dx *= FineFactor;
        dy *= FineFactor;
    }
    return true;
}

bool IldaView::wheelZoom(QWheelEvent *event, double &factor, int &cx, int &cy) const
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return false;
    }
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    factor = delta > 0 ? ZoomInFactor : delta < 0 ? ZoomOutFactor : 1.0;
    const QPointF position = event->position();
    cx = int(position.x()) - width() / 2;
    cy = int(position.y()) - height() / 2;
    return true;
}

void IldaView::mouseMoveEvent(QMouseEvent *event)
{
    float dx = 0;
    float dy = 0;
    if (!takeDragStep(event, 1.0f, dx, dy))
        return;
    panActiveView(dx, dy);
    updateAllViews();
}

IldaView *createView(int kind)
{
    IldaView *view;
    switch (kind) {
    case ViewSide:
        view = new IldaViewSide;
        break;
    case ViewTop:
        view = new IldaViewTop;
        break;
    case ViewPerspective:
        view = new IldaViewPerspective;
        break;
    default:
        view = new IldaViewFront;
        break;
    }
    // Screen readers name a view by its title; the main window describes the
    // frame it shows.
    view->setAccessibleName(view->viewTitle());
    return view;
}
