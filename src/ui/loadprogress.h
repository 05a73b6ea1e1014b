// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framedocument.h"

#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress of one load in the window. A load that is still running
// after DelayMilliseconds shows a modal dialog with the bytes read of the
// file's size and a Cancel button; Cancel makes the load end like a failed
// one, without a message. Shorter loads show nothing.
//
//   LoadProgress progress(this, fileName);
//   document.load(fileName, rows, this, progress.callback());
class LoadProgress
{
public:
    static constexpr qint64 DelayMilliseconds = 500;

    // Milliseconds from any fixed point. Tests install their own clock so
    // that no test depends on how long anything takes; an empty clock
    // restores the real one. Returns the clock installed before.
    using Clock = std::function<qint64()>;
    static Clock setClock(Clock clock);

    // True while some load runs with its progress shown this way.
    static bool loadRunning();

    LoadProgress(QWidget *parent, const QString &fileName);
    ~LoadProgress();
    LoadProgress(const LoadProgress &) = delete;
    LoadProgress &operator=(const LoadProgress &) = delete;

    // The callback to hand to the load; valid while this object lives.
    FrameDocument::Progress callback();

private:
    bool report(qint64 bytesRead, qint64 totalBytes);

    QWidget *m_parent;
    QString m_fileName;
    qint64 m_start;
    qint64 m_lastEvents = 0;
    int m_shift = 0; // bytes are shifted right by this to fit the dialog's int range
    std::unique_ptr<QProgressDialog> m_dialog;
};
