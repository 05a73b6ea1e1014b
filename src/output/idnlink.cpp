// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/idnlink.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

namespace {

// A host name that does not resolve within this long is not there.
constexpr qint64 LookupTimeoutUs = 3000000;
constexpr qint64 LongestSleepUs = 50000;
// The longest sleep while streaming: the frame being scanned is known to
// the views within a hundredth of a second.
constexpr qint64 LongestStreamingSleepUs = 10000;

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

} // namespace

IdnLink::IdnLink() = default;

IdnLink::~IdnLink()
{
    if (m_socket)
        end();
}

void IdnLink::open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs)
{
    m_device = device;
    m_settings = settings;
    m_source = source;
    m_state = State::Connecting;
    m_openedUs = nowUs;
    m_lastNowUs = nowUs;
    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::connected, this, &IdnLink::connected);
    connect(m_socket, &QUdpSocket::readyRead, this, [this] {
        readDatagrams();
        emit activity();
    });
    connect(m_socket, &QUdpSocket::errorOccurred, this, &IdnLink::socketFailed);
    // A connected datagram socket hears only the unit, and hears the
    // system say that nothing listens there.
    m_socket->connectToHost(m_device.host, m_device.port);
}

void IdnLink::connected()
{
    IdnSession::Settings settings;
    settings.rate = m_settings.rate;
    settings.serviceId = m_device.service;
    settings.address = m_device.url();
    m_session = std::make_unique<IdnSession>(settings, m_source);
    emit activity();
}

void IdnLink::readDatagrams()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (datagram.isValid())
            m_arrived.append(datagram.data());
    }
}

void IdnLink::socketFailed()
{
    if (!m_socket)
        return;
    switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(Text::tr("Cannot reach the DAC at %1: %2").arg(m_device.url(), Text::tr("nothing listens there")));
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(Text::tr("Cannot reach the DAC at %1: %2").arg(m_device.url(), m_socket->errorString()));
        break;
    default:
        // A datagram that could not leave this time (a full send buffer)
        // is not the end of the stream; silence is noticed by the session.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            fail(Text::tr("The connection to the DAC failed: %1").arg(m_socket->errorString()));
        return;
    }
    emit activity();
}

void IdnLink::send(const QList<QByteArray> &datagrams)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    for (const QByteArray &datagram : datagrams)
        m_socket->write(datagram);
}

qint64 IdnLink::poll(qint64 nowUs)
{
    m_lastNowUs = nowUs;
    if (m_state == State::Faulted || m_state == State::Ended || !m_socket)
        return LongestSleepUs;
    if (!m_session) {
        if (nowUs - m_openedUs > LookupTimeoutUs)
            fail(Text::tr("Cannot reach the DAC at %1: %2").arg(m_device.url(), Text::tr("no answer")));
        return LongestSleepUs;
    }
    readDatagrams();
    const QList<QByteArray> arrived = std::exchange(m_arrived, {});
    for (const QByteArray &datagram : arrived)
        m_session->received(datagram, nowUs);
    send(m_session->poll(nowUs));
    switch (m_session->state()) {
    case IdnSession::State::Faulted:
        fail(m_session->fault());
        return LongestSleepUs;
    case IdnSession::State::Ended:
        m_state = State::Ended;
        release();
        return LongestSleepUs;
    case IdnSession::State::Streaming:
        m_state = State::Streaming;
        return std::clamp<qint64>(m_session->nextPollUs(nowUs) - nowUs, 0, LongestStreamingSleepUs);
    default:
        return std::clamp<qint64>(m_session->nextPollUs(nowUs) - nowUs, 0, LongestSleepUs);
    }
}

int IdnLink::estimatedFullness(qint64 nowUs) const
{
    return m_session ? m_session->estimatedFullness(nowUs) : 0;
}

void IdnLink::stopNow(qint64 nowUs)
{
    if (m_session)
        send(m_session->stopNow(nowUs));
}

void IdnLink::setRate(quint32 rate, qint64)
{
    m_settings.rate = std::max<quint32>(rate, 1);
    // Every frame carries its own duration: the next one plays at the new rate.
    if (m_session)
        m_session->setRate(m_settings.rate);
}

void IdnLink::release()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void IdnLink::end()
{
    if (m_session)
        send(m_session->end(m_lastNowUs));
    if (m_state != State::Faulted)
        m_state = State::Ended;
    release();
}

void IdnLink::fail(const QString &why)
{
    if (m_state == State::Faulted)
        return;
    // Whatever went wrong, a unit that still listens closes the channel.
    if (m_session && m_socket && m_socket->error() != QAbstractSocket::ConnectionRefusedError)
        send(m_session->end(m_lastNowUs));
    m_state = State::Faulted;
    m_fault = why;
    release();
}
