// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/viewstate.h"

#include "views/viewgeometry.h"

#include <QtGlobal>

#include <cmath>

namespace {
// Both zoom groups share these bounds. zoomOrthographic lands exactly on a bound, while
// zoomPerspective only clamps to it.
constexpr double MinZoom = 0.01;
constexpr double MaxZoom = 100.0;
constexpr double AngleWrap = 360.0;

// Statically allocated: the state outlives every view widget.
ViewState theViewState;

// fmod keeps the sign of the dividend; a remainder a hair below 360 can
// round up to 360 in single precision, which is the same angle as 0.
float wrapAngle(double degrees)
{
    // fmod keeps the sign of the input, so results lie in (-360, 360). For example, 725 gives 5
    // and -370 gives -10.
    const float wrapped = float(std::fmod(degrees, AngleWrap));
    return std::fabs(wrapped) >= float(AngleWrap) ? 0.0f : wrapped;
}

// Restores the orthographic group to its first-start values. The perspective angles and the active
// view are left as they are.
void resetOrthographic(ViewState &state)
{
    state.zoom = 1.0;
    state.panX = state.panY = state.panZ = 0.0f;
}

// The argument-less rebuildRotation() fills the rotation of viewState(). resetViews passes that
// same state here, so the matrix follows the zeroed pitch and yaw.
void resetPerspective(ViewState &state)
{
    state.perspectiveZoom = 1.0;
    state.pitch = state.yaw = 0.0f;
    rebuildRotation();
}
} // namespace

ViewState &viewState()
{
    return theViewState;
}

// A default ViewState has an all-zero rotation matrix. The rebuild gives it the matrix for pitch 0
// and yaw 0 before any picture is drawn with it.
ViewState freshViewState(int activeView)
{
    ViewState state;
    state.activeView = activeView;
    rebuildRotation(state);
    return state;
}

void rebuildRotation(ViewState &state)
{
    ViewGeometry::rotationMatrix(state.pitch, state.yaw, state.rotation);
}

void rebuildRotation()
{
    rebuildRotation(viewState());
}

void zoomOrthographic(double factor, int centreX, int centreY, int centreZ)
{
    ViewState &state = viewState();
    // Example: zoom 0.012 and factor 0.7092 give 0.0085, which is below 0.01. The factor then
    // becomes 0.01 / 0.012, about 0.833, and the zoom becomes exactly 0.01.
    double newZoom = state.zoom * factor;
    // The last step before a bound lands exactly on it, and the pans are
    // scaled by that same reduced factor so the centre stays in place.
    if (factor < 1 && newZoom < MinZoom) {
        factor = MinZoom / state.zoom;
        newZoom = MinZoom;
    } else if (factor >= 1 && newZoom > MaxZoom) {
        factor = MaxZoom / state.zoom;
        newZoom = MaxZoom;
    }
    // Each pan is scaled about the centre: pan' = centre + factor * (pan - centre). With centre 0,
    // pan 10 and factor 1.41, the pan becomes 14.1.
    state.panX = float(centreX + factor * (double(state.panX) - centreX));
    state.panY = float(centreY + factor * (double(state.panY) - centreY));
    state.panZ = float(centreZ + factor * (double(state.panZ) - centreZ));
    state.zoom = qBound(MinZoom, newZoom, MaxZoom);
}

void zoomPerspective(double factor)
{
    ViewState &state = viewState();
    // The perspective view has no pan, so there is nothing to keep centred and a plain clamp is
    // enough. For example, 0.012 * 0.7092 becomes 0.01.
    state.perspectiveZoom = qBound(MinZoom, state.perspectiveZoom * factor, MaxZoom);
}

// Menu and keyboard zoom on an orthographic view centres on the origin (0, 0, 0). An activeView
// outside the four kinds changes nothing.
void zoomActiveView(double factor)
{
    switch (viewState().activeView) {
    case ViewFront:
    case ViewSide:
    case ViewTop:
        zoomOrthographic(factor, 0, 0, 0);
        break;
    case ViewPerspective:
        zoomPerspective(factor);
        break;
    default:
        break;
    }
}

// Screen deltas map onto the axes each view shows. Front moves X and Y, Side moves Z and Y, and
// Top moves X and Z with dy subtracted. In the perspective view this does nothing.
void panActiveView(float dx, float dy)
{
    ViewState &state = viewState();
    switch (state.activeView) {
    case ViewFront:
        state.panX += dx;
        state.panY += dy;
        break;
    case ViewSide:
        state.panZ += dx;
        state.panY += dy;
        break;
    case ViewTop:
        state.panX += dx;
        state.panZ -= dy;
        break;
    default:
        break;
    }
}

// Vertical motion turns pitch and horizontal motion turns yaw, both subtracted and then wrapped.
// The rebuild keeps the rotation matrix in step with the new angles.
void rotatePerspective(float dx, float dy)
{
    ViewState &state = viewState();
    state.pitch = wrapAngle(double(state.pitch) - dy);
    state.yaw = wrapAngle(double(state.yaw) - dx);
    rebuildRotation();
}

// One drag gesture pans the orthographic views but rotates the perspective view.
void moveActiveView(float dx, float dy)
{
    switch (viewState().activeView) {
    case ViewFront:
    case ViewSide:
    case ViewTop:
        panActiveView(dx, dy);
        break;
    case ViewPerspective:
        rotatePerspective(dx, dy);
        break;
    default:
        break;
    }
}

// With all set, both groups are reset whatever view is active. activeView itself is never changed
// here.
void resetViews(bool all)
{
    ViewState &state = viewState();
    if (all) {
        resetOrthographic(state);
        resetPerspective(state);
        return;
    }
    switch (state.activeView) {
    case ViewFront:
    case ViewSide:
    case ViewTop:
        resetOrthographic(state);
        break;
    case ViewPerspective:
        resetPerspective(state);
        break;
    default:
        break;
    }
}
