// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/playbackcontroller.h"

#include "model/framedocument.h"
#include "ui/analysistablemodel.h"
#include "ui/dialogs.h"
#include "ui/elidedlabel.h"
#include "ui/playback.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace {

// Gives 0 for any index outside the frame list, such as -1 with no current frame or an index past
// the end, so Playback and the status field never read past the list.
int pointCountOf(const FrameDocument &document, int index)
{
    const QList<Frame> &frames = document.frames();
    return index >= 0 && index < frames.size() ? frames.at(index).pointCount() : 0;
}

// The shortcut text is translated under the "PlaybackController" context, the same context as the
// QT_TRANSLATE_NOOP marks, so a translation can bind the command to another key.
QKeySequence translatedKey(const char *text)
{
    return QKeySequence(QCoreApplication::translate("PlaybackController", text));
}

} // namespace

PlaybackController::PlaybackController(QWidget *window, const FrameDocument &document)
    : QObject(window), m_window(window), m_document(document)
{
    m_playback = new Playback(this);
    // Both functions hold the document by reference, so the document must outlive this Playback,
    // which this controller owns as a child.
    m_playback->setFrames([&document]() { return document.frameCount(); },
                          [&document](int index) { return pointCountOf(document, index); });
    // The stored values are read before the actions are made, because createActions takes the
    // checked timing and end mode from playback.
    m_playback->readSettings(QSettings());

    createActions();
    createMenu();

    // After the position label; shown only while playing. One width for
    // every text, so that nothing moves while the figures change: that of
    // the usual texts; a longer one loses its last part.
    m_statusLabel = new ElidedLabel;
    m_statusLabel->setObjectName(QStringLiteral("playStatusLabel"));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    // The sample texts use placeholder figures in the same locale and formats as the real texts,
    // so the width of the widest usual text can be measured in the label's font.
    const QLocale locale = AnalysisTableModel::figureLocale();
    const QString byScanRate = tr("%1 kpps · %2 Hz").arg(locale.toString(88.888), locale.toString(888.8, 'f', 1));
    const QString byFrameRate = tr("%1 · %2 skipped").arg(tr("%1 fps").arg(88)).arg(88);
    const QFontMetrics metrics = m_statusLabel->fontMetrics();
    m_statusLabel->setSampleText(
        metrics.horizontalAdvance(byScanRate) > metrics.horizontalAdvance(byFrameRate) ? byScanRate : byFrameRate);
    // Not playing yet, so updateStatus leaves the field empty and hidden.
    updateActions();
    updateStatus();

    // Settings are written when they change, never by merely starting: the
    // connections come after the stored values are read.
    connect(m_playback, &Playback::frameDue, this, &PlaybackController::frameDue);
    connect(m_playback, &Playback::playingChanged, this, [this](bool playing) {
        // Persistence follows playing. The beam clock restarts when playing starts, so the first
        // advanceBeamTime counts only time since then; the beam time itself keeps its value from
        // earlier runs.
        m_beamPersistence = playing;
        if (playing)
            m_beamClockTime = m_playback->clock().now();
        emit playingChanged(playing);
        m_playPauseAction->setText(playing ? tr("&Pause") : tr("&Play"));
        updateActions();
        updateStatus();
    });
    connect(m_playback, &Playback::timingChanged, this, [this](Playback::Timing timing) {
        QSettings().setValue(QStringLiteral("PlayTiming"), Playback::timingName(timing));
        (timing == Playback::Timing::ScanRate ? m_byScanRateAction : m_byFrameRateAction)->setChecked(true);
        updateActions();
        updateStatus();
    });
    connect(m_playback, &Playback::frameRateChanged, this, [this](int rate) {
        // Every change of rate is written at once, including each step made by Faster and Slower.
        QSettings().setValue(QStringLiteral("FrameRate"), rate);
        updateActions();
        updateStatus();
    });
    connect(m_playback, &Playback::scanRateChanged, this, [this](int rate) {
        QSettings().setValue(QStringLiteral("ScanRate"), rate);
        updateActions();
        updateStatus();
        // Only the scan rate is passed on to the window; the frame rate does not affect the
        // analysis.
        emit scanRateChanged(rate);
    });
    connect(m_playback, &Playback::endModeChanged, this, [this](Playback::EndMode mode) {
        QSettings().setValue(QStringLiteral("PlayEnd"), Playback::endModeName(mode));
        // Any mode other than Once or Bounce checks Loop.
        QAction *checked = mode == Playback::EndMode::Once ? m_onceAction
            : mode == Playback::EndMode::Bounce            ? m_bounceAction
                                                           : m_loopAction;
        checked->setChecked(true);
    });
}

