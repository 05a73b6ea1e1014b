// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framepoint.h"

#include <QPoint>
#include <QSize>

struct ViewState;

// The geometry of the views as plain functions, shared by painting, the
// navigation code and the tests. Every conversion from floating point to a
// pixel or laser unit truncates toward zero.
namespace ViewGeometry {

// The square that laser space is scaled into: centred on the shorter side of
// the widget with a two-pixel margin. S (= side - 5) is the span in pixels of
// the full coordinate range at zoom 1.
struct DrawingSquare
{
    int offX = 0;
    int offY = 0;
    int span = 0; // S

    friend bool operator==(const DrawingSquare &a, const DrawingSquare &b)
    {
        return a.offX == b.offX && a.offY == b.offY && a.span == b.span;
    }
};

DrawingSquare drawingSquare(int width, int height);

// Maps projected laser units (x right, y up) to a pixel of the square. The
// arithmetic is done in 64 bits so that points far outside the widget at high
// zoom land far outside instead of wrapping around into the picture.
QPoint mapToPixel(const DrawingSquare &square, int px, int py);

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
