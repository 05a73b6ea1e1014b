// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"
#include "output/dacinfo.h"
#include "output/projectorprofile.h"
#include "output/scansequencer.h"

#include <QList>
#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <memory>

// What the output engine is doing, for the status bar and the devices list.
struct LaserStatus
{
    enum class Link { Disconnected, Connecting, Connected, Faulted };
    Link link = Link::Disconnected;
    DacInfo device;
    bool armed = false;
    bool staticBeamBlanked = false;
    int scanRate = 0;       // points per second the DAC plays at
    int bufferFill = 0;     // points the DAC holds now, as far as the engine can tell
    int bufferCapacity = 0; // points
    QString fault;          // why the light ended, translated; empty when no fault
};
Q_DECLARE_METATYPE(LaserStatus)

class LaserOutputWorker;
struct LaserOutputShared;

// The output's notes that are no fault (info): that its thread runs at
// normal priority where the system allows no higher.
Q_DECLARE_LOGGING_CATEGORY(laserOutputLog)

// The output engine: streams the show to one DAC on a thread of its own, so
// that painting never starves the projector and the projector never slows
// the window. The object lives in the caller's thread; every setter takes a
// value and hands it to the streaming thread.
//
// Safety: the output is dark until armed. Every new connection and every
// new show starts disarmed, and a DAC's emergency stop is cleared only by
// arm(). Any fault (the DAC vanishes, resets the connection, is silent for a
// second, runs dry, reports an emergency stop or sends what the protocol
// does not allow) disarms, ends the light and is reported by faulted().
// disarm() and the destructor put the stop command on the wire at once:
// they reach the streaming thread ahead of everything else it has queued.
// A dead man's switch: the caller's event loop answers the streaming thread
// every tenth of a second; while armed, when it has not for half a second
// (the window hangs), the streaming thread ends the light itself and faults
// with that reason.
class LaserOutput : public QObject
{
    Q_OBJECT

public:
    explicit LaserOutput(QObject *parent = nullptr);
    // Ends the light (the stop command on the wire), closes the connection
    // and joins the streaming thread.
    ~LaserOutput() override;

    // The show as a value: frames share their points, which nobody changes
    // while the stream holds them. Always disarms.
    void setFrames(const QList<Frame> &frames);
    // Timing, scan rate, range, first frame and passes. The rate is bounded
    // by the profile's and the DAC's maximum.
    void setPlan(const ScanPlan &plan);
    // Hold timing: the frame scanned from the next scan on.
    void hold(int frame);
    void setProfile(const ProjectorProfile &profile);

    // Connects to device (dropping any earlier connection): disarmed, or
    // armed from its first point when the user's act of arming comes with
    // the connection (the command line's --arm), as arm() right after would
    // be but without the dark points a fast DAC could take before it.
    void connectTo(const DacInfo &device, bool armed = false);
    void disconnectFromDevice();

    // The user's explicit act: light from the next points on. Also the only
    // way a DAC's emergency stop is cleared; after a fault it connects
    // again. Does nothing without a device.
    void arm();
    // The stop command on the wire at once, then dark points.
    void disarm();
    bool isArmed() const;

    // The frame the projector scans now (points sent less those still in the
    // DAC's buffer), -1 when none.
    int scanningFrame() const;
    LaserStatus status() const;

    // How long the caller's event loop may go unanswered while armed before
    // the output is darkened: UnresponsiveMs unless set (for tests).
    static constexpr int UnresponsiveMs = 500;
    void setUnresponsiveTimeout(int ms);

signals:
    // From the streaming thread: on every change of link, armed state or
    // fault, and about ten times a second while streaming.
    void statusChanged(const LaserStatus &status);
    // The light ended (disarmed) because of this; translated.
    void faulted(const QString &why);
    // The plan played to its end (passes > 0) and the stop command was sent.
    void finished();
    // A note on how the output runs, translated: that its thread stays at
    // normal priority (said once on standard error too). Comes through the
    // event loop, so a connection made right after construction gets it.
    void note(const QString &text);

private:
    // The stop path: the armed flag drops here and now, and the streaming
    // thread is woken ahead of its queue.
    void disarmAtOnce();
    // The caller's event loop is alive: stamped for the streaming thread.
    void answer();

    std::shared_ptr<LaserOutputShared> m_shared;
    QThread m_thread;
    LaserOutputWorker *m_worker = nullptr;
    QTimer m_heartbeat;
};
