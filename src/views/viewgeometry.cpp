// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/viewgeometry.h"

#include "views/viewstate.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ViewGeometry {

namespace {
// The factor is rounded to float precision before it is widened, so every angle carries float's
// rounding error.
constexpr double DegreesToRadians = double(0.017453292f);
constexpr double EyeDistance = 81920.0;
constexpr double ScaleNumerator = 34406.3984375;

int addPan(int pixel, float pan)
{
    // The pan is added in float and the sum truncated toward zero, with saturation: pixel 10 with
    // pan -2.5 gives 7.5, so 7; pixel 1 with pan -2.5 gives -1.5, so -1.
    return truncate(float(pixel) + pan);
}
} // namespace

int truncate(double value)
{
    // NaN cannot arise from the view arithmetic; the bounds can, after very
    // long pans at extreme zoom.
    if (!(value > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(value < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    // Plain conversion truncates toward zero, so -1.7 becomes -1.
    return int(value);
}

QPoint projectFront(const FramePoint &point, double zoom)
{
    return QPoint(int(zoom * point.x), int(zoom * point.y));
}

QPoint projectSide(const FramePoint &point, double zoom)
{
    // Negated z goes on the horizontal axis; z becomes an int before it is negated.
    return QPoint(int(zoom * -int(point.z)), int(zoom * point.y));
}

QPoint projectTop(const FramePoint &point, double zoom)
{
    // Negated z goes on the vertical axis, which the pixel mapping takes as pointing up.
    return QPoint(int(zoom * point.x), int(zoom * -int(point.z)));
}

QPoint projectPerspective(const FramePoint &point, const float rotation[3][3], double perspectiveZoom)
{
    // z is negated as in the orthographic views before the point is rotated.
    const float v[3] = {float(point.x), float(point.y), float(-int(point.z))};
    float r[3];
    for (int row = 0; row < 3; ++row) {
        // Each row of the matrix is dotted with v in double, and the result is rounded back to
        // float.
        r[row] = float(double(rotation[row][0]) * v[0] + double(rotation[row][1]) * v[1]
                       + double(rotation[row][2]) * v[2]);
    }
    // Larger rotated depth r[2] gives a smaller scale; at r[2] = 0 the scale is ScaleNumerator /
    // EyeDistance.
    const double s = ScaleNumerator / (EyeDistance + r[2]);
    // Unlike the orthographic projections, these results saturate through truncate instead of
    // using a plain int().
    return QPoint(truncate(perspectiveZoom * s * r[0]), truncate(perspectiveZoom * s * r[1]));
}

double zoomOf(int kind, const ViewState &state)
{
    // For the perspective view this is the scale projectPerspective applies at depth 0.
    return kind == ViewPerspective ? state.perspectiveZoom * ScaleNumerator / EyeDistance : state.zoom;
}

QPoint panFront(QPoint pixel, const ViewState &state)
{
    return QPoint(addPan(pixel.x(), state.panX), addPan(pixel.y(), state.panY));
}

QPoint panSide(QPoint pixel, const ViewState &state)
{
    return QPoint(addPan(pixel.x(), state.panZ), addPan(pixel.y(), state.panY));
}

QPoint panTop(QPoint pixel, const ViewState &state)
{
    // panZ is subtracted here but added in panSide, because the two views place negated z on
    // different axes.
    return QPoint(addPan(pixel.x(), state.panX), truncate(float(pixel.y()) - state.panZ));
}

QPoint pixelOf(int kind, const ViewState &state, const FramePoint &point, QSize widgetSize)
{
    const DrawingSquare square = drawingSquare(widgetSize.width(), widgetSize.height());
    switch (kind) {
    case ViewFront: {
        const QPoint p = projectFront(point, state.zoom);
        return panFront(mapToPixel(square, p.x(), p.y()), state);
    }
    case ViewSide: {
        const QPoint p = projectSide(point, state.zoom);
        return panSide(mapToPixel(square, p.x(), p.y()), state);
    }
    case ViewTop: {
        const QPoint p = projectTop(point, state.zoom);
        return panTop(mapToPixel(square, p.x(), p.y()), state);
    }
    // Any kind other than the three orthographic ones is drawn in perspective, with no pan
    // applied.
    default: {
        const QPoint p = projectPerspective(point, state.rotation, state.perspectiveZoom);
        return mapToPixel(square, p.x(), p.y());
    }
    }
}

void rotationMatrix(float pitch, float yaw, float rotation[3][3])
{
    const double a = double(pitch) * DegreesToRadians;
    const double b = double(yaw) * DegreesToRadians;
    const float sp = float(std::sin(a));
    const float cp = float(std::cos(a));
    const float sy = float(std::sin(b));
    const float cy = float(std::cos(b));
    // With pitch 0 and yaw 90, row 0 is about (0, 0, 1) and row 2 about (-1, 0, 0); cos is
    // computed in float, so it is not exactly 0.
    rotation[0][0] = cy;
    rotation[0][1] = 0.0f;
    rotation[0][2] = sy;
    rotation[1][0] = sp * sy;
    rotation[1][1] = cp;
    rotation[1][2] = -sp * cy;
    rotation[2][0] = -cp * sy;
    rotation[2][1] = sp;
    rotation[2][2] = cp * cy;
}

QPoint devicePixel(QPoint pixel, qreal devicePixelRatio)
{
    auto scaled = [devicePixelRatio](int v) {
        // The +0.5 moves to the pixel's middle: at ratio 2, pixel 3 gives floor(7.0) = 7; at ratio
        // 1.5 it gives floor(5.25) = 5.
        const double d = std::floor((double(v) + 0.5) * devicePixelRatio);
        return int(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    };
    return QPoint(scaled(pixel.x()), scaled(pixel.y()));
}

} // namespace ViewGeometry
