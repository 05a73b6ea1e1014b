// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/laseroutputworker.h"

#include "output/scanpath.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The longest sleep: the status stays fresh and the frame being scanned is
// known to the views in time, whatever the link asks.
constexpr qint64 LongestSleepUs = 50000;
constexpr qint64 StatusIntervalUs = 100000;
// Replaced sequencers kept for the frame being scanned: a second's worth of
// plans sent with every frame shown.
constexpr size_t KeptRetired = 64;

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

QString normalPriorityNote()
{
    return Text::tr("The laser output runs at normal priority (the system allows no higher): "
                    "on a busy machine the DAC may run dry.");
}

} // namespace

Q_LOGGING_CATEGORY(laserOutputLog, "quorvane.output", QtInfoMsg)

const QEvent::Type LaserOutputWorker::StopEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type LaserOutputWorker::ShutdownEvent = QEvent::Type(QEvent::registerEventType());

LaserOutputWorker::LaserOutputWorker(std::shared_ptr<LaserOutputShared> shared)
    : m_shared(std::move(shared)), m_timer(this)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LaserOutputWorker::tick);
    m_stage = std::make_unique<ProfileStage>(m_profile);
    rebuildSequencer(Retire::Drop);
}

LaserOutputWorker::~LaserOutputWorker() = default;

bool LaserOutputWorker::event(QEvent *event)
{
    if (event->type() == StopEvent) {
        stopAtOnce();
        return true;
    }
    if (event->type() == ShutdownEvent) {
        shutdown();
        return true;
    }
    return QObject::event(event);
}

int LaserOutputWorker::streamingSleepMs(qint64 linkSleepUs, int bufferCapacity, int rate)
{
    qint64 sleepUs = std::min<qint64>(linkSleepUs, qint64(LongestStreamingSleepMs) * 1000);
    if (bufferCapacity > 0 && rate > 0)
        sleepUs = std::min(sleepUs, qint64(bufferCapacity) * 1000000 / rate / 4);
    return int(std::max<qint64>(sleepUs / 1000, 1));
}

LaserOutputWorker::Priority LaserOutputWorker::raiseThisThread()
{
    Priority priority = Priority::Raised;
#if defined(Q_OS_LINUX)
    // A low real-time priority is enough to come before every ordinary
    // process; the engine sleeps between its wake-ups, so it takes little.
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_min(SCHED_RR) + 9, sched_get_priority_max(SCHED_RR));
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) {
        priority = Priority::RealTime;
    } else {
        // Else as low a nice value for this thread alone as it may have.
        const id_t thread = id_t(syscall(SYS_gettid));
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, thread);
        const bool known = errno == 0;
        rlimit limit{};
        int allowed = 20;
        if (getrlimit(RLIMIT_NICE, &limit) == 0)
            allowed = limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
        priority = Priority::Normal;
        for (const int nice : {-10, std::max(allowed, -10)}) {
            if (known && nice < current && setpriority(PRIO_PROCESS, thread, nice) == 0) {
                priority = Priority::Raised;
                break;
            }
        }
    }
#endif
    if (priority == Priority::Normal) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            qCInfo(laserOutputLog, "%s", qUtf8Printable(normalPriorityNote()));
    }
    return priority;
}

void LaserOutputWorker::raisePriority()
{
    if (raiseThisThread() == Priority::Normal)
        emit note(normalPriorityNote());
}

int LaserOutputWorker::effectiveRate() const
{
    qint64 rate = std::max(m_plan.scanRate, 1);
    rate = std::min<qint64>(rate, std::max(m_profile.clamped().maxScanRate, 1));
    if (m_device.maxRate > 0)
        rate = std::min<qint64>(rate, m_device.maxRate);
    return int(rate);
}

