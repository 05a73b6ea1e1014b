// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/heliossession.h"

#include "output/heliosprotocol.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int ControlTimeoutMs = 16;
// A DAC not ready yet is asked again after this long.
constexpr qint64 RetryUs = 1000;
// An answer that is not the status (one left over from an earlier question)
// is passed over, and the next one read.
constexpr int ReadsPerStatus = 2;

// A frame takes about a millisecond per kilobyte at full speed; a DAC that
// takes far longer is stuck.
int frameTimeoutMs(qsizetype bytes)
{
    return 20 + int(bytes / 100);
}

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

} // namespace

HeliosSession::HeliosSession(HeliosDevice &device, const Settings &settings, PointSource source)
    : m_device(device), m_settings(settings), m_source(std::move(source)), m_rate(settings.rate),
      m_armed(settings.armed)
{
    const QString problem = Helios::rateProblem(m_rate);
    if (!problem.isEmpty())
        failWith(problem);
}

int HeliosSession::framePoints() const
{
    Settings now = m_settings;
    now.rate = m_rate;
    return framePoints(now);
}

int HeliosSession::framePoints(const Settings &settings)
{
    qint64 points = qint64(settings.rate) * settings.frameMs / 1000;
    if (settings.quickStopPoints > 0)
        points = std::min(points, std::max<qint64>(settings.quickStopPoints, qint64(settings.rate) * MinFrameMs / 1000));
    return int(std::clamp<qint64>(points, 1, Helios::MaxFramePoints));
}

int HeliosSession::estimatedPending(qint64 nowUs) const
{
    if (m_playEndUs <= nowUs)
        return 0;
    return int(std::min<qint64>((m_playEndUs - nowUs) * m_rate / 1000000, m_sent));
}

void HeliosSession::setRate(quint32 rate)
{
    m_rate = rate;
    const QString problem = Helios::rateProblem(rate);
    if (!problem.isEmpty() && m_state != State::Faulted && m_state != State::Ended)
        failWith(problem);
}

void HeliosSession::failWith(const QString &why)
{
    m_state = State::Faulted;
    m_fault = why;
}

void HeliosSession::failDisconnected()
{
    failWith(Text::tr("The Helios DAC was disconnected."));
}

bool HeliosSession::syncShutter()
{
    if (m_shutterOpen == m_armed)
        return true;
    const HeliosTransfer sent = m_device.writeControl(Helios::shutter(m_armed), ControlTimeoutMs);
    if (sent.outcome == HeliosTransfer::Outcome::Gone) {
        failDisconnected();
        return false;
    }
    if (!sent.done()) {
        // Unknown now: told again at the next step.
        m_shutterOpen.reset();
        return false;
    }
    m_shutterOpen = m_armed;
    return true;
}

void HeliosSession::setArmed(bool armed)
{
    m_armed = armed;
    if (m_state == State::Streaming || m_state == State::Draining)
        syncShutter();
}

std::optional<bool> HeliosSession::askStatus()
{
    const HeliosTransfer asked = m_device.writeControl(Helios::statusRequest(), ControlTimeoutMs);
    if (asked.outcome == HeliosTransfer::Outcome::Gone) {
        failDisconnected();
        return std::nullopt;
    }
    if (!asked.done())
        return std::nullopt;
    for (int read = 0; read < ReadsPerStatus; ++read) {
        QByteArray answer;
        const HeliosTransfer got = m_device.readAnswer(answer, ControlTimeoutMs);
        if (got.outcome == HeliosTransfer::Outcome::Gone) {
            failDisconnected();
            return std::nullopt;
        }
        if (!got.done())
            return std::nullopt;
        if (const std::optional<bool> ready = Helios::parseStatus(answer))
            return ready;
    }
    return std::nullopt;
}

