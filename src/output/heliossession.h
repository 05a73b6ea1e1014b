// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacpoint.h"
#include "output/heliostransport.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One stream to a Helios DAC over an opened device. It reads no clock: the
// caller says what time it is at each step and calls again when the session
// asks, so a test drives every step by hand through a stand-in device.
//
// The DAC plays one frame while it holds the next, and says through its
// status when it can take another: the status is asked before every frame,
// so the DAC is the clock. The show's points are cut into frames of about
// frameMs each (shorter ones make the DAC stutter), each sent to be scanned
// once, so that the light ends when the stream does instead of the DAC
// repeating its last frame. Every call returns within the timeouts of the
// transfers it makes; a device that disappears is a fault, never a hang.
class HeliosSession
{
public:
    // Writes up to `count` next points into `out`; returns how many, fewer
    // only at the end of the show. A source fed from elsewhere may also say
    // that the points are not there yet (-1, nothing written): the frame
    // then waits for them.
    using PointSource = std::function<int(DacPoint *out, int count)>;

    struct Settings
    {
        quint32 rate = 30000; // points per second
        int frameMs = 20;
        // A stop waits for the frame whose transfer is under way, so at the
        // fastest rates frames are cut to at most this many points (0: not
        // cut) as long as that keeps them MinFrameMs long: the transfer, and
        // with it the stop, stays within a few milliseconds.
        int quickStopPoints = 0;
        // A DAC that gives no status for this long is gone.
        qint64 silenceTimeoutUs = 1000000;
        // The shutter is open only while armed.
        bool armed = false;
    };

    enum class State {
        Streaming,
        Draining, // the show has ended; the last frame plays out
        Faulted,
        Ended,
    };

    // A rate the DAC cannot play is refused: the session starts faulted.
    HeliosSession(HeliosDevice &device, const Settings &settings, PointSource source);

    // Does what is due at nowUs (the shutter, a status request, a frame);
    // returns the time at which it wants to be called again.
    qint64 step(qint64 nowUs);

    // Opens or closes the shutter at once.
    void setArmed(bool armed);
    // Stops the DAC and closes the shutter at once; the stream then goes on
    // from its source with the next frame (nothing taken from it before the
    // stop is sent after it).
    void stopNow(qint64 nowUs);
    // Stops the DAC and closes the shutter as the last thing sent, whatever
    // the state (a fault keeps its reason).
    void end();
    // The rate of the next frames; one the DAC cannot play is a fault there.
    void setRate(quint32 rate);

    quint32 rate() const { return m_rate; }
    // The points in a frame at the current rate.
    int framePoints() const;
    static int framePoints(const Settings &settings);
    // Shorter frames make the DAC stutter.
    static constexpr int MinFrameMs = 10;
    State state() const { return m_state; }
    QString fault() const { return m_fault; }
    // Points the source gave and the DAC took.
    qint64 pointsSent() const { return m_sent; }
    // Points sent that the DAC has not played yet, as far as the session can tell.
    int estimatedPending(qint64 nowUs) const;

private:
    // Returns whether the shutter is as wanted.
    bool syncShutter();
    // The status, or nothing when no status answer came.
    std::optional<bool> askStatus();
    // Returns whether the points for a frame were there.
    bool sendFrame(qint64 nowUs);
    void failWith(const QString &why);
    void failDisconnected();

    HeliosDevice &m_device;
    Settings m_settings;
    PointSource m_source;
    quint32 m_rate;
    State m_state = State::Streaming;
    QString m_fault;

    bool m_armed = false;
    std::optional<bool> m_shutterOpen; // as last told to the DAC

    qint64 m_nextPollUs = 0;
    // The DAC said it was ready, and the points for its frame were not
    // there yet.
    bool m_readyUnused = false;
    qint64 m_lastAnswerUs = -1; // -1: before the first step
    qint64 m_playEndUs = 0;     // when the last frame sent will have played
    qint64 m_sent = 0;
    bool m_sourceDone = false;
    // A point held back for the next frame, so that no frame has a size the
    // DAC's firmware mishandles.
    std::optional<DacPoint> m_carry;
    std::vector<DacPoint> m_points;
};
