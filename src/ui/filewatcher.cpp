// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/filewatcher.h"

#include <QFileInfo>

namespace {
int &delay()
{
    static int milliseconds = 300;
    return milliseconds;
}
} // namespace

FileWatcher::FileWatcher(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FileWatcher::settled);
    // A folder where many files change at once is looked at once.
    m_folderTimer.setSingleShot(true);
    connect(&m_folderTimer, &QTimer::timeout, this, &FileWatcher::folderChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatcher::fileEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatcher::folderEvent);
}

int FileWatcher::settleDelay()
{
    return delay();
}

void FileWatcher::setSettleDelay(int milliseconds)
{
    delay() = std::max(0, milliseconds);
}

void FileWatcher::watch(const QString &path)
{
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_timer.stop();
    m_folderTimer.stop();
    m_dirty = false;
    m_path = path;
    m_stamp = stampOf(path);
    if (path.isEmpty())
        return;
    if (m_stamp.exists)
        m_watcher.addPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
}

FileWatcher::Stamp FileWatcher::stampOf(const QString &path)
{
    Stamp stamp;
    if (path.isEmpty())
        return stamp;
    const QFileInfo info(path);
    stamp.exists = info.isFile();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
        stamp.metadataChanged = info.metadataChangeTime();
    }
    return stamp;
}

void FileWatcher::noteChange()
{
    m_dirty = true;
    // Every further change restarts the wait: a file is read again only
    // once its writer has been quiet for a moment.
    m_timer.start(delay());
}

void FileWatcher::fileEvent()
{
    noteChange();
}

void FileWatcher::folderEvent()
{
    m_folderTimer.start(delay());
    // Most changes in the folder concern other files. A file replaced by a
    // rename shows here, with another inode the file watch no longer sees.
    if (m_dirty || !(stampOf(m_path) == m_stamp))
        noteChange();
}

void FileWatcher::settleNow()
{
    m_timer.stop();
    settled();
}

void FileWatcher::settled()
{
    if (!m_dirty || m_path.isEmpty())
        return;
    m_dirty = false;
    m_stamp = stampOf(m_path);
    // A file replaced by a rename is another file: follow the new one.
    if (m_stamp.exists && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    emit changed();
}
