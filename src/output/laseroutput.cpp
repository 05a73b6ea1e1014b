// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/laseroutput.h"

#include "output/laseroutputworker.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

LaserOutput::LaserOutput(QObject *parent) : QObject(parent), m_shared(std::make_shared<LaserOutputShared>())
{
    qRegisterMetaType<LaserStatus>();
    qRegisterMetaType<DacInfo>();
    m_thread.setObjectName(QStringLiteral("Laser output"));
    m_worker = new LaserOutputWorker(m_shared);
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &LaserOutputWorker::statusChanged, this, &LaserOutput::statusChanged);
    connect(m_worker, &LaserOutputWorker::faulted, this, &LaserOutput::faulted);
    connect(m_worker, &LaserOutputWorker::finished, this, &LaserOutput::finished);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The projector's clock must not wait for the window's painting, nor
    // for other programs: raised as far as the system allows, from the
    // thread itself.
    connect(&m_thread, &QThread::started, m_worker, &LaserOutputWorker::raisePriority, Qt::DirectConnection);
    connect(m_worker, &LaserOutputWorker::note, this, &LaserOutput::note, Qt::QueuedConnection);
    m_thread.start(QThread::TimeCriticalPriority);
    // The dead man's switch: this thread's event loop answers while it runs.
    answer();
    m_heartbeat.setInterval(UnresponsiveMs / 5);
    m_heartbeat.setTimerType(Qt::PreciseTimer);
    connect(&m_heartbeat, &QTimer::timeout, this, &LaserOutput::answer);
    m_heartbeat.start();
}

LaserOutput::~LaserOutput()
{
    m_shared->armed = false;
    ++m_shared->disarms;
    QCoreApplication::postEvent(m_worker, new QEvent(LaserOutputWorker::ShutdownEvent), Qt::HighEventPriority);
    m_thread.wait();
}

void LaserOutput::answer()
{
    m_shared->answeredAtMs = LaserOutputShared::steadyMs();
}

void LaserOutput::setUnresponsiveTimeout(int ms)
{
    m_shared->unresponsiveMs = ms;
    m_heartbeat.setInterval(ms > 0 ? std::max(ms / 5, 1) : UnresponsiveMs / 5);
}

void LaserOutput::disarmAtOnce()
{
    m_shared->armed = false;
    ++m_shared->disarms;
    QCoreApplication::postEvent(m_worker, new QEvent(LaserOutputWorker::StopEvent), Qt::HighEventPriority);
}

void LaserOutput::setFrames(const QList<Frame> &frames)
{
    disarmAtOnce();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, frames] { worker->setFrames(frames); }, Qt::QueuedConnection);
}

void LaserOutput::setPlan(const ScanPlan &plan)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, plan] { worker->setPlan(plan); }, Qt::QueuedConnection);
}

void LaserOutput::hold(int frame)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, frame] { worker->hold(frame); }, Qt::QueuedConnection);
}

void LaserOutput::setProfile(const ProjectorProfile &profile)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, profile] { worker->setProfile(profile); }, Qt::QueuedConnection);
}

void LaserOutput::connectTo(const DacInfo &device, bool armed)
{
    disarmAtOnce();
    answer();
    std::optional<quint64> arming;
    if (armed)
        arming = m_shared->disarms.load();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, device, arming] { worker->connectTo(device, arming); }, Qt::QueuedConnection);
}

void LaserOutput::disconnectFromDevice()
{
    disarmAtOnce();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->disconnectFromDevice(); }, Qt::QueuedConnection);
}

void LaserOutput::arm()
{
    // The act of arming is an answer: a loop that was busy before is not
    // held against it.
    answer();
    const quint64 disarms = m_shared->disarms.load();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, disarms] { worker->arm(disarms); }, Qt::QueuedConnection);
}

void LaserOutput::disarm()
{
    disarmAtOnce();
}

bool LaserOutput::isArmed() const
{
    return m_shared->armed.load();
}

int LaserOutput::scanningFrame() const
{
    return m_shared->scanningFrame.load();
}

LaserStatus LaserOutput::status() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->status;
}
