// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framestats.h"

#include <QObject>

#include <atomic>
#include <thread>
#include <vector>

// Works out the figures of a loaded file's frames once per load. Small files
// are done at once; larger ones on a thread of their own, so that opening a
// file never waits for them. finished() says when the figures are ready,
// always on the thread that owns the runner. A new start() or cancel()
// discards the work of the load before.
class AnalysisRunner : public QObject
{
    Q_OBJECT

public:
    // Files with more points than this are worked out on a thread; fewer
    // take a millisecond or two.
    static constexpr qint64 BackgroundPoints = 250000;

    explicit AnalysisRunner(QObject *parent = nullptr);
    ~AnalysisRunner() override;

    // Starts on these frames (a cheap copy: the points are shared). Files of
    // at most BackgroundPoints points (see setBackgroundPoints) are done
    // before this returns, and finished() is emitted from here.
    void start(const QList<Frame> &frames);
    // Stops the work under way and drops its result; waits until the thread
    // has let go of the frames.
    void cancel();

    bool isRunning() const { return m_thread.joinable() && !m_done; }
    // The figures of the last finished start(), taken out of the runner.
    std::vector<FrameStats::Figures> takeFigures() { return std::move(m_figures); }

    void setBackgroundPoints(qint64 points) { m_backgroundPoints = points; }

signals:
    void finished();

private:
    void deliver(quint64 generation, std::vector<FrameStats::Figures> figures);

    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{true};
    quint64 m_generation = 0;
    qint64 m_backgroundPoints = BackgroundPoints;
    std::vector<FrameStats::Figures> m_figures;
};
