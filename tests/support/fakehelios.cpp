// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/fakehelios.h"

#include "output/heliosprotocol.h"

#include <chrono>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

QStringList FakeHelios::logWithout(const QString &entry) const
{
    QStringList left = log;
    left.removeAll(entry);
    return left;
}

void FakeHelios::record(const QString &entry)
{
    log += entry;
    loggedAtNs += monotonicNs();
}

void FakeHelios::take(qint64 us)
{
    if (us <= 0)
        return;
    std::unique_lock<std::mutex> locked(mutex);
    finished.wait_for(locked, std::chrono::microseconds(us), [this] { return hurried; });
}

// Copies share nothing with what the DAC's user goes on appending to: the
// implicit sharing's check whether to copy is no synchronisation.
QStringList FakeHelios::logged() const
{
    const std::lock_guard<std::mutex> locked(mutex);
    QStringList copy;
    copy.reserve(log.size());
    for (const QString &entry : log)
        copy += QString(entry.constData(), entry.size());
    return copy;
}

QList<QByteArray> FakeHelios::framesTaken() const
{
    const std::lock_guard<std::mutex> locked(mutex);
    QList<QByteArray> copy;
    copy.reserve(frames.size());
    for (const QByteArray &frame : frames)
        copy += QByteArray(frame.constData(), frame.size());
    return copy;
}

QList<qint64> FakeHelios::loggedTimes() const
{
    const std::lock_guard<std::mutex> locked(mutex);
    return QList<qint64>(loggedAtNs.cbegin(), loggedAtNs.cend());
}

bool FakeHelios::writingFrame() const
{
    const std::lock_guard<std::mutex> locked(mutex);
    return frameUnderWay;
}

void FakeHelios::hurry()
{
    {
        const std::lock_guard<std::mutex> locked(mutex);
        hurried = true;
    }
    finished.notify_all();
}

bool FakeHeliosDevice::unplugsAt(bool frame)
{
    ++m_writes;
    if (frame)
        ++m_frames;
    if (m_writes == m_dac.goneAtWrite || (frame && m_frames == m_dac.goneAtFrame))
        m_dac.gone = true;
    return m_dac.gone;
}

HeliosTransfer FakeHeliosDevice::writeFrame(const QByteArray &bytes, int timeoutMs)
{
    Q_ASSERT(timeoutMs > 0);
    qint64 us = 0;
    {
        const std::lock_guard<std::mutex> locked(m_dac.mutex);
        if (unplugsAt(true))
            return {HeliosTransfer::Outcome::Gone, QString()};
        if (m_dac.frameTroubleFrom > 0 && m_frames >= m_dac.frameTroubleFrom)
            return m_dac.frameTrouble;
        us = qint64(m_dac.frameWriteMs) * 1000
            + (m_dac.frameBytesPerMs > 0 ? qint64(bytes.size()) * 1000 / m_dac.frameBytesPerMs : 0);
        m_dac.frameUnderWay = true;
    }
    // The whole frame arrives at the end of its transfer.
    m_dac.take(us);
    const std::lock_guard<std::mutex> locked(m_dac.mutex);
    m_dac.frameUnderWay = false;
    const int count = bytes.size() >= Helios::FrameTrailerSize
        ? quint8(bytes[bytes.size() - 3]) | quint8(bytes[bytes.size() - 2]) << 8
        : -1;
    m_dac.record(QStringLiteral("frame %1").arg(count));
    m_dac.frames += bytes;
    return {};
}

HeliosTransfer FakeHeliosDevice::writeControl(const QByteArray &bytes, int timeoutMs)
{
    Q_ASSERT(timeoutMs > 0);
    m_dac.take(m_dac.controlWriteUs);
    const std::lock_guard<std::mutex> locked(m_dac.mutex);
    if (unplugsAt(false))
        return {HeliosTransfer::Outcome::Gone, QString()};
    const quint8 command = bytes.isEmpty() ? 0 : quint8(bytes[0]);
    const quint8 value = bytes.size() > 1 ? quint8(bytes[1]) : 0;
    QByteArray answer(1, char(command | Helios::AnswerMark));
    if (bytes.size() == 2 && command == Helios::Stop) {
        m_dac.record(QStringLiteral("stop"));
        return {};
    }
    if (bytes.size() == 2 && command == Helios::Shutter) {
        m_dac.record(QStringLiteral("shutter %1").arg(value));
        return {};
    }
    if (bytes.size() == 2 && command == Helios::Status) {
        m_dac.record(QStringLiteral("status"));
        bool ready = m_dac.ready;
        if (!m_dac.readiness.empty()) {
            ready = m_dac.readiness.front();
            m_dac.readiness.pop_front();
        }
        if (m_dac.busyAfterFrames >= 0 && m_dac.frames.size() >= m_dac.busyAfterFrames)
            ready = false;
        answer += char(ready ? 1 : 0);
        if (m_dac.garbage)
            answer = QByteArray("\x42\x01\x02", 3);
    } else if (bytes.size() == 2 && command == Helios::Firmware) {
        m_dac.record(QStringLiteral("firmware?"));
        for (int shift = 0; shift < 32; shift += 8)
            answer += char(m_dac.firmware >> shift);
    } else if (bytes.size() == 2 && command == Helios::Name) {
        m_dac.record(QStringLiteral("name?"));
        answer += m_dac.name.toLatin1();
        answer += '\0';
    } else {
        m_dac.record(QString::fromLatin1(bytes.toHex(' ')));
        return {};
    }
    m_answers.push_back(answer);
    return {};
}

HeliosTransfer FakeHeliosDevice::readAnswer(QByteArray &answer, int timeoutMs)
{
    Q_ASSERT(timeoutMs > 0);
    const std::lock_guard<std::mutex> locked(m_dac.mutex);
    answer.clear();
    if (m_dac.gone)
        return {HeliosTransfer::Outcome::Gone, QString()};
    std::deque<QByteArray> &from = m_dac.waiting.empty() ? m_answers : m_dac.waiting;
    if (m_dac.silent || from.empty())
        return {HeliosTransfer::Outcome::TimedOut, QString()};
    answer = from.front();
    from.pop_front();
    return {};
}

QStringList FakeHeliosTransport::devices()
{
    QStringList places;
    for (const auto &[place, dac] : plugged)
        places += place;
    return places;
}

std::unique_ptr<HeliosDevice> FakeHeliosTransport::open(const QString &place, QString *error)
{
    for (const auto &[at, dac] : plugged) {
        if (at != place)
            continue;
        if (!dac->openError.isEmpty()) {
            if (error)
                *error = dac->openError;
            return nullptr;
        }
        return std::make_unique<FakeHeliosDevice>(*dac);
    }
    if (error)
        *error = QStringLiteral("not plugged in");
    return nullptr;
}
