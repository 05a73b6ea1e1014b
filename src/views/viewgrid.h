// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

class Frame;
class IldaView;
class QWidget;
struct ViewPaintOptions;

// The four views as the main window shows them: Top and Perspective above,
// Front and Side below, 3 pixels apart, no margins, the cells sharing the
// space equally. The views are created in that order and, when views is
// given, stored there in that order too.
QWidget *createViewGrid(IldaView *views[4] = nullptr);

namespace ViewRenderer {

// Which views renderDocument draws.
enum class Layout { Front, Side, Top, Perspective, All };

// Draws the document's current frame exactly as the window's views draw it,
// with the document's display options, the beam look and the current view
// state: one view of the given size, or the grid of all four (Top and
// Perspective above, Front and Side below, 3 pixels apart). Works without a
// display.
QImage renderDocument(Layout layout, QSize size);

// Draws frames one after another as renderDocument draws the current frame,
// keeping its views between frames (for exporting many frames). Each frame
// is painted by the views' own painting code, so a frame drawn here equals
// renderDocument of that frame pixel for pixel.
class FrameRenderer
{
public:
    FrameRenderer(Layout layout, QSize size);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer &) = delete;
    FrameRenderer &operator=(const FrameRenderer &) = delete;

    QSize size() const { return m_image.size(); }
    // frame as the views show it with options (each view marks itself
    // active from the view state); Format_RGB32, the renderer's size. The
    // image is shared with the renderer until the next call.
    QImage render(const Frame &frame, const ViewPaintOptions &options);

private:
    std::unique_ptr<QWidget> m_root;
    std::vector<IldaView *> m_views;
    QImage m_image;
};

} // namespace ViewRenderer
