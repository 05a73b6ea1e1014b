// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/helioslink.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace {

// The longest sleep: a status is asked for at least this often, so a DAC
// that is gone is noticed on time.
constexpr qint64 LongestSleepUs = 50000;

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

} // namespace

HeliosLink::HeliosLink(std::shared_ptr<HeliosTransport> transport) : m_transport(std::move(transport))
{
}

HeliosLink::~HeliosLink()
{
    // A link dropped without end() still leaves the DAC stopped and dark.
    if (m_device)
        end();
}

void HeliosLink::open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs)
{
    Q_UNUSED(nowUs)
    m_info = device;
    m_settings = settings;
    m_source = source;
    m_state = State::Connecting;
    // Opening the device waits for its answers: at the first poll, not here.
    QMetaObject::invokeMethod(this, &DacLink::activity, Qt::QueuedConnection);
}

qint64 HeliosLink::poll(qint64 nowUs)
{
    if (m_state == State::Faulted || m_state == State::Ended)
        return LongestSleepUs;
    if (!m_session) {
        QString problem;
        m_device = Helios::openDevice(*m_transport, m_info.host, &problem);
        if (!m_device) {
            fail(problem);
            return LongestSleepUs;
        }
        HeliosSession::Settings settings;
        settings.rate = m_settings.rate;
        settings.armed = m_settings.armed;
        m_session = std::make_unique<HeliosSession>(*m_device, settings, m_source.fill);
        m_state = State::Streaming;
    }
    const qint64 wakeUs = m_session->step(nowUs);
    switch (m_session->state()) {
    case HeliosSession::State::Faulted:
        fail(m_session->fault());
        return LongestSleepUs;
    case HeliosSession::State::Ended:
        m_state = State::Ended;
        release();
        return LongestSleepUs;
    default:
        break;
    }
    return std::clamp<qint64>(wakeUs - nowUs, 0, LongestSleepUs);
}

int HeliosLink::estimatedFullness(qint64 nowUs) const
{
    return m_session ? m_session->estimatedPending(nowUs) : 0;
}

void HeliosLink::stopNow(qint64 nowUs)
{
    if (m_session && m_state == State::Streaming)
        m_session->stopNow(nowUs);
}

void HeliosLink::setRate(quint32 rate, qint64 nowUs)
{
    Q_UNUSED(nowUs)
    m_settings.rate = rate;
    if (m_session && m_state == State::Streaming) {
        // Each frame carries its rate: the next one plays at the new one.
        m_session->setRate(rate);
        emit activity();
    }
}

void HeliosLink::setArmed(bool armed)
{
    m_settings.armed = armed;
    if (m_session && m_state == State::Streaming)
        m_session->setArmed(armed);
}

void HeliosLink::fail(const QString &why)
{
    if (m_state == State::Faulted)
        return;
    m_state = State::Faulted;
    m_fault = why;
    // Whatever went wrong, a DAC that still listens stops and goes dark.
    if (m_session)
        m_session->end();
    release();
}

void HeliosLink::release()
{
    m_session.reset();
    m_device.reset();
}

void HeliosLink::end()
{
    if (m_session)
        m_session->end();
    if (m_state != State::Faulted)
        m_state = State::Ended;
    release();
}
