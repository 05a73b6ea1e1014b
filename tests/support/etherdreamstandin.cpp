// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/etherdreamstandin.h"

#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <deque>

#include <sys/socket.h>

namespace {

enum Playback : quint8 { Idle = 0, Prepared = 1, Playing = 2 };
constexpr quint8 LightReady = 0;
constexpr quint8 LightEmergencyStop = 3;
constexpr quint16 FlagShutterOpen = 1, FlagUnderflow = 2, FlagEmergencyStop = 4;
constexpr quint16 RateChangeBit = 0x8000;
// Rate changes the DAC queues at most.
constexpr size_t RateQueueSize = 16;

void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

class EtherDreamStandIn::Server : public QObject
{
public:
    explicit Server(const Options &options) : m_options(options) { }

    // On the stand-in's thread.
    void start()
    {
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        m_tick = new QTimer(this);
        m_tick->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_tick, &QTimer::timeout, this, [this] {
            QMutexLocker lock(&mutex);
            serviced(nowNs());
            play(nowNs());
        });
        m_tick->start(2);
    }
    void stopServing()
    {
        if (m_socket)
            m_socket->abort();
        delete m_server;
        m_server = nullptr;
    }

    QByteArray status() const
    {
        QByteArray out;
        out += char(0); // protocol
        out += char(m_emergencyStop ? LightEmergencyStop : LightReady);
        out += char(m_playback);
        out += char(0); // source: the network stream
        putU16(out, 0);
        quint16 flags = m_flags;
        if (m_playback == Playing)
            flags |= FlagShutterOpen;
        if (m_emergencyStop)
            flags |= FlagEmergencyStop;
        putU16(out, flags);
        putU16(out, 0);
        putU16(out, quint16(m_options.reportedFullness >= 0 ? m_options.reportedFullness : bufferFullness()));
        const quint32 rate = m_options.reportedRate ? m_options.reportedRate : m_rate;
        putU32(out, m_playback == Playing ? rate : 0);
        putU32(out, quint32(m_played));
        return out;
    }

    QByteArray broadcast() const
    {
        QByteArray out = m_options.mac.left(6).leftJustified(6, '\0');
        putU16(out, m_options.hardwareRevision);
        putU16(out, m_options.softwareRevision);
        putU16(out, quint16(m_options.bufferCapacity));
        putU32(out, m_options.maxRate);
        return out + status();
    }

    int bufferFullness() const { return int(qint64(m_points.size()) - m_bufferStart); }

    // The stand-in's thread runs at now: time beyond the slack since it last
    // ran was time it could not read, and is not played.
    void serviced(qint64 now)
    {
        constexpr qint64 SlackNs = 8000000;
        if (m_options.pausesWhenStarved && m_serviceNs > 0 && now - m_serviceNs > SlackNs) {
            const qint64 lost = now - m_serviceNs - SlackNs;
            m_anchorNs += lost;
            m_starvedNs += lost;
        }
        m_serviceNs = now;
    }

    // Plays what is due at time now; a buffer that cannot cover it runs dry.
    // A point flagged to apply a queued rate plays at that rate, and so do
    // the points after it.
    void play(qint64 now)
    {
        if (m_playback != Playing || m_stalled || m_options.discardData)
            return;
        // Asked from another thread while its own is held up: it has played
        // no further than the slack.
        if (m_options.pausesWhenStarved && m_serviceNs > 0)
            now = std::min(now, m_serviceNs + 8000000);
        for (;;) {
            const qint64 rate = std::max<qint64>(qint64(m_rate) * (100 - m_options.slowerPercent) / 100, 1);
            const qint64 due = m_playedAtAnchor + (now - m_anchorNs) * rate / 1000000000 - m_played;
            if (due <= 0)
                return;
            const qint64 change = rateChangeBefore(std::min(m_bufferStart + due, qint64(m_points.size())));
            if (change < 0) {
                if (due > bufferFullness()) {
                    m_played += bufferFullness();
                    runDry();
                    return;
                }
                m_played += due;
                m_bufferStart += due;
                return;
            }
            // Up to the flagged point at the old rate; from the moment it
            // plays, the new one.
            m_played += change - m_bufferStart;
            m_bufferStart = change;
            m_anchorNs += (m_played - m_playedAtAnchor) * 1000000000 / rate;
            m_playedAtAnchor = m_played;
            m_rate = m_queuedRates.front();
            m_queuedRates.pop_front();
            m_rateSearchFrom = change + 1;
        }
    }

