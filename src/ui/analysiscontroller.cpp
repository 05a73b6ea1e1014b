// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/analysiscontroller.h"

#include "model/framedocument.h"
#include "ui/analysisrunner.h"
#include "ui/analysiswindow.h"

#include <QAction>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>

// Each time the Analysis window closes, its geometry is saved under this settings key.
const QString AnalysisController::GeometryKey = QStringLiteral("AnalysisWindowGeometry");

namespace {

// The stored scan rate, or the default for anything that is not a whole
// number of points per second in range.
int storedScanRate()
{
    bool ok = false;
    // Going through toString reads a rate stored either as a number or as text; toInt then fails
    // on anything that is not a whole number, such as "12.5", and ok stays false.
    const int rate = QSettings().value(QStringLiteral("ScanRate")).toString().toInt(&ok);
    return ok && FrameStats::isValidScanRate(rate) ? rate : FrameStats::DefaultScanRate;
}

} // namespace

AnalysisController::AnalysisController(QWidget *window, const FrameDocument &document)
    : QObject(window), m_document(document), m_scanRate(storedScanRate())
{
    // Made without a parent, so it is a top-level window of its own; the destructor deletes it.
    m_analysisWindow = new AnalysisWindow;
    m_analysisWindow->setWindowTitle(tr("Analysis"));
    m_analysisWindow->setScanRate(m_scanRate);
    connect(m_analysisWindow, &AnalysisWindow::frameSelected, this, &AnalysisController::frameSelected);
    // Closing the window by any means unticks the menu entry and saves the geometry; m_showAction
    // is set below, before any close can run this.
    connect(m_analysisWindow, &AnalysisWindow::widgetClosed, this, [this] {
        m_showAction->setChecked(false);
        QSettings().setValue(GeometryKey, m_analysisWindow->saveGeometry());
    });

    m_showAction = new QAction(tr("Show &Analysis"), this);
    m_showAction->setObjectName(QStringLiteral("optionsShowAnalysisAction"));
    m_showAction->setShortcut(QKeySequence(tr("Ctrl+Shift+A")));
    m_showAction->setCheckable(true);
    // triggered comes after the check state has flipped: ticked shows the window, unticked closes
    // it, and that close comes back through widgetClosed.
    connect(m_showAction, &QAction::triggered, this, [this] {
        if (m_showAction->isChecked())
            showWindow();
        else
            m_analysisWindow->close();
    });

    m_runner = new AnalysisRunner(this);
    connect(m_runner, &AnalysisRunner::finished, this, &AnalysisController::finished);

    m_status = new FrameFiguresLabel;
    m_status->setObjectName(QStringLiteral("analysisStatus"));
}

AnalysisController::~AnalysisController()
{
    delete m_analysisWindow;
    // Deleted here only if it never went into a status bar; once parented, the bar owns it and the
    // QPointer turns null when it is gone.
    if (m_status && !m_status->parent())
        delete m_status;
}

void AnalysisController::setStatusBar(QStatusBar *bar)
{
    // frameShown fills the label at once instead of waiting for the next frame update.
    bar->insertPermanentWidget(0, m_status, 0);
    frameShown();
}

void AnalysisController::stop()
{
    m_runner->cancel();
    m_analysisWindow->clear();
}

void AnalysisController::start()
{
    // Until finished() arrives, figures() returns null, so frameShown works out the current frame
    // itself.
    m_analysisWindow->clear();
    m_runner->start(m_document.frames());
}

void AnalysisController::finished()
{
    m_analysisWindow->setFigures(m_runner->takeFigures());
    frameShown();
}

void AnalysisController::frameShown()
{
    const int count = m_document.frameCount();
    // Out-of-range indexes are clamped, e.g. index 7 with 5 frames shows frame 4; with no frames,
    // -1 clears the row selection and the status figures.
    const int frame = count > 0 ? std::clamp(m_document.currentIndex(), 0, count - 1) : -1;
    m_analysisWindow->selectFrame(frame);
    if (frame < 0) {
        m_status->setFigures(nullptr, m_scanRate);
        return;
    }
    // Until the figures of the whole file are in, the current frame's own
    // are worked out here: one frame takes microseconds.
    if (const FrameStats::Figures *known = m_analysisWindow->figures(frame)) {
        m_status->setFigures(known, m_scanRate);
    } else {
        const FrameStats::Figures figures = FrameStats::analyze(m_document.frames().at(frame));
        m_status->setFigures(&figures, m_scanRate);
    }
}

void AnalysisController::setScanRate(int pointsPerSecond)
{
    if (!FrameStats::isValidScanRate(pointsPerSecond) || pointsPerSecond == m_scanRate)
        return;
    m_scanRate = pointsPerSecond;
    m_analysisWindow->setScanRate(pointsPerSecond);
    frameShown();
}

void AnalysisController::showWindow()
{
    emit windowAboutToShow();
    if (m_analysisWindow->isMinimized())
        m_analysisWindow->showNormal();
    else
        m_analysisWindow->show();
    m_analysisWindow->raise();
    m_analysisWindow->activateWindow();
}
