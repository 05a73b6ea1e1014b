// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framepoint.h"
#include "model/picturerule.h"

#include <QPoint>
#include <QSize>

struct ViewState;

// The geometry of the views as plain functions, shared by painting, the
// navigation code and the tests. Every conversion from floating point to a
// pixel or laser unit truncates toward zero.
namespace ViewGeometry {

// The square that laser space is scaled into, and the pixel of projected
// laser units (x right, y up) in it: the picture rule the thumbnail shares
// (PictureRule).
using DrawingSquare = PictureRule::Square;

inline DrawingSquare drawingSquare(int width, int height)
{
    return PictureRule::square(width, height);
}

inline QPoint mapToPixel(const DrawingSquare &square, int px, int py)
{
    return PictureRule::pixel(square, px, py);
}

// Truncates toward zero, saturating at the int range instead of overflowing.
int truncate(double value);

// Projections of the three orthographic views (zoomed laser units).
QPoint projectFront(const FramePoint &point, double zoom);
QPoint projectSide(const FramePoint &point, double zoom);
QPoint projectTop(const FramePoint &point, double zoom);
// Central projection after rotating by the row-major matrix.
QPoint projectPerspective(const FramePoint &point, const float rotation[3][3], double perspectiveZoom);

// Zoomed laser units per laser unit of view `kind` under state, in the middle
// of the field (the perspective view's projection shrinks with depth).
double zoomOf(int kind, const ViewState &state);

// Pans of the orthographic views, applied to a pixel position.
QPoint panFront(QPoint pixel, const ViewState &state);
QPoint panSide(QPoint pixel, const ViewState &state);
QPoint panTop(QPoint pixel, const ViewState &state);

// Where view `kind` draws point in a widget of the given size under state:
// projection, pixel mapping and pan together.
QPoint pixelOf(int kind, const ViewState &state, const FramePoint &point, QSize widgetSize);

// The device pixel in the middle of a pixel of the view on a screen with the
// given device pixel ratio (1 or more); saturates at the int range.
QPoint devicePixel(QPoint pixel, qreal devicePixelRatio);

// Fills rotation from pitch and yaw (degrees): Rx(pitch) * Ry(yaw).
void rotationMatrix(float pitch, float yaw, float rotation[3][3]);

} // namespace ViewGeometry
