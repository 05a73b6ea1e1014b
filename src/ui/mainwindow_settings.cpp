// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The display options and the recent-file list, kept in the settings store.
#include "ui/mainwindow.h"

#include "model/framedocument.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

namespace {

// The stored list, whatever the store holds: a value of another type gives
// what QVariant makes of it (often the empty list), never a failure.
QStringList storedRecentFiles(const QSettings &settings)
{
    return settings.value(QStringLiteral("RecentFiles")).toStringList();
}

} // namespace

void MainWindow::optionsShowBlankedLines()
{
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(!document.showBlankedLines());
    optionsShowBlankedLinesAction->setChecked(document.showBlankedLines());
    QSettings().setValue(QStringLiteral("ShowBlankedLines"), document.showBlankedLines());
    repaintAll();
}

void MainWindow::optionsShowDots()
{
    FrameDocument &document = FrameDocument::instance();
    document.setShowDots(!document.showDots());
    optionsShowDotsAction->setChecked(document.showDots());
    QSettings().setValue(QStringLiteral("ShowDots"), document.showDots());
    repaintAll();
}

void MainWindow::updateRecentFileActions()
{
    const QStringList files = storedRecentFiles(QSettings());
    // Entries beyond the ninth stay in the store untouched until the next
    // successful open writes the list back.
    const int shown = int(std::min<qsizetype>(files.size(), MaxRecentFiles));
    for (int i = 0; i < shown; ++i) {
        const QString &path = files.at(i);
        // The number keeps its accelerator; a "&" of the name shows as it is.
        QString name = QFileInfo(path).fileName();
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        fileOpenRecentActions[i]->setText(tr("&%1 %2").arg(i + 1).arg(name));
        fileOpenRecentActions[i]->setData(path);
        fileOpenRecentActions[i]->setVisible(true);
    }
    for (int i = shown; i < MaxRecentFiles; ++i)
        fileOpenRecentActions[i]->setVisible(false);
}

void MainWindow::addRecentFile(const QString &path)
{
    {
        // Instances started together (a file manager opening several files
        // at once) each re-read, change and write the list: without the lock
        // the last writer drops the entries of the others. QSettings keeps a
        // lock of its own for the file, held only while it writes; this one
        // spans the whole update. When it cannot be had (a folder without
        // write access, a holder that hangs), the update goes on without it.
        const QString storeName = QSettings().fileName();
        QDir().mkpath(QFileInfo(storeName).absolutePath());
        QLockFile lock(storeName + QStringLiteral(".recent-files.lock"));
        lock.tryLock(5000);

        QSettings settings;
        QStringList files = storedRecentFiles(settings);
        files.removeAll(path);
        files.removeAll(QDir::toNativeSeparators(path));
        files.prepend(path);
        while (files.size() > MaxRecentFiles)
            files.removeLast();
        settings.setValue(QStringLiteral("RecentFiles"), files);
        settings.sync(); // written before the lock goes
    }
    updateRecentFileActions();
}
