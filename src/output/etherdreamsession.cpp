// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/etherdreamsession.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

using namespace EtherDream;

EtherDreamSession::EtherDreamSession(const Settings &settings, PointSource source)
    : m_settings(settings), m_source(std::move(source))
{
    m_settings.bufferCapacity = std::max(m_settings.bufferCapacity, 1);
    m_settings.rate = std::max<quint32>(m_settings.rate, 1);
    if (m_settings.startFill <= 0)
        m_settings.startFill = std::max(m_settings.bufferCapacity / 2, 1);
    if (m_settings.minimumBatch <= 0)
        m_settings.minimumBatch = std::max(m_settings.bufferCapacity / 8, 1);
    m_settings.startFill = std::min(m_settings.startFill, m_settings.bufferCapacity);
    m_settings.minimumBatch = std::min(m_settings.minimumBatch, m_settings.bufferCapacity);
}

void EtherDreamSession::failWith(const QString &why)
{
    if (m_state == State::Faulted || m_state == State::Ended)
        return;
    m_state = State::Faulted;
    m_fault = why;
}

void EtherDreamSession::failWithBadReply()
{
    failWith(QCoreApplication::translate("EtherDreamSession", "The DAC sent a reply the protocol does not allow."));
}

void EtherDreamSession::failWithUnderflow()
{
    failWith(QCoreApplication::translate("EtherDreamSession", "The DAC ran out of points (underflow)."));
}

QByteArray EtherDreamSession::command(const QByteArray &bytes, qint64 nowUs)
{
    if (m_awaiting.empty())
        m_awaitingSinceUs = nowUs;
    m_awaiting.push_back(bytes.at(0));
    return bytes;
}

void EtherDreamSession::received(const QByteArray &bytes, qint64 nowUs)
{
    m_pending += bytes;
    qsizetype at = 0;
    while (m_pending.size() - at >= ResponseSize && m_state != State::Faulted && m_state != State::Ended) {
        const std::optional<Response> response = parseResponse(m_pending.constData() + at, ResponseSize);
        at += ResponseSize;
        if (!response) {
            failWithBadReply();
            break;
        }
        takeReply(*response, nowUs);
    }
    m_pending.remove(0, at);
}

void EtherDreamSession::takeReply(const Response &response, qint64 nowUs)
{
    m_status = response.status;
    m_statusAtUs = nowUs;
    m_awaitingSinceUs = nowUs;

    if (m_state == State::Greeting) {
        // The greeting answers a ping nobody sent.
        if (response.command != Command::Ping || response.reply != Reply::Ack) {
            failWithBadReply();
            return;
        }
    } else {
        if (m_awaiting.empty() || m_awaiting.front() != response.command) {
            failWithBadReply();
            return;
        }
        m_awaiting.pop_front();
    }

    const bool cleared = response.command == Command::ClearEmergencyStop && response.reply == Reply::Ack;
    if (!cleared && (response.reply == Reply::EmergencyStop || response.status.emergencyStopped())) {
        m_emergencyStopped = true;
        if (m_state == State::Greeting && m_settings.clearEmergencyStop) {
            m_state = State::Clearing;
            return;
        }
        failWith(QCoreApplication::translate("EtherDreamSession", "The DAC reports an emergency stop."));
        return;
    }

    if (response.command == Command::Data) {
        const int points = m_inFlight.empty() ? 0 : m_inFlight.front();
        if (!m_inFlight.empty())
            m_inFlight.pop_front();
        // A full buffer took none of them; the estimate waits for room.
        if (response.reply == Reply::BufferFull)
            m_sent -= points;
    }
    // A DAC that ran dry refuses the data that came too late: the underflow
    // is the fault to name.
    if (m_state == State::Playing && response.status.underflowed()) {
        failWithUnderflow();
        return;
    }
    if (response.reply == Reply::Invalid) {
        failWith(QCoreApplication::translate("EtherDreamSession", "The DAC refused the command '%1'.")
                     .arg(QLatin1Char(response.command)));
        return;
    }

    switch (response.command) {
    case Command::Ping:
        if (m_state == State::Greeting)
            m_state = response.status.playback == Playback::Idle ? State::Idle : State::Stopping;
        break;
    case Command::Stop:
        if (m_state == State::Stopping)
            m_state = State::Idle;
        break;
    case Command::ClearEmergencyStop:
        if (m_state == State::Clearing) {
            m_state = State::Idle;
            m_emergencyStopped = false;
        }
        break;
    case Command::Prepare:
        if (m_state == State::Preparing) {
            m_state = State::Filling;
            m_beginSent = false;
        }
        break;
    case Command::Begin:
        if (m_state == State::Filling)
            m_state = State::Playing;
        break;
    default:
        break;
    }

    // A stream that ran dry leaves the DAC idle: the light may be anywhere.
    if (m_state == State::Playing && (response.status.underflowed() || response.status.playback != Playback::Playing)) {
        failWithUnderflow();
    }
}