    // The first buffered point before end that applies a queued rate, or -1.
    qint64 rateChangeBefore(qint64 end) const
    {
        if (m_queuedRates.empty())
            return -1;
        for (qint64 i = std::max(m_bufferStart, m_rateSearchFrom); i < end; ++i) {
            if (m_points[size_t(i)].control & RateChangeBit)
                return i;
        }
        return -1;
    }

    void runDry()
    {
        ++m_underflows;
        m_flags |= FlagUnderflow;
        m_playback = Idle;
        m_bufferStart = qint64(m_points.size());
    }

    void send(char reply, char command)
    {
        if (!m_socket)
            return;
        if (m_garbageNext) {
            m_garbageNext = false;
            m_socket->write(QByteArray(22, 'x'));
            return;
        }
        QByteArray out;
        out += reply;
        out += command;
        m_socket->write(out + status());
        m_socket->flush();
    }

    void accept()
    {
        QTcpSocket *next = m_server->nextPendingConnection();
        QMutexLocker lock(&mutex);
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
        }
        m_socket = next;
        // Each reply goes out as it is made, not held back until the last
        // one is acknowledged; unless the stand-in plays the DAC's own TCP
        // stack, which holds it back.
        next->setSocketOption(QAbstractSocket::LowDelayOption, m_options.firmwareDelays ? 0 : 1);
        ++m_connections;
        m_stalled = false;
        m_input.clear();
        // A DAC whose host went stops playing.
        m_playback = Idle;
        m_bufferStart = qint64(m_points.size());
        QObject::connect(next, &QTcpSocket::readyRead, this, [this] { readCommands(); });
        QObject::connect(next, &QTcpSocket::disconnected, this, [this, next] {
            QMutexLocker lock(&mutex);
            if (m_socket != next)
                return;
            m_socket = nullptr;
            m_playback = Idle;
            m_bufferStart = qint64(m_points.size());
            next->deleteLater();
        });
        send('a', '?');
    }

    void readCommands()
    {
        QMutexLocker lock(&mutex);
        if (!m_socket)
            return;
        serviced(nowNs());
        m_input += m_socket->readAll();
        qsizetype at = 0;
        while (at < m_input.size() && m_socket && !m_stalled) {
            const char c = m_input.at(at);
            qsizetype size = 1;
            if (c == 'b')
                size = 7;
            else if (c == 'q')
                size = 5;
            else if (c == 'd') {
                if (m_input.size() - at < 3)
                    break;
                size = 3 + qsizetype(qFromLittleEndian<quint16>(m_input.constData() + at + 1)) * 18;
            }
            if (m_input.size() - at < size)
                break;
            handle(m_input.constData() + at);
            at += size;
        }
        m_input.remove(0, at);
    }

    void handle(const char *bytes)
    {
        const qint64 now = nowNs();
        play(now);
        Command command;
        command.byte = bytes[0];
        command.atNs = now;
        command.connection = m_connections;
        const char c = bytes[0];
        char reply = 'a';
        if (c == 'b' || c == 'q')
            command.rate = qFromLittleEndian<quint32>(bytes + (c == 'b' ? 3 : 1));
        if (c == 'd') {
            command.count = qFromLittleEndian<quint16>(bytes + 1);
            command.firstPoint = qint64(m_points.size());
        }
        const bool known = QByteArray("pbqdsc?v").contains(c) || c == '\0' || c == '\xFF';
        if (!known) {
            // The DAC drops a connection on a byte it does not know.
            m_commands.append(command);
            m_socket->abort();
            return;
        }
        if (m_refuse == c) {
            m_refuse = 0;
            reply = 'I';
        } else if (c == 'v') {
            command.reply = 0;
            m_commands.append(command);
            m_socket->write(QByteArray("quorvane stand-in").leftJustified(32, '\0'));
            return;
        } else if (c == '\0' || c == '\xFF') {
            pressEmergencyStop(false);
            reply = '!';
        } else if (m_emergencyStop && c != '?' && c != 'c') {
            reply = '!';
        } else {
            switch (c) {
            case 'p':
                if (m_playback != Idle) {
                    reply = 'I';
                    break;
                }
                m_playback = Prepared;
                m_flags &= ~FlagUnderflow;
                m_queuedRates.clear();
                m_bufferStart = qint64(m_points.size());
                break;
            case 'b':
                if (m_playback != Prepared) {
                    reply = 'I';
                    break;
                }
                m_playback = Playing;
                m_rate = command.rate;
                m_anchorNs = now;
                m_playedAtAnchor = m_played;
                break;
            case 'q':
                if (m_playback == Idle || m_queuedRates.size() >= RateQueueSize) {
                    reply = 'I';
                    break;
                }
                m_queuedRates.push_back(command.rate);
                break;
            case 'd': {
                if (m_playback == Idle) {
                    reply = 'I';
                    break;
                }
                if (bufferFullness() + command.count > m_options.bufferCapacity) {
                    reply = 'F';
                    break;
                }
                if (m_options.discardData)
                    break;
                for (int i = 0; i < command.count; ++i) {
                    const char *p = bytes + 3 + i * 18;
                    const auto u16 = [p](int field) { return qFromLittleEndian<quint16>(p + 2 * field); };
                    Point point;
                    point.control = u16(0);
                    point.x = qint16(u16(1));
                    point.y = qint16(u16(2));
                    point.red = u16(3);
                    point.green = u16(4);
                    point.blue = u16(5);
                    point.intensity = u16(6);
                    point.user1 = u16(7);
                    point.user2 = u16(8);
                    m_points.push_back(point);
                }
                break;
            }
            case 's':
                if (m_playback == Idle) {
                    reply = 'I';
                    break;
                }
                m_playback = Idle;
                m_bufferStart = qint64(m_points.size());
                break;
            case 'c':
                if (m_emergencyStopHeld) {
                    reply = '!';
                    break;
                }
                m_emergencyStop = false;
                m_flags &= ~FlagUnderflow;
                break;
            default:
                break;
            }
        }
        command.reply = reply;
        m_commands.append(command);
        send(reply, c);
    }

    void pressEmergencyStop(bool hold)
    {
        m_emergencyStop = true;
        m_emergencyStopHeld = hold;
        m_playback = Idle;
        m_bufferStart = qint64(m_points.size());
    }

    void resetConnection()
    {
        if (!m_socket)
            return;
        // Closing with a zero linger time sends a reset, not a goodbye.
        const struct linger now = {1, 0};
        ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        m_playback = Idle;
        m_bufferStart = qint64(m_points.size());
    }

    // Recursive: a socket may report its end from within a call made under it.
    mutable QRecursiveMutex mutex;
    Options m_options;
    QTcpServer *m_server = nullptr;
    QTimer *m_tick = nullptr;
    QTcpSocket *m_socket = nullptr;
    quint16 m_port = 0;
    QByteArray m_input;

    quint8 m_playback = Idle;
    quint16 m_flags = 0;
    bool m_emergencyStop = false;
    bool m_emergencyStopHeld = false;
    quint32 m_rate = 0;
    std::deque<quint32> m_queuedRates;
    qint64 m_rateSearchFrom = 0; // flagged points before this one have applied their rate
    qint64 m_anchorNs = 0;
    qint64 m_playedAtAnchor = 0;
    qint64 m_played = 0;
    qint64 m_bufferStart = 0; // index in m_points of the first point still buffered
    qint64 m_serviceNs = 0;   // when its thread last ran
    qint64 m_starvedNs = 0;   // time not played because its thread did not run

    bool m_stalled = false;
    bool m_garbageNext = false;
    char m_refuse = 0;

    QList<Command> m_commands;
    // Every point received, in order. A deque: it grows without moving what
    // it holds, which at a hundred thousand points a second would hold the
    // stand-in up for longer than a small DAC buffer lasts.
    std::deque<Point> m_points;
    int m_underflows = 0;
    int m_connections = 0;
};

