// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ElidedLabel;
class FileWatcher;
class FrameDocument;
class InfoWindow;
class QAction;
class QMenu;
class QStatusBar;
class QWidget;

// The desktop comforts around the window: the next and previous file of the
// folder (File > Next File, Previous File), reading the open file again when
// it changes on disk (with a report in the status bar when that fails), and
// the places of the tool windows (beside the window the first time, where
// the user left them later).
//
// The window opens what openRequested() names, tells followFile() of every
// open, and runs its frame-update sequence after reloaded().
class DesktopController : public QObject
{
    Q_OBJECT

public:
    // window: the main window, which the tool windows open beside; document
    // and information: what a reload reads into, or restores on failure.
    DesktopController(QWidget *window, FrameDocument &document, InfoWindow &information);
    ~DesktopController() override;

    // Next File and Previous File, at the end of menu, which shows whether
    // there is such a file whenever it opens.
    void addFileActions(QMenu *menu);
    // The file report goes to the left of bar.
    void setStatusBar(QStatusBar *bar);

    // A file was opened (path absolute), or failed to open: the folder to
    // step through, and the file watched while it is loaded.
    void followFile(const QString &path, bool loaded);
    // Reads the followed file again now, as when it changed on disk.
    void reloadFile();
    // What the status bar reports of the open file (empty: nothing).
    QString fileStatus() const;

    // A tool window, kept under settingsKey; the others are avoided when
    // one of them is first placed.
    void addToolWindow(QWidget &tool, const QString &settingsKey);
    // Places tool before it is shown: the first time only.
    void placeToolWindow(QWidget &tool);
    // Keeps the place of tool (it closes).
    void saveToolWindow(const QWidget &tool) const;
    // Keeps the places of the tool windows shown (the program ends).
    void saveVisibleToolWindows() const;

signals:
    void openRequested(const QString &path);
    // Around a reload: before it, the work on the frames shown stops; after
    // it (whether the file was read or the frames before came back), the
    // window shows the document as it is.
    void aboutToReload();
    void reloaded();

private:
    struct ToolWindow
    {
        QPointer<QWidget> window;
        QString settingsKey;
        bool placed = false;
    };

    void openSibling(int step);
    void updateFileActions();
    void setFileStatus(const QString &text);
    ToolWindow *toolWindow(const QWidget &tool);

    QWidget *m_window;
    FrameDocument &m_document;
    InfoWindow &m_information;
    QAction *m_nextAction = nullptr;
    QAction *m_previousAction = nullptr;
    QPointer<ElidedLabel> m_statusLabel; // the status bar owns it once added
    FileWatcher *m_watcher = nullptr;
    QString m_path; // the file opened last, also when it failed
    QList<ToolWindow> m_toolWindows;
};
