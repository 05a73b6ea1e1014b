// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/daclink.h"
#include "output/laseroutput.h"
#include "output/projectorprofile.h"
#include "output/scansequencer.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// What the engine's two sides share: the flags the caller's thread reads or
// drops at once, and the last status.
struct LaserOutputShared
{
    std::atomic<bool> armed{false};
    // Counts disarms and faults, so that an arm() overtaken by a later
    // disarm() (which jumps the queue) or fault is dropped.
    std::atomic<quint64> disarms{0};
    std::atomic<int> scanningFrame{-1};
    mutable QMutex mutex;
    LaserStatus status;

    // The dead man's switch: the caller's thread stamps answeredAtMs from
    // its event loop; while armed, an answer older than unresponsiveMs
    // darkens the output.
    std::atomic<qint64> answeredAtMs{steadyMs()};
    std::atomic<int> unresponsiveMs{LaserOutput::UnresponsiveMs};

    // Milliseconds on the monotonic clock both threads read.
    static qint64 steadyMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// The streaming side of LaserOutput, living on the engine's thread: the
// sequencer and profile stage, and one DAC link at a time, whatever its
// protocol. It sleeps on a timer until the link wants to send again, or
// until the DAC answers; it never waits in a loop.
class LaserOutputWorker : public QObject
{
    Q_OBJECT

public:
    // Posted at high priority so that they overtake everything queued.
    static const QEvent::Type StopEvent;
    static const QEvent::Type ShutdownEvent;

    explicit LaserOutputWorker(std::shared_ptr<LaserOutputShared> shared);
    ~LaserOutputWorker() override;

    // The longest sleep while a DAC plays: however long the link would
    // sleep, the engine wakes well inside the time its buffer lasts.
    static constexpr int LongestStreamingSleepMs = 5;
    // How long the engine sleeps while a DAC plays, in milliseconds: what
    // the link asks (linkSleepUs), at most a quarter of the time a buffer of
    // bufferCapacity points lasts at rate (when both are known) and
    // LongestStreamingSleepMs, at least 1.
    static int streamingSleepMs(qint64 linkSleepUs, int bufferCapacity, int rate);

    // Raises the calling thread (the engine's) above the others as far as
    // the system allows: real-time scheduling, else a lower nice value, else
    // it stays as it is and says so once on standard error.
    enum class Priority { Normal, Raised, RealTime };
    static Priority raiseThisThread();
    // Raises the engine's thread (called on it) and emits note() when it
    // stays at normal priority.
    void raisePriority();

    // Called on the engine's thread, queued from LaserOutput.
    void setFrames(const QList<Frame> &frames);
    void setPlan(const ScanPlan &plan);
    void hold(int frame);
    void setProfile(const ProjectorProfile &profile);
    // armedWith: the disarms seen when the user armed with the connection
    // (see arm()), empty for a dark start.
    void connectTo(const DacInfo &device, std::optional<quint64> armedWith);
    void disconnectFromDevice();
    void arm(quint64 disarmsSeen);

signals:
    void statusChanged(const LaserStatus &status);
    void faulted(const QString &why);
    void finished();
    void note(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }
    int effectiveRate() const;
    // A new plan keeps the sequencer it replaces, for the points of it the
    // DAC still holds; new frames drop it.
    enum class Retire { Keep, Drop };
    void rebuildSequencer(Retire retire);
    int frameScanned(int fullness);
    int fillPoints(DacPoint *out, int count);

    void openConnection(bool clearEmergencyStop);
    // Sends the stop command if anything of ours may be playing, then closes.
    void closeConnection();
    bool streaming() const { return m_dac && m_dac->state() == DacLink::State::Streaming; }
    int scanRemaining();
    void tick();
    void stopAtOnce();
    void shutdown();
    // The link has already ended the light as far as it could.
    void fail(const QString &why);
    // While armed: whether the caller's event loop has not answered for
    // longer than it may.
    bool callerUnresponsive() const;
    // Ends the light itself (the stop on the wire, the connection closed),
    // then faults with the reason.
    void darken(const QString &why);
    void publish(bool now);

    std::shared_ptr<LaserOutputShared> m_shared;
    QElapsedTimer m_clock;
    // A child, so that it moves to the engine's thread with the worker.
    QTimer m_timer;

    QList<Frame> m_frames;
    ScanPlan m_plan;
    ProjectorProfile m_profile;
    std::unique_ptr<ScanSequencer> m_sequencer;
    // Sequencers replaced while the DAC still holds points of theirs, oldest
    // first, each with how many points the stream had taken at its end.
    struct Retired
    {
        std::unique_ptr<ScanSequencer> sequencer;
        qint64 end = 0;
    };
    std::deque<Retired> m_retired;
    qint64 m_pointsSent = 0;
    std::unique_ptr<ProfileStage> m_stage;
    // A new sequencer starts where the stream is not: the dark move there
    // goes out first.
    bool m_bridge = false;
    std::vector<DacPoint> m_pending;
    size_t m_pendingAt = 0;
    DacPoint m_lastPoint;
    bool m_anySent = false;

    bool m_hasDevice = false;
    DacInfo m_device;
    LaserStatus::Link m_link = LaserStatus::Link::Disconnected;
    QString m_fault;
    std::unique_ptr<DacLink> m_dac;
    bool m_finishedSent = false;

    LaserStatus m_published;
    qint64 m_publishedAtUs = -1;
};
