// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AnalysisRunner;
class AnalysisWindow;
class FrameDocument;
class FrameFiguresLabel;
class QAction;
class QStatusBar;
class QWidget;

// The window's side of the frame analysis: the Analysis window (a top-level
// window of its own) with its Options entry, the current frame's figures in
// the status bar, the work on a thread that fills the window, and the scan
// rate the figures are worked out at (read from "ScanRate").
//
// The window calls stop() before a load and start() after it, and
// frameShown() at its step of the frame-update sequence; a row picked in
// the Analysis window comes back as frameSelected().
class AnalysisController : public QObject
{
    Q_OBJECT

public:
    // Where the Analysis window's place is kept.
    static const QString GeometryKey;

    // window: the owner of this controller; document: the frames analysed.
    AnalysisController(QWidget *window, const FrameDocument &document);
    ~AnalysisController() override;

    AnalysisWindow &analysisWindow() const { return *m_analysisWindow; }
    // Options > Show Analysis.
    QAction *showAction() const { return m_showAction; }
    // The figures go to the left end of bar's permanent fields.
    void setStatusBar(QStatusBar *bar);

    int scanRate() const { return m_scanRate; }
    // Shows the figures at another scan rate (1000 to 100000 points per
    // second; other values are ignored).
    void setScanRate(int pointsPerSecond);

    // Before a load: the work on the frames before lets go of their points,
    // so the new file can reuse their memory.
    void stop();
    // After a load (or a failed one): the frames the document holds now.
    void start();
    // Part of the frame-update sequence: the current frame's figures and
    // its row in the Analysis window.
    void frameShown();

    // Opens the Analysis window (or brings it to the front).
    void showWindow();

signals:
    // A row of the Analysis window asks for frame.
    void frameSelected(int frame);
    // The Analysis window is about to be shown: the window may place it.
    void windowAboutToShow();

private:
    void finished();

    AnalysisWindow *m_analysisWindow = nullptr; // a top-level window of its own, deleted with this
    const FrameDocument &m_document;
    QAction *m_showAction = nullptr;
    AnalysisRunner *m_runner = nullptr;
    QPointer<FrameFiguresLabel> m_status; // the status bar owns it once added
    int m_scanRate;
};
