// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Frame analysis: the Analysis window, the current frame's figures in the
// status bar, and the scan rate they are worked out at.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/analysisrunner.h"
#include "ui/analysiswindow.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>

namespace {

// The stored scan rate, or the default for anything that is not a whole
// number of points per second in range.
int storedScanRate()
{
    bool ok = false;
    const int rate = QSettings().value(QStringLiteral("ScanRate")).toString().toInt(&ok);
    return ok && FrameStats::isValidScanRate(rate) ? rate : FrameStats::DefaultScanRate;
}

} // namespace

MainWindow::~MainWindow()
{
    delete analysisWindow;
}

void MainWindow::createAnalysis()
{
    currentScanRate = storedScanRate();

    analysisWindow = new AnalysisWindow;
    analysisWindow->setWindowTitle(tr("Analysis"));
    analysisWindow->setScanRate(currentScanRate);
    connect(analysisWindow, &AnalysisWindow::frameSelected, this, &MainWindow::frameSelectedAnalysisWindow);
    connect(analysisWindow, &AnalysisWindow::widgetClosed, this, &MainWindow::analysisWindowClosed);

    optionsShowAnalysisAction = new QAction(tr("Show &Analysis"), this);
    optionsShowAnalysisAction->setObjectName(QStringLiteral("optionsShowAnalysisAction"));
    optionsShowAnalysisAction->setShortcut(QKeySequence(tr("Ctrl+Shift+A")));
    optionsShowAnalysisAction->setCheckable(true);
    connect(optionsShowAnalysisAction, &QAction::triggered, this, &MainWindow::optionsShowAnalysis);
    // Right after Show Information, in whichever menu holds it.
    for (QObject *object : optionsShowInformationAction->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(object);
        if (!menu)
            continue;
        const QList<QAction *> entries = menu->actions();
        const int at = int(entries.indexOf(optionsShowInformationAction));
        menu->insertAction(entries.value(at + 1), optionsShowAnalysisAction);
    }

    analysisRunner = new AnalysisRunner(this);
    connect(analysisRunner, &AnalysisRunner::finished, this, &MainWindow::analysisFinished);

    analysisStatus = new FrameFiguresLabel;
    analysisStatus->setObjectName(QStringLiteral("analysisStatus"));
    statusBar()->insertPermanentWidget(0, analysisStatus, 0);
    updateAnalysis();
}

void MainWindow::stopAnalysis()
{
    // Before a load: the work on the frames before lets go of their points,
    // so the new file can reuse their memory.
    analysisRunner->cancel();
    analysisWindow->clear();
}

void MainWindow::startAnalysis()
{
    analysisWindow->clear();
    analysisRunner->start(FrameDocument::instance().frames());
}

void MainWindow::analysisFinished()
{
    analysisWindow->setFigures(analysisRunner->takeFigures());
    updateAnalysis();
}

void MainWindow::updateAnalysis()
{
    if (!analysisWindow)
        return; // the status bar is being built
    const FrameDocument &document = FrameDocument::instance();
    const int count = document.frameCount();
    const int frame = count > 0 ? std::clamp(document.currentIndex(), 0, count - 1) : -1;
    analysisWindow->selectFrame(frame);
    if (frame < 0) {
        analysisStatus->setFigures(nullptr, currentScanRate);
        return;
    }
    // Until the figures of the whole file are in, the current frame's own
    // are worked out here: one frame takes microseconds.
    if (const FrameStats::Figures *known = analysisWindow->figures(frame)) {
        analysisStatus->setFigures(known, currentScanRate);
    } else {
        const FrameStats::Figures figures = FrameStats::analyze(document.frames().at(frame));
        analysisStatus->setFigures(&figures, currentScanRate);
    }
}

void MainWindow::setScanRate(int pointsPerSecond)
{
    if (!FrameStats::isValidScanRate(pointsPerSecond) || pointsPerSecond == currentScanRate)
        return;
    currentScanRate = pointsPerSecond;
    analysisWindow->setScanRate(pointsPerSecond);
    updateAnalysis();
}

void MainWindow::frameSelectedAnalysisWindow(int frame)
{
    FrameDocument::instance().setCurrentIndex(frame);
    updateFrameDisplays();
}

void MainWindow::showAnalysisWindow()
{
    placeToolWindow(*analysisWindow, analysisWindowGeometryKey, analysisWindowPlaced);
    if (analysisWindow->isMinimized())
        analysisWindow->showNormal();
    else
        analysisWindow->show();
    analysisWindow->raise();
    analysisWindow->activateWindow();
}

void MainWindow::optionsShowAnalysis()
{
    if (optionsShowAnalysisAction->isChecked())
        showAnalysisWindow();
    else
        analysisWindow->close();
}

void MainWindow::analysisWindowClosed()
{
    optionsShowAnalysisAction->setChecked(false);
    saveToolWindowGeometry(*analysisWindow, analysisWindowGeometryKey);
}
