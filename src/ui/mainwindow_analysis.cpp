// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The window's side of the frame analysis: a row picked in the Analysis
// window shows its frame.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/analysiscontroller.h"

MainWindow::~MainWindow() = default;

AnalysisWindow &MainWindow::analysis()
{
    return analyzer->analysisWindow();
}

int MainWindow::scanRate() const
{
    return analyzer->scanRate();
}

void MainWindow::setScanRate(int pointsPerSecond)
{
    analyzer->setScanRate(pointsPerSecond);
}

void MainWindow::frameSelectedAnalysisWindow(int frame)
{
    FrameDocument::instance().setCurrentIndex(frame);
    updateFrameDisplays();
}