PlaybackController::~PlaybackController()
{
    // Once in a status bar, the bar owns the field.
    if (m_statusLabel && !m_statusLabel->parent())
        delete m_statusLabel;
}

void PlaybackController::createActions()
{
    // Each action is a child of the controller, named so it can be found by object name. The
    // controller is the connection's context, so the slot is never called after the controller is
    // gone.
    auto make = [this](const char *name, const QString &text, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto checkable = [](QAction *action, QActionGroup *group, bool checked) {
        action->setCheckable(true);
        group->addAction(action);
        action->setChecked(checked);
    };
    // The lambdas capture this pointer by value; Playback is a child of the controller and lives
    // as long as the actions.
    Playback *playback = m_playback;

    m_playPauseAction = make("playPlayPauseAction", tr("&Play"), [this] { playPause(); });
    m_playPauseAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("PlaybackController", "Space")));

    auto *timing = new QActionGroup(this);
    const bool byScanRate = playback->timing() == Playback::Timing::ScanRate;
    m_byFrameRateAction = make("playByFrameRateAction", tr("By &Frame Rate"),
                               [playback] { playback->setTiming(Playback::Timing::FrameRate); });
    checkable(m_byFrameRateAction, timing, !byScanRate);
    m_byScanRateAction = make("playByScanRateAction", tr("By &Scan Rate"),
                              [playback] { playback->setTiming(Playback::Timing::ScanRate); });
    checkable(m_byScanRateAction, timing, byScanRate);

    m_frameRateAction = make("playFrameRateAction", tr("Frame &Rate..."), [this] { askFrameRate(); });
    m_scanRateAction = make("playScanRateAction", tr("Scan R&ate..."), [this] { askScanRate(); });
    m_fasterAction = make("playFasterAction", tr("Fas&ter"), [playback] { playback->faster(); });
    m_fasterAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("PlaybackController", "]")));
    m_slowerAction = make("playSlowerAction", tr("Slo&wer"), [playback] { playback->slower(); });
    m_slowerAction->setShortcut(translatedKey(QT_TRANSLATE_NOOP("PlaybackController", "[")));

    auto *end = new QActionGroup(this);
    const Playback::EndMode mode = playback->endMode();
    m_loopAction = make("playLoopAction", tr("&Loop"), [playback] { playback->setEndMode(Playback::EndMode::Loop); });
    checkable(m_loopAction, end, mode == Playback::EndMode::Loop);
    m_onceAction
        = make("playOnceAction", tr("Play &Once"), [playback] { playback->setEndMode(Playback::EndMode::Once); });
    checkable(m_onceAction, end, mode == Playback::EndMode::Once);
    m_bounceAction
        = make("playBounceAction", tr("&Bounce"), [playback] { playback->setEndMode(Playback::EndMode::Bounce); });
    checkable(m_bounceAction, end, mode == Playback::EndMode::Bounce);
}

void PlaybackController::createMenu()
{
    m_menu = new QMenu(tr("&Play"), m_window);
    m_menu->addAction(m_playPauseAction);
    m_menu->addSeparator();
    m_menu->addAction(m_byFrameRateAction);
    m_menu->addAction(m_byScanRateAction);
    m_menu->addSeparator();
    m_menu->addAction(m_frameRateAction);
    m_menu->addAction(m_scanRateAction);
    m_menu->addAction(m_fasterAction);
    m_menu->addAction(m_slowerAction);
    m_menu->addSeparator();
    m_menu->addAction(m_loopAction);
    m_menu->addAction(m_onceAction);
    m_menu->addAction(m_bounceAction);
}

// addPermanentWidget reparents the label to the bar at the right end. A stretch of 0 keeps the
// label at its sample width.
void PlaybackController::setStatusBar(QStatusBar *bar)
{
    bar->addPermanentWidget(m_statusLabel, 0);
    updateActions();
    updateStatus();
}

