// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/helioslink.h"

#include "output/heliosprotocol.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// The longest sleep: a status is asked for at least this often, so a DAC
// that is gone is noticed on time.
constexpr qint64 LongestSleepUs = 50000;
// How long shutdown() waits for the stop to have left.
constexpr int ShutdownWaitMs = 100;
// A stop follows the frame whose transfer is under way: 640 points (4,480
// bytes) cross a full-speed USB in under 4 ms, so the stop reaches the DAC
// within 5 ms of the key at every rate. Only rates above 32,000 points per
// second make frames that large, and they stay 10 ms long at the least.
constexpr int QuickStopPoints = 640;

qint64 steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// What the engine's thread and the link's thread share, under mutex.
struct HeliosLink::Shared
{
    std::mutex mutex;
    // Something below changed for the link's thread.
    std::condition_variable wake;
    bool changed = false;

    // From the engine: the show's points, in order, and what to do.
    std::deque<DacPoint> points;
    bool sourceEnded = false;
    bool stopPending = false;
    bool endRequested = false;
    bool armed = false;
    quint32 rate = 30000;

    // From the link's thread.
    State state = State::Connecting;
    QString fault;
    // Points the DAC held at pendingAtUs, playing at rate.
    int pending = 0;
    qint64 pendingAtUs = 0;
    bool finished = false;
    std::condition_variable finishedWake;

    // Whether nothing taken before a stop may be sent any more: a stop or
    // the end is waiting for the link's thread. Under mutex.
    bool stopping() const { return stopPending || endRequested; }
};

namespace {

// The device as the link's thread uses it: while a stop waits, no frame
// taken before it leaves (it is dropped, as the queue's frames are) and no
// status is asked, so that the stop follows the transfer under way.
class StopFirstDevice : public HeliosDevice
{
public:
    StopFirstDevice(HeliosDevice &device, HeliosLink::Shared &shared) : m_device(device), m_shared(shared) { }

    HeliosTransfer writeFrame(const QByteArray &bytes, int timeoutMs) override
    {
        if (stopping())
            return {};
        return m_device.writeFrame(bytes, timeoutMs);
    }
    HeliosTransfer writeControl(const QByteArray &bytes, int timeoutMs) override
    {
        if (bytes == Helios::statusRequest() && stopping())
            return {HeliosTransfer::Outcome::TimedOut, QString()};
        return m_device.writeControl(bytes, timeoutMs);
    }
    HeliosTransfer readAnswer(QByteArray &answer, int timeoutMs) override
    {
        return m_device.readAnswer(answer, timeoutMs);
    }

private:
    bool stopping()
    {
        const std::lock_guard<std::mutex> locked(m_shared.mutex);
        return m_shared.stopping();
    }