EtherDreamStandIn::EtherDreamStandIn() : EtherDreamStandIn(Options())
{
}

EtherDreamStandIn::EtherDreamStandIn(const Options &options) : m_server(new Server(options))
{
    m_server->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_server, [s = m_server] { s->start(); }, Qt::BlockingQueuedConnection);
}

EtherDreamStandIn::~EtherDreamStandIn()
{
    QMetaObject::invokeMethod(
        m_server, [s = m_server] { s->stopServing(); }, Qt::BlockingQueuedConnection);
    QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

qint64 EtherDreamStandIn::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint16 EtherDreamStandIn::port() const
{
    return m_server->m_port;
}

QString EtherDreamStandIn::url() const
{
    return QStringLiteral("etherdream://127.0.0.1:%1").arg(port());
}

QList<EtherDreamStandIn::Command> EtherDreamStandIn::commands() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->m_commands;
}

QByteArray EtherDreamStandIn::commandLetters() const
{
    QByteArray out;
    for (const Command &command : commands()) {
        if (!out.isEmpty())
            out += ' ';
        out += command.byte == '\xFF' ? '!' : command.byte;
    }
    return out;
}

std::vector<EtherDreamStandIn::Point> EtherDreamStandIn::points() const
{
    QMutexLocker lock(&m_server->mutex);
    return {m_server->m_points.begin(), m_server->m_points.end()};
}

