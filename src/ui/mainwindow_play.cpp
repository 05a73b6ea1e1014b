// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Playback: the Play menu, its settings and the status-bar field. The
// timing itself is Playback's; the window shows the frames it asks for
// through the one frame-update sequence.
#include "ui/mainwindow.h"

#include "model/framedocument.h"
#include "ui/analysistablemodel.h"
#include "ui/dialogs.h"
#include "ui/elidedlabel.h"
#include "ui/lasercontroller.h"
#include "ui/playback.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>

namespace {

// Returns 0 for an index outside the frame list, such as -1 when no frame is current. Playback
// raises any count below one to one, so a frame with no points still lasts one point's time.
int pointCountOf(const FrameDocument &document, int index)
{
    const QList<Frame> &frames = document.frames();
    return index >= 0 && index < frames.size() ? frames.at(index).pointCount() : 0;
}

// The shortcut text is translated in the "MainWindow" context, which matches the QT_TRANSLATE_NOOP
// markings at the call sites, so a translation can move Space or the bracket keys.
QKeySequence translatedPlayKey(const char *text)
{
    return QKeySequence(QCoreApplication::translate("MainWindow", text));
}

} // namespace

void MainWindow::createPlayActions()
{
    // The window owns the Playback object. The callbacks hold a reference to the document and ask
    // for counts on each call, so a file loaded later is followed without calling setFrames again.
    // readSettings runs its setters, and the change signals they send reach nothing yet.
    framePlayback = new Playback(this);
    const FrameDocument &document = FrameDocument::instance();
    framePlayback->setFrames([&document]() { return document.frameCount(); },
                             [&document](int index) { return pointCountOf(document, index); });
    framePlayback->readSettings(QSettings());

    // Each action is owned by the window and named so that it can be found by object name. Its
    // triggered signal runs the given member slot.
    auto make = [this](const char *name, const QString &text, void (MainWindow::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // A QActionGroup is exclusive by default, so checking one action of the group unchecks the
    // others.
    auto checkable = [](QAction *action, QActionGroup *group, bool checked) {
        action->setCheckable(true);
        group->addAction(action);
        action->setChecked(checked);
    };

    playPlayPauseAction = make("playPlayPauseAction", tr("&Play"), &MainWindow::playPlayPause);
    playPlayPauseAction->setShortcut(translatedPlayKey(QT_TRANSLATE_NOOP("MainWindow", "Space")));

    auto *timing = new QActionGroup(this);
    // The initial checks come from the stored settings that were just read, before any change
    // signal is connected.
    const bool byScanRate = framePlayback->timing() == Playback::Timing::ScanRate;
    playByFrameRateAction = make("playByFrameRateAction", tr("By &Frame Rate"), &MainWindow::playByFrameRate);
    checkable(playByFrameRateAction, timing, !byScanRate);
    playByScanRateAction = make("playByScanRateAction", tr("By &Scan Rate"), &MainWindow::playByScanRate);
    checkable(playByScanRateAction, timing, byScanRate);

    playFrameRateAction = make("playFrameRateAction", tr("Frame &Rate..."), &MainWindow::playFrameRate);
    playScanRateAction = make("playScanRateAction", tr("Scan R&ate..."), &MainWindow::playScanRate);
    playFasterAction = make("playFasterAction", tr("Fas&ter"), &MainWindow::playFaster);
    playFasterAction->setShortcut(translatedPlayKey(QT_TRANSLATE_NOOP("MainWindow", "]")));
    playSlowerAction = make("playSlowerAction", tr("Slo&wer"), &MainWindow::playSlower);
    playSlowerAction->setShortcut(translatedPlayKey(QT_TRANSLATE_NOOP("MainWindow", "[")));

    auto *end = new QActionGroup(this);
    const Playback::EndMode mode = framePlayback->endMode();
    playLoopAction = make("playLoopAction", tr("&Loop"), &MainWindow::playLoop);
    checkable(playLoopAction, end, mode == Playback::EndMode::Loop);
    playOnceAction = make("playOnceAction", tr("Play &Once"), &MainWindow::playOnce);
    checkable(playOnceAction, end, mode == Playback::EndMode::Once);
    playBounceAction = make("playBounceAction", tr("&Bounce"), &MainWindow::playBounce);
    checkable(playBounceAction, end, mode == Playback::EndMode::Bounce);

    // Settings are written when they change, never by merely starting: the
    // connections come after the stored values are read.
    connect(framePlayback, &Playback::frameDue, this, &MainWindow::playFrameDue);
    // Beam persistence is on only while playing. The menu text switches between Play and Pause,
    // and the Faster/Slower state and the status field are refreshed.
    connect(framePlayback, &Playback::playingChanged, this, [this](bool playing) {
        setBeamPersistence(playing);
        playPlayPauseAction->setText(playing ? tr("&Pause") : tr("&Play"));
        updatePlayActions();
        updatePlayStatus();
    });
    connect(framePlayback, &Playback::timingChanged, this, [this](Playback::Timing timing) {
        QSettings().setValue(QStringLiteral("PlayTiming"), Playback::timingName(timing));
        (timing == Playback::Timing::ScanRate ? playByScanRateAction : playByFrameRateAction)->setChecked(true);
        updatePlayActions();
        updatePlayStatus();
    });
    connect(framePlayback, &Playback::frameRateChanged, this, [this](int rate) {
        QSettings().setValue(QStringLiteral("FrameRate"), rate);
        updatePlayActions();
        updatePlayStatus();
    });
    connect(framePlayback, &Playback::scanRateChanged, this, [this](int rate) {
        QSettings().setValue(QStringLiteral("ScanRate"), rate);
        updatePlayActions();
        updatePlayStatus();
        // The analysis figures follow the scanner's rate.
        setScanRate(rate);
    });
    connect(framePlayback, &Playback::endModeChanged, this, [this](Playback::EndMode mode) {
        QSettings().setValue(QStringLiteral("PlayEnd"), Playback::endModeName(mode));
        // Loop is the fallback for any other mode, the same default that endModeName uses.
        QAction *checked = mode == Playback::EndMode::Once ? playOnceAction
            : mode == Playback::EndMode::Bounce            ? playBounceAction
                                                           : playLoopAction;
        checked->setChecked(true);
    });
}

void MainWindow::createPlayMenu()
{
    // Three separated blocks: play or pause, then the two timing modes, then the rates and speed
    // steps, then the three end modes.
    QMenu *play = menuBar()->addMenu(tr("&Play"));
    play->addAction(playPlayPauseAction);
    play->addSeparator();
    play->addAction(playByFrameRateAction);
    play->addAction(playByScanRateAction);
    play->addSeparator();
    play->addAction(playFrameRateAction);
    play->addAction(playScanRateAction);
    play->addAction(playFasterAction);
    play->addAction(playSlowerAction);
    play->addSeparator();
    play->addAction(playLoopAction);
    play->addAction(playOnceAction);
    play->addAction(playBounceAction);
}

void MainWindow::createPlayStatus()
{
    // After the position label; shown only while playing. One width for
    // every text, so that nothing moves while the figures change: that of
    // the usual texts; a longer one loses its last part.
    playStatusLabel = new ElidedLabel;
    playStatusLabel->setObjectName(QStringLiteral("playStatusLabel"));
    playStatusLabel->setAlignment(Qt::AlignCenter);
    // The samples are formatted with the same locale as the real figures, so the decimal
    // separators and widths match.
    const QLocale locale = AnalysisTableModel::figureLocale();
    const QString byScanRate = tr("%1 kpps · %2 Hz").arg(locale.toString(88.888), locale.toString(888.8, 'f', 1));
    const QString byFrameRate = tr("%1 · %2 skipped").arg(tr("%1 fps").arg(88)).arg(88);
    // Both samples are measured with the label's own font, and the wider one sets the label's
    // width.
    const QFontMetrics metrics = playStatusLabel->fontMetrics();
    playStatusLabel->setSampleText(
        metrics.horizontalAdvance(byScanRate) > metrics.horizontalAdvance(byFrameRate) ? byScanRate : byFrameRate);
    // A permanent widget is added after the ones already there, so this call comes after
    // createStatusBar for the field to sit after the position label.
    statusBar()->addPermanentWidget(playStatusLabel, 0);
    updatePlayActions();
    updatePlayStatus();
}

void MainWindow::playFrameDue(int index)
{
    // While a projector plays, the frame it scans.
    FrameDocument::instance().setCurrentIndex(laserController->frameToShow(index));
    // Runs the same display update as manual navigation, so the slider, label, menus, Information
    // window and projector all follow the played frame.
    updateFrameDisplays();
    // The views paint now, when the frame is due: a requested update waits
    // for the platform's next update slot, some milliseconds later. The
    // status bar follows with that update.
    if (QWidget *central = centralWidget())
        central->repaint();
}

// Called after the current frame was changed outside playback. moveTo does nothing when playback
// is stopped or already at that index; otherwise it restarts the play position from the new frame.
void MainWindow::updatePlayback()
{
    // Equal to the play position when playback itself moved the frame.
    framePlayback->moveTo(FrameDocument::instance().currentIndex());
    updatePlayActions();
    updatePlayStatus();
}

void MainWindow::updatePlayActions()
{
    // Until both the Play action and the status field exist, this does nothing; createPlayStatus
    // calls it again once they are made.
    if (!playPlayPauseAction || !playStatusLabel)
        return;
    // While playing, the action stays enabled so it can still pause. Otherwise it needs at least
    // one frame, because play() returns at once on an empty document.
    playPlayPauseAction->setEnabled(framePlayback->isPlaying() || FrameDocument::instance().frameCount() > 0);
    // At the top or bottom of the current rate ladder the matching step is disabled.
    playFasterAction->setEnabled(framePlayback->canGoFaster());
    playSlowerAction->setEnabled(framePlayback->canGoSlower());
}

void MainWindow::updatePlayStatus()
{
    if (!playStatusLabel)
        return;
    if (!framePlayback->isPlaying()) {
        // The field is cleared as well as hidden, so no stale figures remain for the next time it
        // shows.
        playStatusLabel->clear();
        playStatusLabel->hide();
        return;
    }
    QString text;
    if (framePlayback->timing() == Playback::Timing::ScanRate) {
        const FrameDocument &document = FrameDocument::instance();
        const int rate = framePlayback->scanRate();
        // How often a projector would draw the frame on show at this rate.
        const int points = std::max(1, pointCountOf(document, document.currentIndex()));
        // The same figure as the frame's own in the status bar.
        text = tr("%1 kpps · %2 Hz")
                   .arg(AnalysisTableModel::figureLocale().toString(rate / 1000.0, 'g', QLocale::FloatingPointShortest),
                        AnalysisTableModel::refreshHzText(points, rate));
    } else {
        text = tr("%1 fps").arg(framePlayback->frameRate());
    }
    // The skipped count is added only when it is not zero.
    if (const int skipped = framePlayback->skippedFrames())
        text = tr("%1 · %2 skipped").arg(text).arg(skipped);
    playStatusLabel->setText(text);
    playStatusLabel->show();
}

void MainWindow::playPlayPause()
{
    if (framePlayback->isPlaying()) {
        framePlayback->stop();
        return;
    }
    // Frames much shorter than the screen can show are passed over.
    const QScreen *shownOn = screen();
    // A screen that reports no refresh rate, or one below 1 Hz, is treated as 60 Hz.
    const qreal refresh = shownOn && shownOn->refreshRate() >= 1 ? shownOn->refreshRate() : 60.0;
    // Three quarters of a refresh period: at 60 Hz that is 0.75e9 / 60 = 12,500,000 ns, or 12.5
    // ms.
    framePlayback->setMinimumInterval(qint64(0.75e9 / refresh));
    // Play starts from the frame now on show; Playback adjusts this start on the last frame for
    // Once and Bounce.
    framePlayback->play(FrameDocument::instance().currentIndex());
}

void MainWindow::playByFrameRate()
{
    framePlayback->setTiming(Playback::Timing::FrameRate);
}

void MainWindow::playByScanRate()
{
    framePlayback->setTiming(Playback::Timing::ScanRate);
}

void MainWindow::playFrameRate()
{
    bool ok = false;
    // The dialog limits input to the allowed range. Cancel leaves ok false and the rate unchanged,
    // and setFrameRate clamps again.
    const int rate = Dialogs::getInteger(this, tr("Frame Rate"), tr("Frames per second:"), framePlayback->frameRate(),
                                         Playback::MinFrameRate, Playback::MaxFrameRate, &ok);
    if (ok)
        framePlayback->setFrameRate(rate);
}

void MainWindow::playScanRate()
{
    bool ok = false;
    // As with the frame rate, the input is kept in range and a cancel changes nothing.
    const int rate = Dialogs::getInteger(this, tr("Scan Rate"), tr("Points per second:"), framePlayback->scanRate(),
                                         Playback::MinScanRate, Playback::MaxScanRate, &ok);
    if (ok)
        framePlayback->setScanRate(rate);
}

void MainWindow::playFaster()
{
    // Moves one step up the ladder of the timing in use; the change signal then updates the menu,
    // the status field and the stored setting.
    framePlayback->faster();
}

void MainWindow::playSlower()
{
    framePlayback->slower();
}

void MainWindow::playLoop()
{
    // The checked end-mode item and the stored value follow through endModeChanged, which fires
    // only if the mode actually changes.
    framePlayback->setEndMode(Playback::EndMode::Loop);
}

void MainWindow::playOnce()
{
    framePlayback->setEndMode(Playback::EndMode::Once);
}

void MainWindow::playBounce()
{
    framePlayback->setEndMode(Playback::EndMode::Bounce);
}
