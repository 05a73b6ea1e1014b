// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QList>
#include <QThread>

#include <optional>
#include <vector>

// An Ether Dream for the tests, written from the protocol and sharing no
// code with the program: it listens on 127.0.0.1 on a port the system
// chooses, greets each connection, plays the points it is sent at the rate
// it is told (so a stream that stops coming runs dry), answers every command
// with its status, and records what it received and when. On command it
// refuses, stops answering, resets the connection, reports an emergency stop
// or an underflow, or answers garbage.
//
// It runs on a thread of its own, so that it keeps playing while a test
// waits for a program it started; every member may be called from the
// test's thread.
class EtherDreamStandIn
{
public:
    struct Options
    {
        int bufferCapacity = 1799;
        quint32 maxRate = 100000;
        QByteArray mac = QByteArray("\x02\x00\x5e\x1a\x2b\x3c", 6);
        quint16 hardwareRevision = 2;
        quint16 softwareRevision = 3;
        // Like the DAC's own TCP stack: Nagle's algorithm on, each reply
        // written by itself, so that a reply following another one leaves
        // only once the first was acknowledged (about 40 ms later when the
        // client waits for it before sending more).
        bool firmwareDelays = false;
        // Plays this many percent slower than the rate it reports.
        int slowerPercent = 0;
        // Misbehaviour: while playing, reports this rate (0: the true one).
        quint32 reportedRate = 0;
        // Misbehaviour: reports this fullness (-1: the true one).
        int reportedFullness = -1;
        // Misbehaviour: acknowledges data commands without keeping their
        // points.
        bool discardData = false;
        // A DAC takes what arrives at once, whatever it plays; the stand-in
        // reads only when its thread runs. With this set, time the stand-in's
        // thread did not get (on a busy machine) is not played either, so
        // that it does not run dry on data waiting unread in its socket.
        bool pausesWhenStarved = false;
    };

    // One 18-byte point as it arrived.
    struct Point
    {
        quint16 control = 0;
        qint16 x = 0;
        qint16 y = 0;
        quint16 red = 0;
        quint16 green = 0;
        quint16 blue = 0;
        quint16 intensity = 0;
        quint16 user1 = 0;
        quint16 user2 = 0;
        bool isLit() const { return red || green || blue || intensity; }

        // A point as it should arrive: 8-bit colour channels at full scale
        // (c × 257), the largest of them as the intensity.
        static Point expected(int x, int y, int red = 0, int green = 0, int blue = 0);
        // "control x,y red/green/blue/intensity user1/user2"
        QByteArray text() const;
    };
    // The points as text, so that a comparison shows where they differ.
    static QList<QByteArray> describe(const std::vector<Point> &points);
    static bool anyLit(const std::vector<Point> &points, size_t from = 0);

    // One command as it arrived.
    struct Command
    {
        char byte = 0;
        qint64 atNs = 0;       // on nowNs()'s clock
        int connection = 0;    // 1 for the first connection
        quint32 rate = 0;      // begin and rate change
        int count = 0;         // data: points
        qint64 firstPoint = 0; // data: the index of its first point in points()
        char reply = 0;        // 'a', 'F', 'I', '!', or 0 when none was sent
    };

    EtherDreamStandIn();
    explicit EtherDreamStandIn(const Options &options);
    ~EtherDreamStandIn();
    EtherDreamStandIn(const EtherDreamStandIn &) = delete;
    EtherDreamStandIn &operator=(const EtherDreamStandIn &) = delete;

    quint16 port() const;
    // "etherdream://127.0.0.1:PORT"
    QString url() const;

    // The clock of the recorded times: monotonic nanoseconds, the same in
    // every process of the machine.
    static qint64 nowNs();

    QList<Command> commands() const;
    // The command bytes in order, data commands as 'd' ("p d b d d s").
    QByteArray commandLetters() const;
    // Every point a data command brought and the DAC took, in order.
    std::vector<Point> points() const;
    qint64 pointsPlayed() const;
    // The last lit point played, looking back at most lookBack points from
    // the one playing now; empty when none of them is lit.
    std::optional<Point> lastLitPlayed(int lookBack) const;
    int bufferFullness() const;
    int underflows() const;
    int connections() const;
    bool isPlaying() const;
    // The rate it plays at now (a queued rate counts from its point on); 0
    // when not playing.
    quint32 playingRate() const;
    bool isClientConnected() const;
    // Time not played because the stand-in's thread did not run (with
    // Options::pausesWhenStarved).
    qint64 starvedNs() const;

    // The next command of this kind is refused ('I') and does nothing.
    void refuseNext(char command);
    // Answers nothing more on this connection.
    void stall();
    // Drops the connection at once (a reset, not an orderly close).
    void resetConnection();
    // Latches an emergency stop: playback ends, every command but the ping
    // and the clear is answered '!'. While the input is held, a clear is
    // refused too.
    void pressEmergencyStop(bool holdInput = false);
    void releaseEmergencyStopInput();
    // Replaces the next reply by bytes the protocol does not allow.
    void answerGarbageNext();
    // Runs dry now, as if the points had come too late: the underflow flag,
    // an empty buffer, playback idle.
    void runDry();
    // Sends its broadcast, by unicast, to 127.0.0.1:port.
    void announceTo(quint16 port) const;
    // The 36-byte broadcast it sends.
    QByteArray broadcastPacket() const;

private:
    class Server;
    QThread m_thread;
    Server *m_server = nullptr;
};
