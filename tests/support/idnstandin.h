// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QThread>

#include <vector>

// An IDN unit for the tests, written from the protocol and sharing no code
// with the program: it answers scan and service map requests, takes the
// channel messages of a frame stream, joins fragments into whole frames,
// acknowledges what asks for it, and records every datagram with the time
// it arrived. On command it reports a status (occupied, excluded, ...),
// refuses acknowledged messages with a result code, stops answering, or
// answers garbage.
//
// It listens on 127.0.0.1 on a port the system chooses, or where the test
// says (a discovery test binds the IDN port inside a network namespace of
// its own). It runs on a thread of its own; every member may be called
// from the test's thread.
class IdnStandIn
{
public:
    struct Service
    {
        quint8 id = 1;
        quint8 type = 0x80;  // laser projector
        quint8 flags = 0x01; // the default service
        QByteArray name = "Laser 1";
    };

    struct Options
    {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 0;                                                  // 0: the system chooses
        QByteArray unitId = QByteArray("\x07\x02\x00\x5e\x4a\x5b\x6c", 7); // category, then the ID
        QByteArray hostName = "StandIn";
        quint8 status = 0x01; // real-time streaming offered
        QList<Service> services = {Service()};
    };

    struct Sample
    {
        qint16 x = 0;
        qint16 y = 0;
        quint8 red = 0;
        quint8 green = 0;
        quint8 blue = 0;
        bool isLit() const { return red || green || blue; }
    };

    // A frame as the unit put it together from one message or its fragments.
    struct Frame
    {
        std::vector<Sample> samples;
        quint32 durationUs = 0;
        quint8 flags = 0;
        bool hadConfig = false;
        int fragments = 1;
        qint64 atNs = 0; // when its last piece arrived, on nowNs()'s clock
    };

    // One datagram as it arrived.
    struct Datagram
    {
        QByteArray bytes;
        qint64 atNs = 0;
    };

    IdnStandIn();
    explicit IdnStandIn(const Options &options);
    ~IdnStandIn();
    IdnStandIn(const IdnStandIn &) = delete;
    IdnStandIn &operator=(const IdnStandIn &) = delete;

    quint16 port() const;
    // "idn://127.0.0.1:PORT"
    QString url() const;
    static qint64 nowNs();

    QList<Datagram> datagrams() const;
    QList<Frame> frames() const;
    // Every frame's samples in order.
    std::vector<Sample> samples() const;
    static bool anyLit(const std::vector<Sample> &samples, size_t from = 0);
    // The configuration last received: flags, service, mode, descriptor tags.
    QList<quint16> descriptors() const;
    int serviceMode() const;
    int serviceId() const;
    // Channel messages that closed the channel, close commands (0x44),
    // keep-alives (empty channel messages), configurations received.
    int channelCloses() const;
    int closeCommands() const;
    int keepAlives() const;
    int configurations() const;
    // Frames begun and never finished, continuations without a beginning,
    // and gaps in the sequence numbers.
    int lostFrames() const;
    int sequenceGaps() const;
    int largestDatagram() const;
    // Whether the channel is open now (a routing configuration since the last close).
    bool isOpen() const;

    void setStatus(quint8 status);
    // Every acknowledgement from now on carries this result code.
    void setAcknowledgementResult(quint8 result);
    void stall();
    void answerGarbageNext();
    void clear();

private:
    class Server;
    QThread m_thread;
    Server *m_server = nullptr;
};