void EtherDreamSession::setRate(quint32 rate)
{
    rate = std::max<quint32>(rate, 1);
    if (rate == m_settings.rate)
        return;
    m_settings.rate = rate;
    // A stream not begun yet begins with it; a later one too.
    m_rateChangeDue = m_state == State::Playing || (m_state == State::Filling && m_beginSent);
}

quint32 EtherDreamSession::playingRate() const
{
    if (m_status && m_status->pointRate > 0)
        return m_status->pointRate;
    return m_settings.rate;
}

int EtherDreamSession::estimatedFullness(qint64 nowUs) const
{
    if (!m_status)
        return 0;
    qint64 fullness = m_status->bufferFullness;
    fullness += std::accumulate(m_inFlight.begin(), m_inFlight.end(), qint64(0));
    if (m_state == State::Playing)
        fullness -= (nowUs - m_statusAtUs) * qint64(playingRate()) / 1000000;
    return int(std::clamp<qint64>(fullness, 0, m_settings.bufferCapacity));
}

QByteArray EtherDreamSession::dataCommand(int room, qint64 nowUs, bool changeRate)
{
    const int count = std::min(room, MaxPointsPerCommand);
    m_points.resize(size_t(count));
    const int given = m_source ? std::max(0, std::min(m_source(m_points.data(), count), count)) : 0;
    if (given < count)
        m_sourceDone = true;
    if (given == 0)
        return QByteArray();
    QByteArray out;
    if (changeRate) {
        // The rate first, then the point that applies it.
        out = command(EtherDream::queueRate(m_settings.rate), nowUs);
        m_rateChangeDue = false;
    }
    QByteArray data;
    appendData(data, m_points.data(), given, changeRate ? 0 : -1);
    m_inFlight.push_back(given);
    m_sent += given;
    return out + command(data, nowUs);
}

QByteArray EtherDreamSession::poll(qint64 nowUs)
{
    if (m_state == State::Faulted || m_state == State::Ended)
        return QByteArray();
    if (m_awaitingSinceUs < 0)
        m_awaitingSinceUs = nowUs;
    const bool waiting = m_state == State::Greeting || !m_awaiting.empty();
    if (waiting && nowUs - m_awaitingSinceUs > m_settings.replyTimeoutUs) {
        failWith(QCoreApplication::translate("EtherDreamSession", "The DAC stopped answering."));
        return QByteArray();
    }

    switch (m_state) {
    case State::Idle:
        m_state = State::Preparing;
        return command(EtherDream::prepare(), nowUs);
    case State::Stopping:
        // A DAC found playing is stopped before the stream is prepared.
        if (m_awaiting.empty())
            return command(EtherDream::stop(), nowUs);
        return QByteArray();
    case State::Clearing:
        if (m_awaiting.empty())
            return command(EtherDream::clearEmergencyStop(), nowUs);
        return QByteArray();
    case State::Filling:
    case State::Playing: {
        const int fullness = estimatedFullness(nowUs);
        if (m_sourceDone) {
            if (m_state == State::Playing && fullness == 0 && m_awaiting.empty())
                return end();
            if (m_state == State::Playing || m_beginSent)
                return QByteArray();
        }
        QByteArray out;
        const int room = m_settings.bufferCapacity - fullness;
        if (!m_sourceDone && room >= m_settings.minimumBatch)
            out = dataCommand(room, nowUs, m_rateChangeDue);
        if (m_state == State::Filling && !m_beginSent
            && (m_sourceDone || estimatedFullness(nowUs) >= m_settings.startFill)) {
            m_beginSent = true;
            out += command(EtherDream::begin(m_settings.rate), nowUs);
        }
        return out;
    }
    default:
        return QByteArray();
    }
}

QByteArray EtherDreamSession::stopNow(qint64 nowUs)
{
    // Before the greeting nothing of ours plays; a DAC found playing is
    // stopped as soon as it says so.
    if (m_state == State::Faulted || m_state == State::Ended || m_state == State::Greeting)
        return QByteArray();
    m_state = State::Stopping;
    m_sourceDone = false;
    m_rateChangeDue = false; // the next stream begins at the rate
    return command(EtherDream::stop(), nowUs);
}

QByteArray EtherDreamSession::end()
{
    m_state = State::Ended;
    return EtherDream::stop();
}
