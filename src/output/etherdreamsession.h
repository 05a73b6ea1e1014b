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
// at its rate since that report), never ahead of it, with a margin below its
// capacity, and never more unanswered than the buffer holds. One data
// command is unanswered at a time, so that points the DAC refuses for want
// of room are sent again in order; the DAC's TCP stack holds back a reply
// that follows an unacknowledged one, so the commands go in an order where
// each reply follows one already acknowledged, and the drain is reckoned
// from the moment the begin command went out.
//
// Nothing the DAC says is trusted beyond what it advertised: a rate it was
// not given, a rate above its maximum, a fullness above its capacity, or a
// buffer that stays full for a second, is a fault.
class EtherDreamSession
{
public:
    // Writes up to `count` next points into `out`; returns how many.
    using PointSource = std::function<int(DacPoint *out, int count)>;

    struct Settings
    {
        int bufferCapacity = 1799; // points, as the DAC advertises it (bounded by MaxBufferCapacity)
        quint32 maxRate = 0;       // points per second, as the DAC advertises it; 0: MaxRate
        quint32 rate = 30000;      // points per second
        // Points sent before playback begins, and the least batch worth a
        // data command.
        int startFill = 0;    // 0: half the buffer
        int minimumBatch = 0; // 0: an eighth of the buffer
        // Room left free below the capacity for what the estimate cannot
        // know (a DAC a little slower than it says). -1: a sixteenth.
        int margin = -1;
        // A command unanswered for this long means the DAC is gone.
        qint64 replyTimeoutUs = 1000000;
        // A DAC that refuses points for want of room for this long is at fault.
        qint64 refusalTimeoutUs = 1000000;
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

    // The most points per second any Ether Dream plays.
    static constexpr quint32 MaxRate = 100000;
    // A bound on the buffer whatever a broadcast claims; the DAC's replies
    // bound it further (a refusal says where it is full).
    static constexpr int MaxBufferCapacity = 32768;

    EtherDreamSession(const Settings &settings, PointSource source);

    // The bytes the DAC sent: whole replies are taken, a part kept for later.
    void received(const QByteArray &bytes, qint64 nowUs);
    // What to send at this moment (empty when nothing is due). Without
    // mayQueueData no new points go out (the caller's write queue is full);
    // commands without points and the checks for silence still do.
    QByteArray poll(qint64 nowUs, bool mayQueueData = true);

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
    // The points the DAC holds at most, as far as its replies tell.
    int bufferCapacity() const { return m_capacity; }
    int minimumBatch() const;

    State state() const { return m_state; }
    // Playing, or the begin command sent and its reply not yet in: the DAC
    // plays from the moment the command reaches it.
    bool playbackBegun() const { return begun(); }
    // Why the session is at fault, for the user ("The DAC reports an emergency stop.").
    QString fault() const { return m_fault; }
    bool emergencyStopped() const { return m_emergencyStopped; }
    const std::optional<EtherDream::Status> &lastStatus() const { return m_status; }
    // Points the DAC holds now, as far as the session can tell.
    int estimatedFullness(qint64 nowUs) const;
    // Points the source has given and the DAC accepted.
    qint64 pointsSent() const { return m_sent; }
    // Points sent and not answered yet.
    int pointsInFlight() const { return m_inFlightPoints; }
    // Points the DAC refused, waiting to be sent again.
    int pointsToResend() const { return int(m_retry.size()); }

private:
    QByteArray command(const QByteArray &bytes, qint64 nowUs);
    void takeReply(const EtherDream::Response &response, qint64 nowUs);
    void failWith(const QString &why);
    void failWithBadReply();
    void failWithUnderflow();
    QByteArray dataCommand(int room, qint64 nowUs, bool changeRate);
    bool begun() const;
    int margin() const;
    int startFill() const;
    void checkStatus(const EtherDream::Status &status);

    // Points of one data command, and whether its first point applies a
    // queued rate change.
    struct QueuedPoint
    {
        DacPoint point;
        bool changesRate = false;
    };
    struct Batch
    {
        std::vector<QueuedPoint> points;
        bool resendIfRefused = true; // false once a stop was sent after it
    };

    Settings m_settings;
    PointSource m_source;
    State m_state = State::Greeting;
    QString m_fault;
    bool m_emergencyStopped = false;

    QByteArray m_pending;          // bytes of a reply not yet whole
    std::deque<char> m_awaiting;   // commands sent and not yet answered, oldest first
    std::deque<Batch> m_inFlight;  // the points of each data command not yet answered
    int m_inFlightPoints = 0;
    std::deque<QueuedPoint> m_retry; // refused points, sent again before any new one
    bool m_refused = false;          // a refusal waits for the replies still outstanding
    qint64 m_refusedSinceUs = -1;    // the first refusal of a row
    int m_capacity = 0;              // the advertised capacity, bounded by the DAC's refusals
    qint64 m_beginSentAtUs = 0;
    int m_filled = 0; // points the DAC took before playback began
    std::vector<quint32> m_rates; // the rates this stream was given: the only ones the DAC may report
    qint64 m_awaitingSinceUs = -1; // when the DAC last answered, or the session began
    bool m_beginSent = false;
    bool m_sourceDone = false;
    bool m_rateChangeDue = false; // a new rate waits for the next point sent

    std::optional<EtherDream::Status> m_status;
    qint64 m_statusAtUs = 0;
    qint64 m_sent = 0;
    std::vector<QueuedPoint> m_batch;
    std::vector<DacPoint> m_points;
};
