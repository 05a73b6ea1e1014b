// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/daclink.h"
#include "output/idnprotocol.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <vector>

// One stream to an IDN unit, as datagrams in and datagrams out: it greets
// the unit (scan request, then service map), then sends one frame per scan
// of the show in discrete-graphics mode, and closes the channel when the
// show ends or the light must stop. It holds no socket and reads no clock,
// so that every step can be driven by hand.
//
// IDN tells nothing of a unit's buffer, so the clock paces the frames: a
// frame of n samples lasts (n - 1) / rate (its first sample is where the
// beam starts from), and the next frame is sent when the one before it
// starts to be scanned, so that at most about one frame waits at the unit.
// Each frame is flagged to be scanned once: a frame late to arrive leaves
// the projector dark rather than repeating a scan out of turn.
class IdnSession
{
public:
    struct Settings
    {
        quint32 rate = 30000;
        int serviceId = 0; // 0: the unit's default laser projector
        QString address;   // the unit's URL, for the messages
        quint8 clientGroup = 0;
        int maxDatagram = Idn::MaxDatagram;
        qint64 configIntervalUs = 200000;
        qint64 keepAliveUs = 500000;
        // A request unanswered this long means the unit is gone.
        qint64 replyTimeoutUs = 1000000;
        // How often a greeting unanswered is asked again.
        qint64 retryUs = 250000;
    };

    enum class State {
        Scanning, // the scan request waits for the unit's status
        Mapping,  // the service map request waits for the unit's services
        Streaming,
        Ended,
        Faulted,
    };

    IdnSession(const Settings &settings, const DacLink::Source &source);

    // One datagram from the unit.
    void received(const QByteArray &datagram, qint64 nowUs);
    // The datagrams due at this moment, in order.
    QList<QByteArray> poll(qint64 nowUs);
    // When poll() next has something to do, at the latest.
    qint64 nextPollUs(qint64 nowUs) const;

    // Closes the channel at once (the unit blanks); the stream opens again
    // with the next frame.
    QList<QByteArray> stopNow(qint64 nowUs);
    // Closes the channel as the last thing sent (also after a fault, while
    // the unit may still listen).
    QList<QByteArray> end(qint64 nowUs);
    void setRate(quint32 rate) { m_settings.rate = std::max<quint32>(rate, 1); }
    quint32 rate() const { return m_settings.rate; }

    State state() const { return m_state; }
    QString fault() const { return m_fault; }
    // The unit's status from its scan response.
    quint8 unitStatus() const { return m_unitStatus; }
    int serviceId() const { return m_serviceId; }
    // Samples sent and not yet scanned, by the clock.
    int estimatedFullness(qint64 nowUs) const;
    // The most that waits: the frame being scanned and the one after it.
    int bufferCapacity() const { return m_capacity; }

    // The datagrams of one frame message: the frame chunk whole, or split
    // into a first fragment and continuations, none longer than
    // maxDatagram. Sequence numbers count on from *sequence.
    static QList<QByteArray> frameMessage(const DacPoint *points, int count, quint32 rate, bool withConfig,
                                          quint8 serviceId, quint32 timestamp, quint16 *sequence,
                                          int maxDatagram = Idn::MaxDatagram, quint8 clientGroup = 0,
                                          bool askAcknowledgement = false);
    // An empty channel message: keeps the channel open.
    static QByteArray keepAlive(quint32 timestamp, quint16 sequence, quint8 clientGroup = 0);
    // A channel message closing the channel, then the close command.
    static QList<QByteArray> closeMessages(quint32 timestamp, quint16 *sequence, quint8 clientGroup = 0);

private:
    QByteArray request(quint8 command, qint64 nowUs);
    void failWith(const QString &why);
    void failWithBadReply();
    void takeAcknowledgement(const Idn::Acknowledgement &ack);
    QList<QByteArray> sendFrame(qint64 nowUs);
    void forgetScanned(qint64 nowUs);

    Settings m_settings;
    DacLink::Source m_source;
    State m_state = State::Scanning;
    QString m_fault;
    quint16 m_sequence = 0;
    quint8 m_unitStatus = 0;
    int m_serviceId = 0;

    qint64 m_requestSentUs = -1; // the last greeting request
    qint64 m_greetingSinceUs = -1;
    std::deque<qint64> m_unacknowledged; // when each acknowledgement was asked, oldest first
    qint64 m_lastSentUs = -1;
    qint64 m_configSentUs = -1; // -1: the next frame carries the configuration
    bool m_sourceDone = false;
    bool m_channelOpen = false; // a frame went out since the last close

    struct Queued
    {
        qint64 startUs;
        qint64 endUs;
        int samples;
    };
    std::deque<Queued> m_queue; // frames sent and not yet scanned through
    int m_capacity = 0;
    std::vector<DacPoint> m_points;
};