qint64 HeliosSession::step(qint64 nowUs)
{
    if (m_lastAnswerUs < 0)
        m_lastAnswerUs = nowUs;
    if (m_state == State::Faulted || m_state == State::Ended)
        return nowUs + m_settings.silenceTimeoutUs;
    if (!syncShutter()) {
        if (m_state == State::Faulted)
            return nowUs;
    }
    if (m_state == State::Draining) {
        if (nowUs < m_playEndUs)
            return m_playEndUs;
        end();
        return nowUs;
    }
    if (nowUs < m_nextPollUs)
        return m_nextPollUs;

    // A DAC that was ready for a frame it did not get yet still is.
    const std::optional<bool> ready = m_readyUnused ? std::optional<bool>(true) : askStatus();
    if (m_state == State::Faulted)
        return nowUs;
    if (!ready) {
        if (nowUs - m_lastAnswerUs >= m_settings.silenceTimeoutUs)
            failWith(Text::tr("The Helios DAC stopped answering."));
        m_nextPollUs = nowUs + RetryUs;
        return m_nextPollUs;
    }
    m_lastAnswerUs = nowUs;
    if (!*ready) {
        // Busy for a second after all it was given should have played: it
        // no longer plays.
        if (nowUs - m_playEndUs >= m_settings.silenceTimeoutUs) {
            failWith(Text::tr("The Helios DAC stopped taking frames."));
            return nowUs;
        }
        m_nextPollUs = nowUs + RetryUs;
        return m_nextPollUs;
    }
    m_readyUnused = !sendFrame(nowUs);
    if (m_readyUnused) {
        // Ready, but the points are not there yet: sent when they are.
        return nowUs + RetryUs;
    }
    if (m_state == State::Draining)
        return std::max(nowUs, m_playEndUs);
    return std::max(nowUs, m_nextPollUs);
}

bool HeliosSession::sendFrame(qint64 nowUs)
{
    const int wanted = framePoints();
    m_points.resize(size_t(wanted));
    int count = m_carry ? 1 : 0;
    if (!m_sourceDone) {
        const int given = m_source(m_points.data() + count, wanted - count);
        if (given < 0)
            return false;
        if (given < wanted - count)
            m_sourceDone = true;
        count += given;
    }
    if (m_carry) {
        m_points[0] = *m_carry;
        m_carry.reset();
    }
    if (count == 0) {
        m_state = State::Draining;
        return true;
    }
    // The last point goes first in the next frame instead: nothing is lost
    // and the rate stays as it is.
    if (Helios::firmwareMishandles(count)) {
        m_carry = m_points[size_t(count - 1)];
        --count;
    }
    const QByteArray bytes = Helios::frame(m_points.data(), count, m_rate);
    const HeliosTransfer sent = m_device.writeFrame(bytes, frameTimeoutMs(bytes.size()));
    switch (sent.outcome) {
    case HeliosTransfer::Outcome::Done:
        break;
    case HeliosTransfer::Outcome::Gone:
        failDisconnected();
        return true;
    case HeliosTransfer::Outcome::TimedOut:
        failWith(Text::tr("The Helios DAC did not take the frame in time."));
        return true;
    case HeliosTransfer::Outcome::Failed:
        failWith(Text::tr("Sending to the Helios DAC failed: %1").arg(sent.error));
        return true;
    }
    m_sent += count;
    // It plays once the one before it has played; until then the DAC holds
    // it and has no room for another.
    const qint64 startUs = std::max(nowUs, m_playEndUs);
    m_playEndUs = startUs + qint64(count) * 1000000 / m_rate;
    m_nextPollUs = startUs;
    if (m_sourceDone && !m_carry)
        m_state = State::Draining;
    return true;
}

void HeliosSession::stopNow(qint64 nowUs)
{
    if (m_state != State::Streaming && m_state != State::Draining)
        return;
    m_armed = false;
    // A point held back for the next frame was taken before the stop.
    m_carry.reset();
    const HeliosTransfer stopped = m_device.writeControl(Helios::stop(), ControlTimeoutMs);
    if (stopped.outcome == HeliosTransfer::Outcome::Gone) {
        failDisconnected();
        return;
    }
    syncShutter();
    // The DAC dropped what it held: the next frame goes at once (once it
    // says it is ready).
    m_readyUnused = false;
    m_playEndUs = nowUs;
    m_nextPollUs = nowUs;
}

void HeliosSession::end()
{
    m_armed = false;
    m_device.writeControl(Helios::stop(), ControlTimeoutMs);
    m_device.writeControl(Helios::shutter(false), ControlTimeoutMs);
    m_shutterOpen = false;
    if (m_state != State::Faulted)
        m_state = State::Ended;
}
