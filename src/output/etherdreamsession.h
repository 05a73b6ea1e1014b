// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacpoint.h"
#include "output/etherdreamprotocol.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

// One connection to an Ether Dream, as bytes in and bytes out: what to send
// after each reply and at each moment, and when the DAC is at fault. It holds
// no socket and reads no clock, so that every step can be driven by hand; the
// caller feeds it the bytes that arrive and the time, and sends what it says.
//
// The DAC is the clock: points are sent only while its buffer has room (its
// last reported fullness, plus what was sent since, less what it has played
// at its rate since that report), never ahead of it.
class EtherDreamSession
{
public:
    // Writes up to `count` next points into `out`; returns how many.
    using PointSource = std::function<int(DacPoint *out, int count)>;

    struct Settings
    {
        int bufferCapacity = 1799; // points, as the DAC advertises it
        quint32 rate = 30000;      // points per second
        // Points sent before playback begins, and the least batch worth a
        // data command.
        int startFill = 0;    // 0: half the buffer
        int minimumBatch = 0; // 0: an eighth of the buffer
        // A command unanswered for this long means the DAC is gone.
        qint64 replyTimeoutUs = 1000000;
        // A DAC found in its emergency-stop state is cleared: set only on
        // the user's explicit act of arming, never by the session itself.
        bool clearEmergencyStop = false;
    };

    enum class State {
        Greeting,  // waiting for the status the DAC sends on connection
        Idle,      // ready to prepare a stream
        Stopping,  // a stop is waiting for its answer
        Clearing,  // an emergency stop is being cleared
        Preparing, // the prepare command is waiting for its answer
        Filling,   // points go into the buffer; playback begins once it holds enough
        Playing,
        Faulted,
        Ended,
    };

    EtherDreamSession(const Settings &settings, PointSource source);

    // The bytes the DAC sent: whole replies are taken, a part kept for later.
    void received(const QByteArray &bytes, qint64 nowUs);
    // What to send at this moment (empty when nothing is due).
    QByteArray poll(qint64 nowUs);

    // The stop command, at once: playback halts and the light with it. The
    // session then prepares again and streams on from its source.
    QByteArray stopNow(qint64 nowUs);
    // The stop command as the last thing sent; nothing more follows.
    QByteArray end();
    // The rate of the stream. Before playback begins it is the rate it
    // begins with; once begun, a queued rate change that the DAC makes at
    // the next point sent, so that the points go on without a gap.
    void setRate(quint32 rate);
    quint32 rate() const { return m_settings.rate; }
    // The rate the DAC plays at now, as it last said: after a rate change
    // the old one, until the point that changes it is played.
    quint32 playingRate() const;
    int bufferCapacity() const { return m_settings.bufferCapacity; }
    int minimumBatch() const { return m_settings.minimumBatch; }

    State state() const { return m_state; }
    // Why the session is at fault, for the user ("The DAC reports an emergency stop.").
    QString fault() const { return m_fault; }
    bool emergencyStopped() const { return m_emergencyStopped; }
    const std::optional<EtherDream::Status> &lastStatus() const { return m_status; }
    // Points the DAC holds now, as far as the session can tell.
    int estimatedFullness(qint64 nowUs) const;
    // Points the source has given and the DAC accepted.
    qint64 pointsSent() const { return m_sent; }

private:
    QByteArray command(const QByteArray &bytes, qint64 nowUs);
    void takeReply(const EtherDream::Response &response, qint64 nowUs);
    void failWith(const QString &why);
    void failWithBadReply();
    void failWithUnderflow();
    QByteArray dataCommand(int room, qint64 nowUs, bool changeRate);

    Settings m_settings;
    PointSource m_source;
    State m_state = State::Greeting;
    QString m_fault;
    bool m_emergencyStopped = false;

    QByteArray m_pending;          // bytes of a reply not yet whole
    std::deque<char> m_awaiting;   // commands sent and not yet answered, oldest first
    std::deque<int> m_inFlight;    // points of each data command not yet answered
    qint64 m_awaitingSinceUs = -1; // when the DAC last answered, or the session began
    bool m_beginSent = false;
    bool m_sourceDone = false;
    bool m_rateChangeDue = false; // a new rate waits for the next point sent

    std::optional<EtherDream::Status> m_status;
    qint64 m_statusAtUs = 0;
    qint64 m_sent = 0;
    std::vector<DacPoint> m_points;
};
