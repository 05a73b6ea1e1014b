// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QObject>
#include <QPointer>

class ElidedLabel;
class FrameDocument;
class Playback;
class QAction;
class QMenu;
class QStatusBar;
class QWidget;

// The window's side of playing frames in time: the Play menu with its
// actions, the settings it keeps ("PlayTiming", "FrameRate", "ScanRate",
// "PlayEnd"), the Frame Rate and Scan Rate dialogs, the status-bar field
// shown while playing, and the clock of the beam look's persistence. The
// timing itself is Playback's.
//
// The window shows the frames playback asks for (frameDue) through its
// frame-update sequence, which in turn calls frameShown() and
// advanceBeamTime() at their steps.
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs and the screen whose refresh rate
    // bounds the frames shown; document: the frames played.
    PlaybackController(QWidget *window, const FrameDocument &document);
    ~PlaybackController() override;

    Playback &playback() const { return *m_playback; }
    QMenu *menu() const { return m_menu; }
    // The field goes to the right end of bar.
    void setStatusBar(QStatusBar *bar);

    // Part of the frame-update sequence: the document's current frame was
    // changed (by playback itself or by other means); playing goes on from
    // it, and the Play commands and the status field follow.
    void frameShown();
    // Part of the frame-update sequence, later: while playing with the beam
    // look's persistence, the beam time moves on by the playback clock's
    // time since the frame shown before. Emits beamTimeChanged() then.
    void advanceBeamTime();
    // Whether the views keep the light of earlier frames (while playing),
    // and the time of that light, in milliseconds.
    bool beamPersistence() const { return m_beamPersistence; }
    double beamTime() const { return m_beamTime; }

    // Play/Pause as the menu's command does.
    void playPause();

signals:
    // Show frame index now.
    void frameDue(int index);
    // Playing started or stopped: the persistence of the beam look follows.
    void playingChanged(bool playing);
    void beamTimeChanged();
    // The scan rate of playback changed (the analysis follows the scanner).
    void scanRateChanged(int pointsPerSecond);

private:
    void createActions();
    void createMenu();
    void updateActions();
    void updateStatus();
    void askFrameRate();
    void askScanRate();

    QWidget *m_window;
    const FrameDocument &m_document;
    Playback *m_playback = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_playPauseAction = nullptr;
    QAction *m_byFrameRateAction = nullptr;
    QAction *m_byScanRateAction = nullptr;
    QAction *m_frameRateAction = nullptr;
    QAction *m_scanRateAction = nullptr;
    QAction *m_fasterAction = nullptr;
    QAction *m_slowerAction = nullptr;
    QAction *m_loopAction = nullptr;
    QAction *m_onceAction = nullptr;
    QAction *m_bounceAction = nullptr;
    QPointer<ElidedLabel> m_statusLabel; // the status bar owns it once added
    bool m_beamPersistence = false;
    double m_beamTime = 0;
    qint64 m_beamClockTime = 0; // the playback clock at the last frame shown while playing
};
