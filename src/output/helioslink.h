// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/daclink.h"
#include "output/heliossession.h"
#include "output/heliostransport.h"

#include <functional>
#include <memory>
#include <thread>

// A Helios DAC over USB: the session on a device of the transport. The DAC's
// status is the clock.
//
// USB transfers are synchronous and a frame's may take long (up to its
// timeout, near 300 ms for the largest frame, when the DAC does not take
// it), so they all run on a thread of the link's own: opening the device and
// asking its name, the status requests, the frames, the stop and the
// shutter. The engine's calls never wait for the USB. The engine hands the
// thread the show's points through a small queue (a few frames' worth);
// a stop empties that queue and goes out before anything else the thread
// sends: right away, or right after the one transfer under way (a frame the
// DAC is being given when the key is pressed arrives before the stop that
// ends it). No point taken from the source before a stop is sent after it.
class HeliosLink : public DacLink
{
    Q_OBJECT

public:
    // clockUs: the time in microseconds the link's thread paces the DAC by
    // (a steady clock when not given; tests give their own).
    explicit HeliosLink(std::shared_ptr<HeliosTransport> transport, std::function<qint64()> clockUs = {});
    // Ends the light, then waits for the link's thread: at most for the
    // transfer under way and the stop after it.
    ~HeliosLink() override;

    // device.host: the DAC's name or USB place, as listed; empty for the
    // first Helios plugged in. It is looked for on the link's thread.
    void open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs) override;
    qint64 poll(qint64 nowUs) override;
    // The stop and the shutter closed go out first, ahead of every frame
    // queued; this returns without waiting for them (see above).
    void stopNow(qint64 nowUs) override;
    void setRate(quint32 rate, qint64 nowUs) override;
    void setClearEmergencyStop(bool) override { }
    void setArmed(bool armed) override;
    void end() override;
    void shutdown() override;

    State state() const override { return m_state; }
    QString fault() const override { return m_fault; }
    bool emergencyStopped() const override { return false; }
    quint32 rate() const override { return m_settings.rate; }
    // The points queued for the thread, the frame it may be sending and
    // what the DAC holds.
    int estimatedFullness(qint64 nowUs) const override;
    // The frame it plays and the one it holds, and the queue's frames.
    int bufferCapacity() const override;

    struct Shared;

private:
    // Points of the show queued for the thread: about this many frames.
    static constexpr int QueuedFrames = 2;

    int framePoints() const;
    void refill();
    void takeThreadState();

    std::shared_ptr<HeliosTransport> m_transport;
    std::function<qint64()> m_clockUs;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    DacInfo m_info;
    Settings m_settings;
    Source m_source;
    State m_state = State::Connecting;
    QString m_fault;
    bool m_sourceDone = false;
    std::vector<DacPoint> m_fill;
};
