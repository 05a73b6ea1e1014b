// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The main window's own desktop comforts: the slider's look when there is
// nothing to step through and its room beside the other fields, and the
// texts that screen readers give for the views and the status bar. The
// next and previous file, reloading and the tool windows' places are the
// desktop controller's.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/desktopcontroller.h"
#include "ui/positionlabel.h"
#include "views/ildaview.h"

#include <QLayout>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOptionSlider>

#include <algorithm>

void MainWindow::MySlider::paintEvent(QPaintEvent *event)
{
    if (isEnabled()) {
        QSlider::paintEvent(event);
        return;
    }
    // Nothing to step through: a faint groove without a handle, which many
    // styles would otherwise draw just as for an enabled slider.
    QPainter painter(this);
    painter.setOpacity(0.45);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    option.activeSubControls = QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void MainWindow::createDesktopParts()
{
    desktop->setStatusBar(statusBar());
    updateStatusSliderMinimum();

    statusSlider->setAccessibleName(tr("Frame"));
    statusLabel->setAccessibleName(tr("Frame position"));
    updateAccessibleTexts();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    updateStatusSliderMinimum();
    // The status bar was laid out with the former least width: again now,
    // before anything is shown at the new width.
    if (QLayout *bar = statusBar()->layout())
        bar->activate();
}

void MainWindow::updateStatusSliderMinimum()
{
    if (!statusSlider)
        return; // a resize before the status bar is built
    // A third of the window, at most the usable width. At the first width
    // that is the usable width, which the fixed widths of the fields beside
    // it leave free and a file report never takes; a narrower window keeps
    // room for the position.
    statusSlider->setMinimumWidth(std::clamp(width() / 3, MySlider::LeastWidth, MySlider::UsableWidth));
}

void MainWindow::updateAccessibleTexts()
{
    const FrameDocument &document = FrameDocument::instance();
    const int count = document.frameCount();
    QString frame;
    if (count < 1) {
        frame = tr("No frame loaded");
    } else {
        const int index = std::clamp(document.currentIndex(), 0, count - 1);
        const QString name = document.frames().at(index).name();
        frame = name.isEmpty() ? tr("Frame %1 of %2").arg(index + 1).arg(count)
                               : tr("Frame %1 of %2: %3").arg(index + 1).arg(count).arg(name);
    }
    statusSlider->setAccessibleDescription(frame);
    statusLabel->setAccessibleDescription(frame);
    if (QWidget *central = centralWidget()) {
        QList<IldaView *> views = central->findChildren<IldaView *>();
        if (auto *single = qobject_cast<IldaView *>(central))
            views.append(single);
        for (IldaView *view : views)
            view->setAccessibleDescription(frame);
    }
}