void PlaybackController::frameShown()
{
    // Equal to the play position when playback itself moved the frame.
    m_playback->moveTo(m_document.currentIndex());
    updateActions();
    updateStatus();
}

void PlaybackController::advanceBeamTime()
{
    // Outside playing, the beam time stays frozen.
    if (!m_playback->isPlaying() || !m_beamPersistence)
        return;
    const qint64 now = m_playback->clock().now();
    // The clock is monotonic, so this guards only against equal readings. A difference in
    // nanoseconds divided by 1e6 gives milliseconds, for example 16,666,667 ns gives 16.666667 ms.
    if (now > m_beamClockTime)
        m_beamTime += double(now - m_beamClockTime) / 1e6;
    m_beamClockTime = now;
    emit beamTimeChanged();
}

void PlaybackController::updateActions()
{
    // While playing, Pause stays available even if the document has lost all its frames. To start
    // playing, at least one frame is needed.
    m_playPauseAction->setEnabled(m_playback->isPlaying() || m_document.frameCount() > 0);
    m_fasterAction->setEnabled(m_playback->canGoFaster());
    m_slowerAction->setEnabled(m_playback->canGoSlower());
}

void PlaybackController::updateStatus()
{
    // The field is shown only while playing; clearing it also keeps an old figure from showing for
    // a moment when playing starts again.
    if (!m_playback->isPlaying()) {
        m_statusLabel->clear();
        m_statusLabel->hide();
        return;
    }
    QString text;
    if (m_playback->timing() == Playback::Timing::ScanRate) {
        const int rate = m_playback->scanRate();
        // How often a projector would draw the frame on show at this rate.
        const int points = std::max(1, pointCountOf(m_document, m_document.currentIndex()));
        // The same figure as the frame's own in the status bar.
        text = tr("%1 kpps · %2 Hz")
                   .arg(AnalysisTableModel::figureLocale().toString(rate / 1000.0, 'g', QLocale::FloatingPointShortest),
                        AnalysisTableModel::refreshHzText(points, rate));
    } else {
        text = tr("%1 fps").arg(m_playback->frameRate());
    }
    // The skipped count is appended only when it is not zero; it counts from the last start of
    // playing.
    if (const int skipped = m_playback->skippedFrames())
        text = tr("%1 · %2 skipped").arg(text).arg(skipped);
    m_statusLabel->setText(text);
    m_statusLabel->show();
}

void PlaybackController::playPause()
{
    if (m_playback->isPlaying()) {
        m_playback->stop();
        return;
    }
    // Frames much shorter than the screen can show are passed over.
    const QScreen *shownOn = m_window ? m_window->screen() : nullptr;
    // A missing window or screen, or a reported rate under 1 Hz, falls back to 60 Hz.
    const qreal refresh = shownOn && shownOn->refreshRate() >= 1 ? shownOn->refreshRate() : 60.0;
    // Three quarters of a refresh period. At 60 Hz this is 0.75e9 / 60 = 12,500,000 ns, the same
    // as Playback's default; at 144 Hz it is 5,208,333 ns.
    m_playback->setMinimumInterval(qint64(0.75e9 / refresh));
    // Playing starts from the frame currently shown.
    m_playback->play(m_document.currentIndex());
}

void PlaybackController::askFrameRate()
{
    bool ok = false;
    // The dialog's bounds are the same as Playback's clamp. Cancelling leaves ok false and the
    // rate unchanged.
    const int rate = Dialogs::getInteger(m_window, tr("Frame Rate"), tr("Frames per second:"), m_playback->frameRate(),
                                         Playback::MinFrameRate, Playback::MaxFrameRate, &ok);
    if (ok)
        m_playback->setFrameRate(rate);
}

void PlaybackController::askScanRate()
{
    bool ok = false;
    // Bounds are the scan-rate limits from FrameStats. An accepted value emits scanRateChanged,
    // which writes the setting and updates the analysis.
    const int rate = Dialogs::getInteger(m_window, tr("Scan Rate"), tr("Points per second:"), m_playback->scanRate(),
                                         Playback::MinScanRate, Playback::MaxScanRate, &ok);
    if (ok)
        m_playback->setScanRate(rate);
}