    HeliosDevice &m_device;
    HeliosLink::Shared &m_shared;
};

// The link's thread: opens the DAC, then runs the session on it until the
// show or the link ends or the DAC faults, and ends the light whatever
// happened. notify wakes the engine.
void transfers(const std::shared_ptr<HeliosLink::Shared> &shared, const std::shared_ptr<HeliosTransport> &transport,
               const QString &address, const std::function<qint64()> &clockUs, const std::function<void()> &notify)
{
    HeliosLink::Shared &s = *shared;
    const auto finish = [&](DacLink::State state, const QString &fault) {
        {
            const std::lock_guard<std::mutex> locked(s.mutex);
            if (state == DacLink::State::Faulted) {
                s.state = state;
                s.fault = fault;
            } else if (s.state != DacLink::State::Faulted) {
                s.state = state;
            }
            s.pending = 0;
            s.points.clear();
            s.finished = true;
        }
        s.finishedWake.notify_all();
        notify();
    };

    QString problem;
    std::unique_ptr<HeliosDevice> device = Helios::openDevice(*transport, address, &problem);
    if (!device) {
        finish(DacLink::State::Faulted, problem);
        return;
    }
    StopFirstDevice guarded(*device, s);
    bool tookPoints = false;
    const auto source = [&s, &tookPoints](DacPoint *out, int count) -> int {
        const std::lock_guard<std::mutex> locked(s.mutex);
        // Points taken now would leave after the stop that waits.
        if (s.stopping())
            return -1;
        if (qsizetype(s.points.size()) < count && !s.sourceEnded)
            return -1;
        const int given = int(std::min<qsizetype>(count, qsizetype(s.points.size())));
        std::copy_n(s.points.begin(), given, out);
        s.points.erase(s.points.begin(), s.points.begin() + given);
        tookPoints = true;
        return given;
    };
    HeliosSession::Settings settings;
    settings.quickStopPoints = QuickStopPoints;
    {
        const std::lock_guard<std::mutex> locked(s.mutex);
        settings.rate = s.rate;
        settings.armed = s.armed && !s.stopPending;
        if (!s.endRequested)
            s.state = DacLink::State::Streaming;
    }
    HeliosSession session(guarded, settings, source);
    notify();

    for (;;) {
        bool stop = false;
        bool armed = false;
        quint32 rate = 0;
        {
            const std::lock_guard<std::mutex> locked(s.mutex);
            if (s.endRequested)
                break;
            stop = s.stopPending;
            s.stopPending = false;
            s.changed = false;
            armed = s.armed;
            rate = s.rate;
        }
        qint64 now = clockUs();
        if (stop)
            session.stopNow(now);
        if (rate != session.rate())
            session.setRate(rate);
        session.setArmed(armed);
        tookPoints = false;
        const qint64 wakeUs = session.step(now);
        now = clockUs();
        {
            const std::lock_guard<std::mutex> locked(s.mutex);
            s.pending = session.estimatedPending(now);
            s.pendingAtUs = now;
        }
        const HeliosSession::State state = session.state();
        if (state == HeliosSession::State::Faulted || state == HeliosSession::State::Ended)
            break;
        if (tookPoints)
            notify();
        std::unique_lock<std::mutex> locked(s.mutex);
        const qint64 sleepUs = std::clamp<qint64>(wakeUs - now, 0, LongestSleepUs);
        s.wake.wait_for(locked, std::chrono::microseconds(sleepUs), [&s] { return s.changed; });
    }

    // Whatever ended it, a DAC that still listens stops and goes dark (a
    // session that ended by itself already did).
    if (session.state() != HeliosSession::State::Ended)
        session.end();
    device.reset();
    if (session.state() == HeliosSession::State::Faulted)
        finish(DacLink::State::Faulted, session.fault());
    else
        finish(DacLink::State::Ended, QString());
}

} // namespace

HeliosLink::HeliosLink(std::shared_ptr<HeliosTransport> transport, std::function<qint64()> clockUs)
    : m_transport(std::move(transport)), m_clockUs(clockUs ? std::move(clockUs) : std::function<qint64()>(steadyUs)),
      m_shared(std::make_shared<Shared>())
{
}

HeliosLink::~HeliosLink()
{
    // A link dropped without end() still leaves the DAC stopped and dark.
    end();
    if (m_thread.joinable())
        m_thread.join();
}

void HeliosLink::open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs)
{
    Q_UNUSED(nowUs)
    m_info = device;
    m_settings = settings;
    m_source = source;
    m_state = State::Connecting;
    {
        const std::lock_guard<std::mutex> locked(m_shared->mutex);
        m_shared->rate = settings.rate;
        m_shared->armed = settings.armed;
    }
    // Opening the device waits for its answers: on the link's thread.
    const auto notify = [this] { QMetaObject::invokeMethod(this, &DacLink::activity, Qt::QueuedConnection); };
    m_thread = std::thread(transfers, m_shared, m_transport, device.host, m_clockUs, notify);
}

int HeliosLink::framePoints() const
{
    HeliosSession::Settings settings;
    settings.rate = m_settings.rate;
    settings.quickStopPoints = QuickStopPoints;
    return HeliosSession::framePoints(settings);
}

void HeliosLink::takeThreadState()
{
    const std::lock_guard<std::mutex> locked(m_shared->mutex);
    if (m_state == State::Faulted || m_state == State::Ended)
        return;
    switch (m_shared->state) {
    case State::Faulted:
        m_state = State::Faulted;
        m_fault = m_shared->fault;
        break;
    case State::Ended:
        // The show ended and played out (an end() of ours set the state
        // already).
        m_state = State::Ended;
        break;
    case State::Streaming:
        m_state = State::Streaming;
        break;
    case State::Connecting:
        break;
    }
}

