#pragma once

#include <QImage>
#include <QSize>

class IldaView;
class QWidget;

// The four views as the main window shows them: Top and Perspective above,
// Front and Side below, 3 pixels apart, no margins, the cells sharing the
// space equally. The views are created in that order and, when views is
// given, stored there in that order too.
QWidget *createViewGrid(IldaView *views[4] = nullptr);

namespace ViewRenderer {

// Which views renderDocument draws.
enum class Layout { Front, Side, Top, Perspective, All };

// Draws the document's current frame exactly as the window's views draw it,
// with the document's display options and the current view state: one view
// of the given size, or the grid of all four (Top and Perspective above,
// Front and Side below, 3 pixels apart). Works without a display.
QImage renderDocument(Layout layout, QSize size);

} // namespace ViewRenderer
