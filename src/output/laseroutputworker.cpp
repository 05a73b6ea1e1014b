// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/laseroutputworker.h"

#include "output/scanpath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

#include <sys/socket.h>

namespace {

// A DAC that does not take the connection within this long is not there.
constexpr qint64 ConnectTimeoutUs = 3000000;
// The longest sleep while connected: the session notices a silent DAC on
// time, and the status is fresh.
constexpr int LongestSleepMs = 50;
// The longest sleep while the DAC plays: the frame it scans is known to the
// views within a hundredth of a second.
constexpr int LongestPlayingSleepMs = 10;
constexpr qint64 StatusIntervalUs = 100000;
// What the original Ether Dream advertises; newer ones say more.
constexpr int DefaultBufferCapacity = 1799;
// How long closing waits for the stop to leave and the DAC to close in turn.
constexpr int ShutdownWaitMs = 100;

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

} // namespace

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
    rebuildSequencer();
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

int LaserOutputWorker::effectiveRate() const
{
    qint64 rate = std::max(m_plan.scanRate, 1);
    rate = std::min<qint64>(rate, std::max(m_profile.clamped().maxScanRate, 1));
    if (m_device.maxRate > 0)
        rate = std::min<qint64>(rate, m_device.maxRate);
    return int(rate);
}

void LaserOutputWorker::rebuildSequencer()
{
    ScanPlan plan = m_plan;
    plan.scanRate = effectiveRate();
    plan.allowStaticBeams = m_profile.allowStaticBeams;
    m_sequencer = std::make_unique<ScanSequencer>(m_frames, plan);
    m_sequencer->setArmed(m_shared->armed.load());
    m_bridge = m_anySent;
    m_pending.clear();
    m_pendingAt = 0;
    m_finishedSent = false;
}

int LaserOutputWorker::fillPoints(DacPoint *out, int count)
{
    // Read at every batch: a disarm darkens the very next point.
    m_sequencer->setArmed(m_shared->armed.load());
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
        m_stage->apply(out, size_t(written));
    }
    return written;
}

void LaserOutputWorker::setFrames(const QList<Frame> &frames)
{
    m_frames = frames;
    rebuildSequencer();
    publish(true);
}

void LaserOutputWorker::setPlan(const ScanPlan &plan)
{
    m_plan = plan;
    const int before = m_session ? int(m_session->rate()) : 0;
    rebuildSequencer();
    const int rate = effectiveRate();
    if (m_session && before != rate) {
        // The DAC plays at one rate per stream: a new rate is a new stream.
        m_session->setRate(quint32(rate));
        const EtherDreamSession::State state = m_session->state();
        if (state == EtherDreamSession::State::Filling || state == EtherDreamSession::State::Playing)
            send(m_session->stopNow(nowUs()));
    }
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
}

void LaserOutputWorker::connectTo(const DacInfo &device)
{
    closeConnection();
    m_device = device;
    m_hasDevice = true;
    m_shared->armed = false;
    openConnection(false);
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
    // Arming is the one act that clears a DAC's emergency stop, and the one
    // action that connects again after a fault.
    const bool stopped = m_session && m_session->emergencyStopped();
    if (m_link == LaserStatus::Link::Connecting && !m_session)
        m_clearEmergencyStop = true;
    if (m_link == LaserStatus::Link::Faulted || m_link == LaserStatus::Link::Disconnected || stopped) {
        closeConnection();
        openConnection(true);
        return;
    }
    publish(true);
}

void LaserOutputWorker::openConnection(bool clearEmergencyStop)
{
    m_clearEmergencyStop = clearEmergencyStop;
    m_fault.clear();
    m_link = LaserStatus::Link::Connecting;
    m_connectingSinceUs = nowUs();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &LaserOutputWorker::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &LaserOutputWorker::readReplies);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &LaserOutputWorker::socketFailed);
    m_socket->connectToHost(m_device.host, m_device.port);
    m_timer.start(LongestSleepMs);
    publish(true);
}

void LaserOutputWorker::closeConnection()
{
    m_timer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            const bool ours = m_session && m_session->state() != EtherDreamSession::State::Ended
                && m_session->state() != EtherDreamSession::State::Faulted;
            if (ours)
                m_socket->write(m_session->end());
            m_socket->flush();
            m_socket->disconnectFromHost();
        }
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_session.reset();
}

