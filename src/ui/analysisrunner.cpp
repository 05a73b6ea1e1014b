// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/analysisrunner.h"

#include <QMetaObject>

#include <memory>

AnalysisRunner::AnalysisRunner(QObject *parent) : QObject(parent)
{
}

AnalysisRunner::~AnalysisRunner()
{
    cancel();
}

void AnalysisRunner::cancel()
{
    ++m_generation; // a result already on its way is stale now
    m_figures = std::vector<FrameStats::Figures>();
    if (m_thread.joinable()) {
        m_cancel = true;
        m_thread.join();
    }
    m_cancel = false;
}

void AnalysisRunner::start(const QList<Frame> &frames)
{
    cancel();
    qint64 points = 0;
    for (const Frame &frame : frames)
        points += frame.pointCount();
    if (points <= m_backgroundPoints) {
        m_figures = FrameStats::analyzeAll(frames);
        emit finished();
        return;
    }

    const quint64 generation = m_generation;
    m_done = false;
    m_thread = std::thread([this, frames = QList<Frame>(frames), generation]() mutable {
        auto figures = std::make_shared<std::vector<FrameStats::Figures>>(FrameStats::analyzeAll(frames, &m_cancel));
        // Let go of the points before anyone waits for this thread.
        frames = QList<Frame>();
        if (!m_cancel) {
            // Queued: runs on the runner's thread, where a newer load may
            // have made it stale in the meantime.
            QMetaObject::invokeMethod(
                this, [this, generation, figures]() { deliver(generation, std::move(*figures)); },
                Qt::QueuedConnection);
        }
        m_done = true;
    });
}

void AnalysisRunner::deliver(quint64 generation, std::vector<FrameStats::Figures> figures)
{
    if (generation != m_generation)
        return;
    if (m_thread.joinable())
        m_thread.join(); // it has finished: only its end is left
    m_figures = std::move(figures);
    emit finished();
}
