// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/etherdreamsession.h"

#include <QCoreApplication>

#include <algorithm>

using namespace EtherDream;

EtherDreamSession::EtherDreamSession(const Settings &settings, PointSource source)
    : m_settings(settings), m_source(std::move(source))
{
    m_settings.bufferCapacity = std::clamp(m_settings.bufferCapacity, 1, MaxBufferCapacity);
    if (m_settings.maxRate == 0 || m_settings.maxRate > MaxRate)
        m_settings.maxRate = MaxRate;
    m_settings.rate = std::clamp<quint32>(m_settings.rate, 1, m_settings.maxRate);
    m_capacity = m_settings.bufferCapacity;
}

int EtherDreamSession::minimumBatch() const
{
    // 0: an eighth of the buffer, as far as the DAC's replies tell it.
    const int batch = m_settings.minimumBatch > 0 ? m_settings.minimumBatch : m_capacity / 8;
    return std::clamp(batch, 1, m_capacity);
}

int EtherDreamSession::startFill() const
{
    const int fill = m_settings.startFill > 0 ? m_settings.startFill : m_capacity / 2;
    return std::clamp(fill, 1, std::max(m_capacity / 2, 1));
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

    if (response.command == Command::Data && !m_inFlight.empty()) {
        Batch batch = std::move(m_inFlight.front());
        m_inFlight.pop_front();
        const int points = int(batch.points.size());
        m_inFlightPoints -= points;
        if (response.reply == Reply::BufferFull) {
            // A full buffer took none of them: they go again, first, once
            // the replies still outstanding are in. A stop since then
            // leaves them behind: nothing survives a stop.
            m_sent -= points;
            m_refused = true;
            if (m_refusedSinceUs < 0)
                m_refusedSinceUs = nowUs;
            // They came before any still waiting to go again.
            if (batch.resendIfRefused)
                m_retry.insert(m_retry.begin(), batch.points.begin(), batch.points.end());
            // The DAC held this much and had no room for the rest: its
            // capacity lies below both together.
            const int fullness = response.status.bufferFullness;
            if (fullness + points - 1 < m_capacity)
                m_capacity = std::max(std::max(fullness, 1) + (points - 1) / 2, std::min(m_capacity, 16));
            if (nowUs - m_refusedSinceUs > m_settings.refusalTimeoutUs) {
                failWith(QCoreApplication::translate("EtherDreamSession",
                                                     "The DAC refused points for a second: its buffer stays full."));
                return;
            }
        } else if (response.reply == Reply::Ack) {
            m_refusedSinceUs = -1;
            if (m_state == State::Filling && !m_beginSent)
                m_filled += points;
        }
    }
    if (begun() && m_state != State::Stopping)
        checkStatus(response.status);
    if (m_state == State::Faulted)
        return;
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
            m_filled = 0;
            m_retry.clear();
            m_refused = false;
            m_refusedSinceUs = -1;
            m_rates.clear();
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
    rate = std::clamp<quint32>(rate, 1, m_settings.maxRate);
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

bool EtherDreamSession::begun() const
{
    return m_state == State::Playing || (m_state == State::Filling && m_beginSent);
}

int EtherDreamSession::margin() const
{
    const int margin = m_settings.margin >= 0 ? m_settings.margin : m_capacity / 16;
    return std::clamp(margin, 0, m_capacity / 4);
}

void EtherDreamSession::checkStatus(const Status &status)
{
    if (status.bufferFullness > m_settings.bufferCapacity) {
        failWith(QCoreApplication::translate("EtherDreamSession",
                                             "The DAC reports %1 points in a buffer that holds %2.")
                     .arg(status.bufferFullness)
                     .arg(m_settings.bufferCapacity));
        return;
    }
    if (status.playback != Playback::Playing)
        return;
    // It plays at a rate it was given, or it plays something else. The
    // rates given before the one it plays now are behind it.
    const auto playing = std::find(m_rates.begin(), m_rates.end(), status.pointRate);
    if (status.pointRate < 1 || status.pointRate > m_settings.maxRate || playing == m_rates.end()) {
        failWith(QCoreApplication::translate("EtherDreamSession",
                                             "The DAC reports a point rate it was not given: %1 per second.")
                     .arg(status.pointRate));
        return;
    }
    m_rates.erase(m_rates.begin(), playing);
}

int EtherDreamSession::estimatedFullness(qint64 nowUs) const
{
    if (!m_status)
        return 0;
    qint64 fullness = m_status->bufferFullness;
    // Before playback nothing leaves the buffer: what it took is there,
    // whatever it says.
    if (m_state == State::Filling && !m_beginSent)
        fullness = std::max<qint64>(fullness, m_filled);
    fullness += m_inFlightPoints;
    if (begun()) {
        // Playback begins with the begin command: a status from before it
        // was sent still counts as the start of the drain.
        const qint64 since = std::max(m_statusAtUs, m_state == State::Playing ? m_statusAtUs : m_beginSentAtUs);
        fullness -= std::max<qint64>(0, nowUs - since) * qint64(playingRate()) / 1000000;
    }
    return int(std::clamp<qint64>(fullness, 0, m_capacity));
}

QByteArray EtherDreamSession::dataCommand(int room, qint64 nowUs, bool changeRate)
{
    // Never more unanswered than the buffer holds, however fast the
    // estimate says the DAC plays.
    room = std::min({room, m_capacity - margin() - m_inFlightPoints, MaxPointsPerCommand});
    if (room <= 0)
        return QByteArray();
    m_batch.clear();
    // Points refused earlier go first, in order; a point that applies a
    // queued rate begins a command of its own.
    while (!m_retry.empty() && int(m_batch.size()) < room) {
        if (!m_batch.empty() && m_retry.front().changesRate)
            break;
        m_batch.push_back(m_retry.front());
        m_retry.pop_front();
    }
    // A rate change waits until the refused points are out: they were
    // sent before it.
    bool queueTheRate = false;
    if (m_retry.empty() && !m_sourceDone) {
        const int wanted = room - int(m_batch.size());
        m_points.resize(size_t(std::max(wanted, 0)));
        const int given =
            wanted > 0 && m_source ? std::max(0, std::min(m_source(m_points.data(), wanted), wanted)) : 0;
        if (given < wanted)
            m_sourceDone = true;
        queueTheRate = changeRate && m_batch.empty() && given > 0;
        for (int i = 0; i < given; ++i)
            m_batch.push_back({m_points[size_t(i)], queueTheRate && i == 0});
    }
    if (m_batch.empty())
        return QByteArray();
    QByteArray out;
    if (queueTheRate) {
        // The rate first, then the point that applies it.
        out = command(EtherDream::queueRate(m_settings.rate), nowUs);
        m_rates.push_back(m_settings.rate);
        m_rateChangeDue = false;
    }
    const int rateChangeAt = m_batch.front().changesRate ? 0 : -1;
    m_points.resize(m_batch.size());
    for (size_t i = 0; i < m_batch.size(); ++i)
        m_points[i] = m_batch[i].point;
    QByteArray data;
    appendData(data, m_points.data(), int(m_batch.size()), rateChangeAt);
    m_inFlightPoints += int(m_batch.size());
    m_sent += qint64(m_batch.size());
    m_inFlight.push_back({std::move(m_batch), true});
    m_batch = {};
    return out + command(data, nowUs);
}

QByteArray EtherDreamSession::poll(qint64 nowUs, bool mayQueueData)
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
        const bool moreToSend = !m_sourceDone || !m_retry.empty();
        if (!moreToSend) {
            if (m_state == State::Playing && fullness == 0 && m_awaiting.empty())
                return end();
            if (m_state == State::Playing || m_beginSent)
                return QByteArray();
        }
        // After a refusal, nothing more goes until every reply to what was
        // sent before it is in: the refused points go again first.
        if (m_refused && m_inFlight.empty())
            m_refused = false;
        QByteArray out;
        const int room = m_capacity - margin() - fullness;
        const int batch = m_retry.empty() ? minimumBatch() : std::min(minimumBatch(), int(m_retry.size()));
        // One data command at a time, and none while the begin is
        // unanswered: a refusal of one then never lets a later one in ahead
        // of its points. Each reply then follows one the DAC knows was
        // received (the command carried the acknowledgement), so the DAC's
        // TCP stack sends it at once rather than holding it back.
        const bool answered = m_inFlight.empty()
            && std::find(m_awaiting.begin(), m_awaiting.end(), Command::Begin) == m_awaiting.end();
        if (mayQueueData && moreToSend && !m_refused && answered && room >= batch)
            out = dataCommand(room, nowUs, m_rateChangeDue);
        // Playback begins once the DAC confirmed the fill: a fill it
        // refused (its buffer smaller than it claimed) would leave it
        // playing an empty buffer.
        if (m_state == State::Filling && !m_beginSent && !m_refused && m_inFlight.empty()
            && ((m_sourceDone && m_retry.empty()) || estimatedFullness(nowUs) >= startFill())) {
            m_beginSent = true;
            m_beginSentAtUs = nowUs;
            m_rates.push_back(m_settings.rate);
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
    // Nothing sent before the stop plays after it, refused or not.
    m_retry.clear();
    for (Batch &batch : m_inFlight)
        batch.resendIfRefused = false;
    return command(EtherDream::stop(), nowUs);
}

QByteArray EtherDreamSession::end()
{
    m_state = State::Ended;
    return EtherDream::stop();
}