void LaserOutputWorker::connected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    EtherDreamSession::Settings settings;
    settings.bufferCapacity = m_device.bufferCapacity > 0 ? m_device.bufferCapacity : DefaultBufferCapacity;
    settings.rate = quint32(effectiveRate());
    settings.clearEmergencyStop = m_clearEmergencyStop;
    m_clearEmergencyStop = false;
    m_session = std::make_unique<EtherDreamSession>(
        settings, [this](DacPoint *out, int count) { return fillPoints(out, count); });
    m_link = LaserStatus::Link::Connected;
    publish(true);
    tick();
}

void LaserOutputWorker::readReplies()
{
    if (!m_socket || !m_session)
        return;
    m_session->received(m_socket->readAll(), nowUs());
    tick();
}

void LaserOutputWorker::socketFailed()
{
    if (!m_socket)
        return;
    // What arrived before the end still counts: it may name the fault.
    if (m_session && m_socket->bytesAvailable() > 0)
        readReplies();
    if (!m_socket)
        return;
    if (m_link == LaserStatus::Link::Connecting)
        fail(Text::tr("Cannot reach the DAC at %1: %2").arg(m_device.url(), m_socket->errorString()), false);
    else if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        fail(Text::tr("The DAC closed the connection."), false);
    else
        fail(Text::tr("The connection to the DAC failed: %1").arg(m_socket->errorString()), false);
}

void LaserOutputWorker::send(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !m_socket)
        return;
    m_socket->write(bytes);
    // Out now, not when the event loop next runs.
    m_socket->flush();
}

void LaserOutputWorker::tick()
{
    if (!m_socket)
        return;
    const qint64 now = nowUs();
    if (!m_session) {
        if (now - m_connectingSinceUs > ConnectTimeoutUs)
            fail(Text::tr("Cannot reach the DAC at %1: %2").arg(m_device.url(), Text::tr("no answer")));
        else
            m_timer.start(LongestSleepMs);
        return;
    }
    send(m_session->poll(now));
    if (!m_session)
        return;
    switch (m_session->state()) {
    case EtherDreamSession::State::Faulted:
        fail(m_session->fault());
        return;
    case EtherDreamSession::State::Ended:
        closeConnection();
        m_shared->armed = false;
        m_link = LaserStatus::Link::Disconnected;
        publish(true);
        if (!m_finishedSent) {
            m_finishedSent = true;
            emit finished();
        }
        return;
    default:
        break;
    }
    const int fullness = m_session->estimatedFullness(now);
    m_shared->scanningFrame = m_sequencer->frameAt(m_sequencer->pointsProduced() - fullness);
    publish(false);

    // Asleep until the DAC has played a batch's worth, or answers.
    int sleepMs = LongestSleepMs;
    if (m_session->state() == EtherDreamSession::State::Playing) {
        const int room = m_session->bufferCapacity() - fullness;
        const int missing = m_session->minimumBatch() - room;
        sleepMs = missing <= 0 ? 0 : int(qint64(missing) * 1000 / std::max<quint32>(m_session->rate(), 1)) + 1;
        sleepMs = std::clamp(sleepMs, 1, LongestPlayingSleepMs);
    }
    m_timer.start(sleepMs);
}

void LaserOutputWorker::stopAtOnce()
{
    m_sequencer->setArmed(false);
    if (m_session) {
        const EtherDreamSession::State state = m_session->state();
        if (state == EtherDreamSession::State::Filling || state == EtherDreamSession::State::Playing)
            send(m_session->stopNow(nowUs()));
    }
    publish(true);
}

void LaserOutputWorker::shutdown()
{
    m_shared->armed = false;
    m_sequencer->setArmed(false);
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
    m_timer.stop();
    thread()->quit();
}

void LaserOutputWorker::fail(const QString &why, bool connectionUsable)
{
    m_shared->armed = false;
    m_sequencer->setArmed(false);
    if (m_socket) {
        m_socket->disconnect(this);
        // Whatever went wrong, a DAC that still listens stops playing.
        if (connectionUsable && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->write(EtherDream::stop());
            m_socket->flush();
            m_socket->disconnectFromHost();
        }
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_session.reset();
    m_timer.stop();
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
    status.staticBeamBlanked = m_sequencer->staticBeamBlanked() && m_session;
    status.scanRate = m_session ? int(m_session->rate()) : effectiveRate();
    status.bufferCapacity = m_session ? m_session->bufferCapacity() : 0;
    status.bufferFill = m_session ? m_session->estimatedFullness(nowUs()) : 0;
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
