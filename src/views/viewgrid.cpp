#include "views/viewgrid.h"

#include "views/ildaview.h"
#include "views/viewstate.h"

#include <QGridLayout>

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
    if (layout == Layout::All) {
        std::unique_ptr<QWidget> grid(createViewGrid());
        grid->resize(size);
        grid->layout()->activate();
        return grid->grab().toImage();
    }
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
    std::unique_ptr<IldaView> view(createView(kind));
    view->resize(size);
    return view->grab().toImage();
}

} // namespace ViewRenderer