void LaserOutputWorker::rebuildSequencer(Retire retire)
{
    if (retire == Retire::Drop) {
        m_retired.clear();
    } else if (m_sequencer && m_sequencer->pointsProduced() > 0) {
        m_retired.push_back({std::move(m_sequencer), m_pointsSent});
        // Plans change at most with every frame the window shows: more than
        // this within one buffer, and the oldest answer for what came before.
        if (m_retired.size() > KeptRetired)
            m_retired.pop_front();
    }
    ScanPlan plan = m_plan;
    plan.scanRate = effectiveRate();
    plan.allowStaticBeams = m_profile.allowStaticBeams;
    m_sequencer = std::make_unique<ScanSequencer>(m_frames, plan, m_profile);
    m_sequencer->setArmed(m_shared->armed.load());
    m_bridge = m_anySent;
    m_pending.clear();
    m_pendingAt = 0;
    m_finishedSent = false;
}

int LaserOutputWorker::fillPoints(DacPoint *out, int count)
{
    // Read at every batch: a disarm darkens the very next point.
    const bool armed = m_shared->armed.load();
    m_sequencer->setArmed(armed);
    // Nor do colours held in the delay line outlive it.
    if (!armed)
        m_stage->reset();
    int written = 0;
    while (written < count) {
        if (m_pendingAt < m_pending.size()) {
            const size_t take = std::min(m_pending.size() - m_pendingAt, size_t(count - written));
            std::copy_n(m_pending.begin() + qsizetype(m_pendingAt), take, out + written);
            m_pendingAt += take;
            written += int(take);
            continue;
        }
        if (m_bridge) {
            DacPoint first;
            if (m_sequencer->fill(&first, 1) == 0)
                break;
            m_pending.clear();
            m_pendingAt = 0;
            ScanPath::appendJump(m_pending, m_lastPoint, first);
            m_pending.push_back(first);
            m_bridge = false;
            continue;
        }
        const int given = m_sequencer->fill(out + written, count - written);
        written += given;
        if (given == 0)
            break;
    }
    if (written > 0) {
        m_lastPoint = out[written - 1];
        m_anySent = true;
        m_pointsSent += written;
        m_stage->apply(out, size_t(written));
    }
    return written;
}

void LaserOutputWorker::setFrames(const QList<Frame> &frames)
{
    m_frames = frames;
    m_stage->reset();
    rebuildSequencer(Retire::Drop);
    publish(true);
}

void LaserOutputWorker::setPlan(const ScanPlan &plan)
{
    m_plan = plan;
    rebuildSequencer(Retire::Keep);
    if (m_dac)
        m_dac->setRate(quint32(effectiveRate()), nowUs());
    publish(true);
}

void LaserOutputWorker::hold(int frame)
{
    m_sequencer->hold(frame);
}

void LaserOutputWorker::setProfile(const ProjectorProfile &profile)
{
    const bool staticBeamsChanged = profile.allowStaticBeams != m_profile.allowStaticBeams;
    const int rateBefore = effectiveRate();
    m_profile = profile;
    m_stage = std::make_unique<ProfileStage>(m_profile);
    if (staticBeamsChanged || effectiveRate() != rateBefore)
        setPlan(m_plan);
    else
        m_sequencer->setProfile(m_profile);
}

void LaserOutputWorker::connectTo(const DacInfo &device, std::optional<quint64> armedWith)
{
    closeConnection();
    m_device = device;
    m_hasDevice = true;
    // A disarm given after the arming overtook it in the queue: it wins.
    const bool armed = armedWith && m_shared->disarms.load() == *armedWith;
    m_shared->armed = armed;
    m_sequencer->setArmed(armed);
    m_stage->reset();
    openConnection(armed);
}

void LaserOutputWorker::disconnectFromDevice()
{
    m_shared->armed = false;
    closeConnection();
    m_hasDevice = false;
    m_link = LaserStatus::Link::Disconnected;
    m_fault.clear();
    publish(true);
}