void HeliosLink::refill()
{
    if (m_sourceDone || !m_source.fill)
        return;
    const int frame = framePoints();
    qsizetype room = 0;
    {
        const std::lock_guard<std::mutex> locked(m_shared->mutex);
        // One point more: the one a frame may hold back for the next.
        room = qsizetype(QueuedFrames) * frame + 1 - qsizetype(m_shared->points.size());
    }
    // Whole frames' worth at a time, not a few points per poll.
    if (room < frame)
        return;
    m_fill.resize(size_t(room));
    const int given = m_source.fill(m_fill.data(), int(room));
    {
        const std::lock_guard<std::mutex> locked(m_shared->mutex);
        m_shared->points.insert(m_shared->points.end(), m_fill.begin(), m_fill.begin() + std::max(given, 0));
        if (given < room) {
            m_sourceDone = true;
            m_shared->sourceEnded = true;
        }
        m_shared->changed = true;
    }
    m_shared->wake.notify_one();
}

qint64 HeliosLink::poll(qint64 nowUs)
{
    Q_UNUSED(nowUs)
    if (m_state == State::Faulted || m_state == State::Ended)
        return LongestSleepUs;
    takeThreadState();
    if (m_state != State::Streaming)
        return LongestSleepUs;
    refill();
    // The thread wakes the engine as it takes points; until then, about
    // half a frame.
    return std::clamp<qint64>(qint64(framePoints()) * 500000 / std::max<quint32>(m_settings.rate, 1), 1000,
                              LongestSleepUs);
}

int HeliosLink::estimatedFullness(qint64 nowUs) const
{
    Q_UNUSED(nowUs)
    const std::lock_guard<std::mutex> locked(m_shared->mutex);
    const qint64 played = (m_clockUs() - m_shared->pendingAtUs) * m_settings.rate / 1000000;
    return int(m_shared->points.size()) + int(std::max<qint64>(m_shared->pending - std::max<qint64>(played, 0), 0));
}

int HeliosLink::bufferCapacity() const
{
    return m_state == State::Streaming ? (2 + QueuedFrames) * framePoints() + 1 : 0;
}

void HeliosLink::stopNow(qint64 nowUs)
{
    Q_UNUSED(nowUs)
    m_settings.armed = false;
    if (m_state == State::Faulted || m_state == State::Ended)
        return;
    {
        const std::lock_guard<std::mutex> locked(m_shared->mutex);
        // Nothing queued before the stop goes out after it.
        m_shared->points.clear();
        m_shared->stopPending = true;
        m_shared->armed = false;
        m_shared->pending = 0;
        m_shared->changed = true;
    }
    m_shared->wake.notify_one();
}

void HeliosLink::setRate(quint32 rate, qint64 nowUs)
{
    Q_UNUSED(nowUs)
    m_settings.rate = rate;
    {
        // Each frame carries its rate: the next one plays at the new one.
        const std::lock_guard<std::mutex> locked(m_shared->mutex);
        m_shared->rate = rate;
        m_shared->changed = true;
    }
    m_shared->wake.notify_one();
}

void HeliosLink::setArmed(bool armed)
{
    m_settings.armed = armed;
    {
        const std::lock_guard<std::mutex> locked(m_shared->mutex);
        m_shared->armed = armed;
        m_shared->changed = true;
    }
    m_shared->wake.notify_one();
}

void HeliosLink::end()
{
    {
        const std::lock_guard<std::mutex> locked(m_shared->mutex);
        m_shared->endRequested = true;
        m_shared->points.clear();
        m_shared->armed = false;
        m_shared->changed = true;
    }
    m_shared->wake.notify_one();
    if (m_state != State::Faulted)
        m_state = State::Ended;
}

void HeliosLink::shutdown()
{
    end();
    std::unique_lock<std::mutex> locked(m_shared->mutex);
    m_shared->finishedWake.wait_for(locked, std::chrono::milliseconds(ShutdownWaitMs),
                                    [this] { return m_shared->finished; });
}
