// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/loadprogress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// How often, at most, a running load lets the window handle its events.
constexpr qint64 EventIntervalMilliseconds = 50;

LoadProgress::Clock &installedClock()
{
    static LoadProgress::Clock clock;
    return clock;
}

qint64 now()
{
    if (const LoadProgress::Clock &clock = installedClock())
        return clock();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

int runningLoads = 0;

} // namespace

LoadProgress::Clock LoadProgress::setClock(Clock clock)
{
    return std::exchange(installedClock(), std::move(clock));
}

bool LoadProgress::loadRunning()
{
    return runningLoads > 0;
}

LoadProgress::LoadProgress(QWidget *parent, const QString &fileName)
    : m_parent(parent), m_fileName(fileName), m_start(now())
{
    ++runningLoads;
}

LoadProgress::~LoadProgress()
{
    --runningLoads;
}

FrameDocument::Progress LoadProgress::callback()
{
    return [this](qint64 bytesRead, qint64 totalBytes) { return report(bytesRead, totalBytes); };
}

bool LoadProgress::report(qint64 bytesRead, qint64 totalBytes)
{
    const qint64 time = now();
    if (!m_dialog) {
        if (time - m_start < DelayMilliseconds)
            return true;
        while ((totalBytes >> m_shift) > std::numeric_limits<int>::max())
            ++m_shift;
        m_dialog = std::make_unique<QProgressDialog>(m_parent);
        m_dialog->setWindowTitle(QStringLiteral("Quorvane"));
        m_dialog->setLabelText(
            QCoreApplication::translate("LoadProgress", "Loading %1").arg(QFileInfo(m_fileName).fileName()));
        // Nothing else may happen in the program while the document fills.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setRange(0, int(totalBytes >> m_shift));
        m_dialog->show();
        m_lastEvents = time - EventIntervalMilliseconds;
    }
    m_dialog->setValue(int(std::clamp<qint64>(bytesRead, 0, totalBytes) >> m_shift));
    if (time - m_lastEvents >= EventIntervalMilliseconds) {
        m_lastEvents = time;
        QCoreApplication::processEvents();
    }
    return !m_dialog->wasCanceled();
}
