// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

// Indices of the four views, used for the active view and the View menu.
enum ViewKind { ViewFront = 0, ViewSide = 1, ViewTop = 2, ViewPerspective = 3 };

// The navigation state of the views. It lives outside the view widgets, which
// the main window rebuilds whenever the layout changes, so zoom, pan, angles
// and the active view survive every rebuild. One instance for the process.
struct ViewState
{
    int activeView = ViewFront;
    // Orthographic group (Front, Side, Top)
    double zoom = 1.0;
    float panX = 0.0f;
    float panY = 0.0f;
    float panZ = 0.0f;
    // Perspective group
    double perspectiveZoom = 1.0;
    float pitch = 0.0f;        // degrees about the X axis
    float yaw = 0.0f;          // degrees about the Y axis
    float rotation[3][3] = {}; // row-major, derived from pitch and yaw by rebuildRotation()
};

ViewState &viewState();

// The navigation of a first start, with view `activeView` active: what
// pictures made outside the window (exports, the command line) are drawn with.
ViewState freshViewState(int activeView = ViewFront);

// Fills state.rotation from its pitch and yaw.
void rebuildRotation(ViewState &state);

// Navigation operations on viewState(). Menu and keyboard commands act on
// the group of the active view; mouse handlers call the lower-level ones.
void rebuildRotation();
void zoomOrthographic(double factor, int centreX, int centreY, int centreZ);
void zoomPerspective(double factor);
void zoomActiveView(double factor);
void panActiveView(float dx, float dy);
void rotatePerspective(float dx, float dy);
void moveActiveView(float dx, float dy);
void resetViews(bool all);

constexpr double ZoomInFactor = 1.41;
constexpr double ZoomOutFactor = 0.7092198581560284; // 1 / 1.41