void LaserOutputWorker::arm(quint64 disarmsSeen)
{
    // A disarm given after this arm overtook it in the queue: it wins.
    if (!m_hasDevice || m_shared->disarms.load() != disarmsSeen)
        return;
    m_shared->armed = true;
    m_sequencer->setArmed(true);
    if (m_dac)
        m_dac->setArmed(true);
    // Arming is the one act that clears a DAC's emergency stop, and the one
    // action that connects again after a fault.
    const bool stopped = streaming() && m_dac->emergencyStopped();
    if (m_dac && m_dac->state() == DacLink::State::Connecting)
        m_dac->setClearEmergencyStop(true);
    if (m_link == LaserStatus::Link::Faulted || m_link == LaserStatus::Link::Disconnected || stopped) {
        closeConnection();
        openConnection(true);
        return;
    }
    publish(true);
}

void LaserOutputWorker::openConnection(bool clearEmergencyStop)
{
    m_fault.clear();
    // A new stream starts dark: nothing held from the last one.
    m_stage->reset();
    m_dac = makeDacLink(m_device);
    if (!m_dac) {
        fail(Text::tr("Unknown kind of DAC: %1").arg(m_device.protocol));
        return;
    }
    m_link = LaserStatus::Link::Connecting;
    connect(m_dac.get(), &DacLink::activity, this, &LaserOutputWorker::tick);
    DacLink::Settings settings;
    settings.rate = quint32(effectiveRate());
    settings.clearEmergencyStop = clearEmergencyStop;
    settings.armed = m_shared->armed.load();
    DacLink::Source source;
    source.fill = [this](DacPoint *out, int count) { return fillPoints(out, count); };
    source.scanRemaining = [this] { return scanRemaining(); };
    m_dac->open(m_device, settings, source, nowUs());
    m_timer.start(int(LongestSleepUs / 1000));
    publish(true);
}

void LaserOutputWorker::closeConnection()
{
    m_timer.stop();
    if (!m_dac)
        return;
    m_dac->disconnect(this);
    m_dac->end();
    // Later: this may run inside one of the link's own calls.
    m_dac.release()->deleteLater();
}

int LaserOutputWorker::scanRemaining()
{
    m_sequencer->setArmed(m_shared->armed.load());
    if (m_bridge) {
        // The dark move from where the stream is to the new scan is part of
        // that scan.
        DacPoint first;
        if (m_sequencer->fill(&first, 1) == 0)
            return 0;
        m_pending.clear();
        m_pendingAt = 0;
        ScanPath::appendJump(m_pending, m_lastPoint, first);
        m_pending.push_back(first);
        m_bridge = false;
    }
    return int(m_pending.size() - m_pendingAt) + m_sequencer->scanRemaining();
}

void LaserOutputWorker::tick()
{
    if (!m_dac)
        return;
    // Light only while the program can also take it away.
    if (m_shared->armed.load() && callerUnresponsive()) {
        darken(Text::tr("The program stopped responding; the laser output was darkened."));
        return;
    }
    const qint64 now = nowUs();
    const qint64 sleepUs = m_dac->poll(now);
    switch (m_dac->state()) {
    case DacLink::State::Faulted:
        fail(m_dac->fault());
        return;
    case DacLink::State::Ended:
        closeConnection();
        m_shared->armed = false;
        m_link = LaserStatus::Link::Disconnected;
        publish(true);
        if (!m_finishedSent) {
            m_finishedSent = true;
            emit finished();
        }
        return;
    case DacLink::State::Connecting:
        m_timer.start(int(LongestSleepUs / 1000));
        return;
    case DacLink::State::Streaming:
        break;
    }
    if (m_link != LaserStatus::Link::Connected) {
        m_link = LaserStatus::Link::Connected;
        publish(true);
    }
    const int fullness = m_dac->estimatedFullness(now);
    // Until the DAC has played what it holds, the frame is as it was.
    const int scanned = frameScanned(fullness);
    if (scanned >= 0)
        m_shared->scanningFrame = scanned;
    publish(false);
    m_timer.start(streamingSleepMs(sleepUs, m_dac->bufferCapacity(), int(m_dac->rate())));
}

