// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/etherdreamlink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// A DAC that does not take the connection within this long is not there.
constexpr qint64 ConnectTimeoutUs = 3000000;
// The longest sleep while connected: the session notices a silent DAC on
// time, and the status is fresh.
constexpr qint64 LongestSleepUs = 50000;
// The longest sleep while the DAC plays: the frame it scans is known to the
// views within a hundredth of a second.
constexpr int LongestPlayingSleepMs = 10;
// What the original Ether Dream advertises; newer ones say more.
constexpr int DefaultBufferCapacity = 1799;
// How long closing waits for the stop to leave and the DAC to close in turn.
constexpr int ShutdownWaitMs = 100;
// No new points while this much waits to be written: a DAC that takes
// nothing in does not make the program grow.
constexpr qint64 MaxQueuedBytes = 64 * 1024;

// Acknowledges what arrives at once rather than after the system's delay.
// The DAC's TCP stack holds a reply back until what it sent before was
// acknowledged: two replies in a row would otherwise arrive 40 ms late.
// The system forgets the setting after a while, so it is set after every read.
void acknowledgeAtOnce(QTcpSocket *socket)
{
#ifdef TCP_QUICKACK
    const int on = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket)
#endif
}

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

} // namespace

EtherDreamLink::EtherDreamLink() = default;

EtherDreamLink::~EtherDreamLink()
{
    // A link dropped without end() still leaves the DAC stopped. Its socket
    // goes with it, not later: a link deleted as the engine's thread ends
    // would leave a later deletion to no one.
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        end();
        delete socket;
    }
}

void EtherDreamLink::open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs)
{
    m_device = device;
    m_settings = settings;
    m_source = source;
    m_clearEmergencyStop = settings.clearEmergencyStop;
    m_state = State::Connecting;
    m_connectingSinceUs = nowUs;
    m_lastNowUs = nowUs;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &EtherDreamLink::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &DacLink::activity);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &EtherDreamLink::socketFailed);
    m_socket->connectToHost(m_device.host, m_device.port);
}

void EtherDreamLink::connected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    acknowledgeAtOnce(m_socket);
    EtherDreamSession::Settings settings;
    settings.bufferCapacity = m_device.bufferCapacity > 0 ? m_device.bufferCapacity : DefaultBufferCapacity;
    settings.maxRate = m_device.maxRate;
    settings.rate = m_settings.rate;
    settings.clearEmergencyStop = m_clearEmergencyStop;
    m_clearEmergencyStop = false;
    m_session = std::make_unique<EtherDreamSession>(settings, m_source.fill);
    m_state = State::Streaming;
    emit activity();
}

void EtherDreamLink::readReplies()
{
    if (m_socket && m_session && m_socket->bytesAvailable() > 0) {
        m_session->received(m_socket->readAll(), m_lastNowUs);
        acknowledgeAtOnce(m_socket);
    }
}

void EtherDreamLink::socketFailed()
{
    if (!m_socket)
        return;
    // What arrived before the end still counts: it may name the fault.
    readReplies();
    if (m_session && m_session->state() == EtherDreamSession::State::Faulted) {
        fail(m_session->fault(), true);
    } else if (m_state == State::Connecting) {
        fail(Text::tr("Cannot reach the DAC at %1: %2").arg(m_device.url(), m_socket->errorString()), false);
    } else if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        fail(Text::tr("The DAC closed the connection."), false);
    } else {
        fail(Text::tr("The connection to the DAC failed: %1").arg(m_socket->errorString()), false);
    }
    emit activity();
}

void EtherDreamLink::send(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !m_socket)
        return;
    m_socket->write(bytes);
    // Out now, not when the event loop next runs.
    m_socket->flush();
}

