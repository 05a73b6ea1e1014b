// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/viewgrid.h"

#include "model/frame.h"
#include "model/framedocument.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <memory>

namespace {

// Where the cells of the grid go, top left, top right, bottom left, bottom
// right: both the view grid and the pictures drawn without it share this.
QGridLayout *newGridLayout()
{
    auto *layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    return layout;
}

constexpr int GridOrder[4] = {ViewTop, ViewPerspective, ViewFront, ViewSide};

// A cell of the grid that takes its space as a view does: an empty spacer
// would be given no spacing.
class CellItem : public QSpacerItem
{
public:
    CellItem() : QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Preferred) { }
    bool isEmpty() const override { return false; }
};

} // namespace

QWidget *createViewGrid(IldaView *views[4])
{
    QGridLayout *layout = newGridLayout();
    for (int cell = 0; cell < 4; ++cell) {
        IldaView *view = createView(GridOrder[cell]);
        layout->addWidget(view, cell / 2, cell % 2);
        if (views)
            views[cell] = view;
    }
    auto *grid = new QWidget;
    grid->setLayout(layout);
    return grid;
}

namespace ViewRenderer {

int viewKindOf(Layout layout)
{
    switch (layout) {
    case Layout::Side:
        return ViewSide;
    case Layout::Top:
        return ViewTop;
    case Layout::Perspective:
        return ViewPerspective;
    default:
        return ViewFront;
    }
}

Layout layoutOf(int kind)
{
    switch (kind) {
    case ViewSide:
        return Layout::Side;
    case ViewTop:
        return Layout::Top;
    case ViewPerspective:
        return Layout::Perspective;
    default:
        return Layout::Front;
    }
}

Scene freshScene(Layout layout, QSize size)
{
    Scene scene;
    scene.layout = layout;
    scene.size = size;
    scene.navigation = freshViewState(viewKindOf(layout));
    return scene;
}

Scene documentScene(Layout layout, QSize size)
{
    const FrameDocument &document = FrameDocument::instance();
    Scene scene;
    scene.layout = layout;
    scene.size = size;
    scene.options.showBlankedLines = document.showBlankedLines();
    scene.options.showDots = document.showDots();
    scene.navigation = viewState();
    return scene;
}

QImage render(const Frame &frame, const Scene &scene)
{
    FrameRenderer renderer(scene);
    return renderer.render(frame);
}

FrameRenderer::FrameRenderer(const Scene &scene) : m_scene(scene), m_image(scene.size, QImage::Format_RGB32)
{
    // The rotation follows from the angles, whatever the copy holds.
    rebuildRotation(m_scene.navigation);
    if (m_image.isNull())
        return;
    if (scene.layout != Layout::All) {
        m_cells.push_back({viewKindOf(scene.layout), QRect(QPoint(0, 0), scene.size), ViewPicture()});
        m_image.fill(Qt::black);
        return;
    }
    // The cells as the view grid's layout places its views: items of the
    // views' size hint and policy, laid out by the same layout class.
    std::unique_ptr<QGridLayout> layout(newGridLayout());
    std::vector<QLayoutItem *> items;
    for (int cell = 0; cell < 4; ++cell) {
        items.push_back(new CellItem);
        layout->addItem(items.back(), cell / 2, cell % 2);
    }
    layout->setGeometry(QRect(QPoint(0, 0), scene.size));
    for (int cell = 0; cell < 4; ++cell)
        m_cells.push_back({GridOrder[cell], items[size_t(cell)]->geometry(), ViewPicture()});
    // Between the views lies the grid's background, as a window draws it.
    m_image.fill(QGuiApplication::palette().color(QPalette::Window));
}

FrameRenderer::~FrameRenderer() = default;

QImage FrameRenderer::render(const Frame &frame)
{
    if (m_image.isNull())
        return m_image;
    const int n = frame.pointCount();
    const FramePoint *points = frame.constData();
    const ViewPicture::Device device{1.0, m_image.logicalDpiX(), m_image.logicalDpiY()};
    const QFont font = QGuiApplication::font();
    QPainter painter(&m_image);
    for (Cell &cell : m_cells) {
        const QSize size = cell.place.size();
        if (size.width() < 1 || size.height() < 1)
            continue;
        m_pixels.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_pixels[size_t(i)] = ViewGeometry::pixelOf(cell.kind, m_scene.navigation, points[i], size);
        ViewPaintOptions options = m_scene.options;
        options.active = cell.kind == m_scene.navigation.activeView;
        if (options.beamLook) {
            const ViewGeometry::DrawingSquare square = ViewGeometry::drawingSquare(size.width(), size.height());
            options.beamPixelsPerUnit = square.span / 65536.0 * ViewGeometry::zoomOf(cell.kind, m_scene.navigation);
        }
        const QImage &picture = cell.picture.paint(size, device, font, viewTitle(cell.kind), frame, m_pixels, options);
        painter.drawImage(cell.place.topLeft(), picture);
    }
    painter.end();
    return m_image;
}

} // namespace ViewRenderer