qint64 EtherDreamStandIn::pointsPlayed() const
{
    QMutexLocker lock(&m_server->mutex);
    m_server->play(nowNs());
    return m_server->m_played;
}

std::optional<EtherDreamStandIn::Point> EtherDreamStandIn::lastLitPlayed(int lookBack) const
{
    QMutexLocker lock(&m_server->mutex);
    m_server->play(nowNs());
    const std::deque<Point> &points = m_server->m_points;
    const qint64 end = std::min(m_server->m_bufferStart, qint64(points.size()));
    for (qint64 i = end - 1; i >= std::max<qint64>(0, end - lookBack); --i) {
        if (points[size_t(i)].isLit())
            return points[size_t(i)];
    }
    return std::nullopt;
}

int EtherDreamStandIn::bufferFullness() const
{
    QMutexLocker lock(&m_server->mutex);
    m_server->play(nowNs());
    return m_server->bufferFullness();
}

int EtherDreamStandIn::underflows() const
{
    QMutexLocker lock(&m_server->mutex);
    m_server->play(nowNs());
    return m_server->m_underflows;
}

int EtherDreamStandIn::connections() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->m_connections;
}

quint32 EtherDreamStandIn::playingRate() const
{
    QMutexLocker lock(&m_server->mutex);
    m_server->play(nowNs());
    return m_server->m_playback == Playing ? m_server->m_rate : 0;
}

bool EtherDreamStandIn::isPlaying() const
{
    QMutexLocker lock(&m_server->mutex);
    m_server->play(nowNs());
    return m_server->m_playback == Playing;
}

bool EtherDreamStandIn::isClientConnected() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->m_socket != nullptr;
}

qint64 EtherDreamStandIn::starvedNs() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->m_starvedNs;
}

void EtherDreamStandIn::refuseNext(char command)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->m_refuse = command;
}

void EtherDreamStandIn::stall()
{
    QMutexLocker lock(&m_server->mutex);
    m_server->m_stalled = true;
}

void EtherDreamStandIn::resetConnection()
{
    QMetaObject::invokeMethod(
        m_server,
        [s = m_server] {
            QMutexLocker lock(&s->mutex);
            s->resetConnection();
        },
        Qt::BlockingQueuedConnection);
}

void EtherDreamStandIn::pressEmergencyStop(bool holdInput)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->pressEmergencyStop(holdInput);
}

void EtherDreamStandIn::releaseEmergencyStopInput()
{
    QMutexLocker lock(&m_server->mutex);
    m_server->m_emergencyStopHeld = false;
}

void EtherDreamStandIn::answerGarbageNext()
{
    QMutexLocker lock(&m_server->mutex);
    m_server->m_garbageNext = true;
}

void EtherDreamStandIn::runDry()
{
    QMutexLocker lock(&m_server->mutex);
    m_server->play(nowNs());
    if (m_server->m_playback == Playing)
        m_server->runDry();
}

QByteArray EtherDreamStandIn::broadcastPacket() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->broadcast();
}

void EtherDreamStandIn::announceTo(quint16 port) const
{
    QUdpSocket socket;
    socket.writeDatagram(broadcastPacket(), QHostAddress::LocalHost, port);
}

EtherDreamStandIn::Point EtherDreamStandIn::Point::expected(int x, int y, int red, int green, int blue)
{
    Point p;
    p.x = qint16(x);
    p.y = qint16(y);
    p.red = quint16(red * 257);
    p.green = quint16(green * 257);
    p.blue = quint16(blue * 257);
    p.intensity = std::max({p.red, p.green, p.blue});
    return p;
}

QByteArray EtherDreamStandIn::Point::text() const
{
    return QByteArray::number(control) + ' ' + QByteArray::number(x) + ',' + QByteArray::number(y) + ' '
        + QByteArray::number(red) + '/' + QByteArray::number(green) + '/' + QByteArray::number(blue) + '/'
        + QByteArray::number(intensity) + ' ' + QByteArray::number(user1) + '/' + QByteArray::number(user2);
}

QList<QByteArray> EtherDreamStandIn::describe(const std::vector<Point> &points)
{
    QList<QByteArray> out;
    for (const Point &p : points)
        out.append(p.text());
    return out;
}

bool EtherDreamStandIn::anyLit(const std::vector<Point> &points, size_t from)
{
    return std::any_of(points.begin() + qsizetype(std::min(from, points.size())), points.end(),
                       [](const Point &p) { return p.isLit(); });
}
