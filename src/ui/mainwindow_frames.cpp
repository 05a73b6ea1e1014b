// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Frame navigation: the status-bar slider and label, the Frame menu and the
// Information window's selection, all mirrors of the document's cursor.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/analysiscontroller.h"
#include "ui/lasercontroller.h"
#include "ui/playbackcontroller.h"
#include "ui/positionlabel.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>

MainWindow::MySlider::MySlider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent)
{
}

void MainWindow::MySlider::wheelEvent(QWheelEvent *event)
{
    // Passed on to the window, which steps exactly one frame per turn.
    event->ignore();
}

void MainWindow::createStatusBar()
{
    statusSlider = new MySlider(Qt::Horizontal);
    statusSlider->setObjectName(QStringLiteral("statusSlider"));
    statusSlider->setRange(0, 0);
    statusSlider->setPageStep(1);
    // The arrow keys stay with the view-move shortcuts.
    statusSlider->setFocusPolicy(Qt::NoFocus);
    connect(statusSlider, &QSlider::valueChanged, this, &MainWindow::frameSelectedStatusSlider);

    // Wide enough for any count, so the label does not jump as numbers
    // change; at the smallest window width it gives way to the slider.
    statusLabel = new PositionLabel(QStringLiteral(" 99999 / 99999 "));
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setAlignment(Qt::AlignCenter);

    statusBar()->setSizeGripEnabled(false);
    statusBar()->addPermanentWidget(statusSlider, 1);
    statusBar()->addPermanentWidget(statusLabel, 0);

    updateStatusSlider();
    updateStatusLabel();
}

void MainWindow::updateFrameActions()
{
    const FrameDocument &document = FrameDocument::instance();
    frameFirstAction->setEnabled(!document.isFirst());
    framePreviousAction->setEnabled(!document.isFirst());
    frameNextAction->setEnabled(!document.isLast());
    frameLastAction->setEnabled(!document.isLast());
}

void MainWindow::updateStatusSlider()
{
    const FrameDocument &document = FrameDocument::instance();
    const int count = document.frameCount();
    statusSlider->setEnabled(count > 1);
    int maximum = 0;
    int value = 0;
    if (count > 0) {
        maximum = count - 1;
        value = std::clamp(document.currentIndex(), 0, maximum);
    }
    // Each change of value runs frameSelectedStatusSlider(); the value set
    // last is the document's own index, so the document ends there.
    statusSlider->setRange(0, maximum);
    statusSlider->setValue(value);
}

void MainWindow::updateStatusLabel()
{
    const FrameDocument &document = FrameDocument::instance();
    const int count = document.frameCount();
    if (count < 1) {
        statusLabel->setText(tr("- / -"));
        statusLabel->setLeastText(statusLabel->text());
        return;
    }
    const int index = std::clamp(document.currentIndex(), 0, count - 1);
    statusLabel->setText(tr("%1 / %2").arg(index + 1).arg(count));
    statusLabel->setLeastText(tr("%1 / %2").arg(count).arg(count));
}

void MainWindow::updateInfoWindowSelection()
{
    // Palette rows of ILDA files stand for no frame, so rows and frames are
    // paired through the table rather than by number.
    const int row = infoWindow.rowOfFrame(FrameDocument::instance().currentIndex());
    if (row >= 0)
        infoWindow.selectRow(row);
}

void MainWindow::updateFrameDisplays(FrameChangeSource source)
{
    updateFrameActions();
    if (source != FrameChangeSource::Slider)
        updateStatusSlider();
    updateStatusLabel();
    updateAccessibleTexts();
    analyzer->frameShown(); // the current frame's figures and its row in the Analysis window
    if (source != FrameChangeSource::InfoWindow)
        updateInfoWindowSelection();
    playController->frameShown();
    laserController->frameShown(FrameDocument::instance().currentIndex());
    playController->advanceBeamTime();
    repaintAll();
}

void MainWindow::frameSelectedStatusSlider(int value)
{
    FrameDocument::instance().setCurrentIndex(value);
    updateFrameDisplays(FrameChangeSource::Slider);
}

void MainWindow::frameSelectedInfoWindow(int row)
{
    const int frame = infoWindow.frameOfRow(row);
    // A palette row shows no frame of its own; the current frame stays.
    if (frame < 0)
        return;
    FrameDocument::instance().setCurrentIndex(frame);
    updateFrameDisplays(FrameChangeSource::InfoWindow);
}

void MainWindow::frameFirst()
{
    FrameDocument::instance().first();
    updateFrameDisplays();
}

void MainWindow::framePrevious()
{
    FrameDocument::instance().previous();
    updateFrameDisplays();
}

void MainWindow::frameNext()
{
    FrameDocument::instance().next();
    updateFrameDisplays();
}

void MainWindow::frameLast()
{
    FrameDocument::instance().last();
    updateFrameDisplays();
}

Playback &MainWindow::playback()
{
    return playController->playback();
}

void MainWindow::playFrameDue(int index)
{
    // While a projector plays, the frame it scans.
    FrameDocument::instance().setCurrentIndex(laserController->frameToShow(index));
    updateFrameDisplays();
    // The views paint now, when the frame is due: a requested update waits
    // for the platform's next update slot, some milliseconds later. The
    // status bar follows with that update.
    if (QWidget *central = centralWidget())
        central->repaint();
}
