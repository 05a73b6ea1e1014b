// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "views/viewpicture.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

class Frame;
class IldaView;
class QWidget;

// The four views as the main window shows them: Top and Perspective above,
// Front and Side below, 3 pixels apart, no margins, the cells sharing the
// space equally. The views are created in that order and, when views is
// given, stored there in that order too.
QWidget *createViewGrid(IldaView *views[4] = nullptr);

namespace ViewRenderer {

// Which views a picture shows: one of them, or the grid of all four.
enum class Layout { Front, Side, Top, Perspective, All };

// The view a one-view layout shows (ViewKind); Front for All.
int viewKindOf(Layout layout);
// The layout of the one view of kind `kind`.
Layout layoutOf(int kind);

// Everything a picture of the views depends on, as one value: which views,
// the picture's size, what they show (the display options, the beam look and
// its time) and the navigation they show it with (a copy, never the window's).
struct Scene
{
    Layout layout = Layout::Front;
    QSize size;
    ViewPaintOptions options;
    ViewState navigation = freshViewState();
};

// The scene of a first start: default navigation with the layout's view
// active (Front for All), the views' default display options.
Scene freshScene(Layout layout, QSize size);

// The scene of the window's views as they stand: the document's display
// options and the view state (a copy), the beam look off. Turning it on
// takes the file's light spread too (FrameDocument::lightSpread).
Scene documentScene(Layout layout, QSize size);

// Draws frame as the window's views draw it under scene: one view of the
// scene's size, or the grid of all four (Top and Perspective above, Front and
// Side below, 3 pixels apart, as createViewGrid lays them out). Needs no
// widget and no display.
QImage render(const Frame &frame, const Scene &scene);

// Draws frames one after another as render draws them, keeping each view's
// picture between frames (for exporting many frames, and the beam look's
// light). A frame drawn here equals render of that frame pixel for pixel.
class FrameRenderer
{
public:
    explicit FrameRenderer(const Scene &scene);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer &) = delete;
    FrameRenderer &operator=(const FrameRenderer &) = delete;

    QSize size() const { return m_image.size(); }
    const Scene &scene() const { return m_scene; }
    // Format_RGB32, the scene's size. The image is shared with the renderer
    // until the next call.
    QImage render(const Frame &frame);

private:
    struct Cell
    {
        int kind;
        QRect place;
        ViewPicture picture;
    };
    Scene m_scene;
    std::vector<Cell> m_cells;
    std::vector<QPoint> m_pixels;
    QImage m_image;
};

} // namespace ViewRenderer
