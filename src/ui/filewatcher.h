// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Follows one file on disk and reports once it has changed and the writing
// has settled: written in place, replaced by a rename, removed, or created
// again. The file's folder is followed too, which also tells of files
// coming and going beside it.
class FileWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FileWatcher(QObject *parent = nullptr);

    // Follows path from now on; an empty path follows nothing.
    void watch(const QString &path);
    QString path() const { return m_path; }

    // How long the file must stay unchanged before changed() is emitted, in
    // milliseconds (300 by default; tests shorten it).
    static int settleDelay();
    static void setSettleDelay(int milliseconds);

    // Whether a change waits for the writing to settle; settleNow() reports
    // it at once instead of after the delay (for tests).
    bool isWaiting() const { return m_timer.isActive(); }
    void settleNow();

signals:
    // The file changed, or went, or came back, and has been quiet since.
    void changed();
    // Something in the file's folder changed (reported once a burst of
    // changes is over).
    void folderChanged();

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QDateTime metadataChanged;
        bool operator==(const Stamp &other) const
        {
            return exists == other.exists && size == other.size && modified == other.modified
                && metadataChanged == other.metadataChanged;
        }
    };
    static Stamp stampOf(const QString &path);

    void noteChange();
    void fileEvent();
    void folderEvent();
    void settled();

    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    QTimer m_folderTimer;
    QString m_path;
    Stamp m_stamp;        // the file as last reported
    bool m_dirty = false; // a change is waiting for the writing to settle
};