qint64 EtherDreamLink::poll(qint64 nowUs)
{
    m_lastNowUs = nowUs;
    if (m_state == State::Faulted || m_state == State::Ended || !m_socket)
        return LongestSleepUs;
    if (!m_session) {
        if (nowUs - m_connectingSinceUs > ConnectTimeoutUs)
            fail(Text::tr("Cannot reach the DAC at %1: %2").arg(m_device.url(), Text::tr("no answer")), true);
        return LongestSleepUs;
    }
    readReplies();
    send(m_session->poll(nowUs, m_socket->bytesToWrite() < MaxQueuedBytes));
    // Sending can fail at once (a DAC that reset the connection): the
    // socket's error has then already ended the session.
    if (m_state == State::Faulted || !m_session)
        return LongestSleepUs;
    switch (m_session->state()) {
    case EtherDreamSession::State::Faulted:
        fail(m_session->fault(), true);
        return LongestSleepUs;
    case EtherDreamSession::State::Ended:
        m_state = State::Ended;
        release();
        return LongestSleepUs;
    default:
        break;
    }

    // Asleep until the DAC has played a batch's worth, or answers.
    if (!m_session->playbackBegun())
        return LongestSleepUs;
    const int room = m_session->bufferCapacity() - m_session->estimatedFullness(nowUs);
    const int missing = m_session->minimumBatch() - room;
    // Of a rate on its way in and the one still playing, the faster.
    const quint32 rate = std::max({m_session->rate(), m_session->playingRate(), quint32(1)});
    int sleepMs = missing <= 0 ? 0 : int(qint64(missing) * 1000 / rate) + 1;
    sleepMs = std::clamp(sleepMs, 1, LongestPlayingSleepMs);
    return qint64(sleepMs) * 1000;
}

int EtherDreamLink::estimatedFullness(qint64 nowUs) const
{
    return m_session ? m_session->estimatedFullness(nowUs) : 0;
}

void EtherDreamLink::stopNow(qint64 nowUs)
{
    if (!m_session)
        return;
    const EtherDreamSession::State state = m_session->state();
    if (state == EtherDreamSession::State::Filling || state == EtherDreamSession::State::Playing)
        send(m_session->stopNow(nowUs));
}

void EtherDreamLink::setRate(quint32 rate, qint64)
{
    m_settings.rate = std::max<quint32>(rate, 1);
    if (!m_session || m_session->rate() == m_settings.rate)
        return;
    // The DAC changes to it at the next point sent: the stream goes on.
    m_session->setRate(m_settings.rate);
}

void EtherDreamLink::release()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
    // Later, so that the last bytes leave before the socket goes.
    m_socket->setParent(nullptr);
    m_socket->deleteLater();
    m_socket = nullptr;
}

void EtherDreamLink::end()
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_session) {
        const EtherDreamSession::State state = m_session->state();
        if (state != EtherDreamSession::State::Ended && state != EtherDreamSession::State::Faulted)
            m_socket->write(m_session->end());
    }
    if (m_state != State::Faulted)
        m_state = State::Ended;
    release();
}

void EtherDreamLink::shutdown()
{
    if (m_socket) {
        m_socket->disconnect(this);
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->write(m_session ? m_session->end() : EtherDream::stop());
            QElapsedTimer waited;
            waited.start();
            while (m_socket->bytesToWrite() > 0 && m_socket->waitForBytesWritten(ShutdownWaitMs))
                ;
            // Closing with replies unread would reset the connection, and a
            // reset can throw away the stop before the DAC has read it: end
            // the sending side only, then read what comes until the DAC
            // closes too (or the wait is over), and only then close.
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
            while (m_socket->state() == QAbstractSocket::ConnectedState && waited.elapsed() < ShutdownWaitMs) {
                m_socket->readAll();
                if (!m_socket->waitForReadyRead(int(std::max<qint64>(1, ShutdownWaitMs - waited.elapsed()))))
                    break;
            }
            m_socket->readAll();
        }
        delete m_socket;
        m_socket = nullptr;
    }
    m_session.reset();
    if (m_state != State::Faulted)
        m_state = State::Ended;
}

void EtherDreamLink::fail(const QString &why, bool connectionUsable)
{
    if (m_state == State::Faulted)
        return;
    m_state = State::Faulted;
    m_fault = why;
    if (m_socket) {
        m_socket->disconnect(this);
        // Whatever went wrong, a DAC that still listens stops playing.
        if (connectionUsable && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->write(EtherDream::stop());
    }
    release();
    m_session.reset();
}
