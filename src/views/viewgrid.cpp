// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/viewgrid.h"

#include "model/framedocument.h"
#include "views/ildaview.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QGridLayout>
#include <QPainter>

#include <memory>

QWidget *createViewGrid(IldaView *views[4])
{
    static const int order[4] = {ViewTop, ViewPerspective, ViewFront, ViewSide};
    auto *layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (int cell = 0; cell < 4; ++cell) {
        IldaView *view = createView(order[cell]);
        layout->addWidget(view, cell / 2, cell % 2);
        if (views)
            views[cell] = view;
    }
    auto *grid = new QWidget;
    grid->setLayout(layout);
    return grid;
}

namespace ViewRenderer {

QImage renderDocument(Layout layout, QSize size)
{
    const FrameDocument &document = FrameDocument::instance();
    ViewPaintOptions options;
    options.showBlankedLines = document.showBlankedLines();
    options.showDots = document.showDots();
    options.beamLook = beamLook();
    if (options.beamLook)
        options.beamLightSpread = document.lightSpread();
    FrameRenderer renderer(layout, size);
    return renderer.render(document.currentFrame(), options);
}

FrameRenderer::FrameRenderer(Layout layout, QSize size) : m_image(size, QImage::Format_RGB32)
{
    if (layout == Layout::All) {
        IldaView *views[4];
        m_root.reset(createViewGrid(views));
        m_views.assign(views, views + 4);
    } else {
        int kind = ViewFront;
        switch (layout) {
        case Layout::Side:
            kind = ViewSide;
            break;
        case Layout::Top:
            kind = ViewTop;
            break;
        case Layout::Perspective:
            kind = ViewPerspective;
            break;
        default:
            break;
        }
        IldaView *view = createView(kind);
        m_root.reset(view);
        m_views.push_back(view);
    }
    m_root->resize(size);
    if (QLayout *rootLayout = m_root->layout())
        rootLayout->activate();
    // What lies between the views (the grid's background), as the widgets
    // draw it; the views paint over their own places for every frame.
    if (!m_image.isNull()) {
        m_image.fill(Qt::black);
        if (layout == Layout::All)
            m_root->render(&m_image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
}

FrameRenderer::~FrameRenderer() = default;

QImage FrameRenderer::render(const Frame &frame, const ViewPaintOptions &options)
{
    if (m_image.isNull())
        return m_image;
    QPainter painter(&m_image);
    for (IldaView *view : m_views) {
        if (view->width() < 1 || view->height() < 1)
            continue;
        painter.save();
        painter.translate(view->mapTo(m_root.get(), QPoint(0, 0)));
        view->paintFrame(painter, view->size(), frame, options);
        painter.restore();
    }
    painter.end();
    return m_image;
}

} // namespace ViewRenderer