int LaserOutputWorker::frameScanned(int fullness)
{
    // The point the scanner is on: the last one sent, less what the DAC
    // still holds. Points sent before the present plan are a retired
    // sequencer's, until the DAC has played them all.
    const qint64 point = m_pointsSent - fullness;
    while (!m_retired.empty() && m_retired.front().end <= point)
        m_retired.pop_front();
    if (!m_retired.empty()) {
        const Retired &retired = m_retired.front();
        return retired.sequencer->frameAt(retired.sequencer->pointsProduced() - (retired.end - point));
    }
    return m_sequencer->frameAt(m_sequencer->pointsProduced() - fullness);
}

void LaserOutputWorker::stopAtOnce()
{
    m_sequencer->setArmed(false);
    m_stage->reset();
    if (streaming())
        m_dac->stopNow(nowUs());
    if (m_dac)
        m_dac->setArmed(false);
    publish(true);
}

void LaserOutputWorker::shutdown()
{
    m_shared->armed = false;
    m_sequencer->setArmed(false);
    m_timer.stop();
    if (m_dac) {
        m_dac->disconnect(this);
        m_dac->shutdown();
        m_dac.reset();
    }
    thread()->quit();
}

void LaserOutputWorker::fail(const QString &why)
{
    m_shared->armed = false;
    // A fault counts as a disarm: an arm the user gave before it, still on
    // its way here, must not light the connection made again after it.
    ++m_shared->disarms;
    m_sequencer->setArmed(false);
    m_stage->reset();
    m_timer.stop();
    if (m_dac) {
        m_dac->disconnect(this);
        m_dac.release()->deleteLater();
    }
    m_link = LaserStatus::Link::Faulted;
    m_fault = why;
    m_shared->scanningFrame = -1;
    publish(true);
    emit faulted(why);
}

bool LaserOutputWorker::callerUnresponsive() const
{
    const int limit = m_shared->unresponsiveMs.load();
    return limit > 0 && LaserOutputShared::steadyMs() - m_shared->answeredAtMs.load() > limit;
}

void LaserOutputWorker::darken(const QString &why)
{
    m_shared->armed = false;
    ++m_shared->disarms;
    m_sequencer->setArmed(false);
    m_stage->reset();
    if (streaming())
        m_dac->stopNow(nowUs());
    closeConnection();
    m_link = LaserStatus::Link::Faulted;
    m_fault = why;
    m_shared->scanningFrame = -1;
    publish(true);
    emit faulted(why);
}

void LaserOutputWorker::publish(bool now)
{
    LaserStatus status;
    status.link = m_link;
    status.device = m_device;
    status.armed = m_shared->armed.load();
    const bool live = streaming();
    status.staticBeamBlanked = m_sequencer->staticBeamBlanked() && live;
    status.scanRate = live ? int(m_dac->rate()) : effectiveRate();
    status.bufferCapacity = live ? m_dac->bufferCapacity() : 0;
    status.bufferFill = live ? m_dac->estimatedFullness(nowUs()) : 0;
    status.fault = m_fault;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->status = status;
    }
    const bool changed = status.link != m_published.link || status.armed != m_published.armed
        || status.fault != m_published.fault || status.staticBeamBlanked != m_published.staticBeamBlanked
        || status.scanRate != m_published.scanRate || status.device != m_published.device;
    const qint64 at = nowUs();
    if (!changed && !now && m_publishedAtUs >= 0 && at - m_publishedAtUs < StatusIntervalUs)
        return;
    if (!changed && now && m_publishedAtUs >= 0 && at - m_publishedAtUs < StatusIntervalUs
        && status.bufferFill == m_published.bufferFill)
        return;
    m_published = status;
    m_publishedAtUs = at;
    emit statusChanged(status);
}
