// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framestats.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

class QSettings;

// The time source and the wake-up of playback. Behind this seam tests move
// time by hand and decide when the wake-up comes.
class PlaybackClock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Nanoseconds of a monotonic clock (its zero is of no meaning).
    virtual qint64 now() const = 0;
    // Asks for one woke() at `time` or as soon after it as can be; replaces
    // the wake-up asked for before.
    virtual void wakeAt(qint64 time) = 0;
    virtual void cancelWake() = 0;

signals:
    void woke();
};

// The clock of the running program: a monotonic elapsed timer, and a
// precise single-shot timer. The timer counts whole milliseconds; it is set
// to go off a little before the time asked for, and the rest (under about
// a millisecond and a half) is slept to the nanosecond, so a wake-up comes
// neither early nor a timer tick late.
class SteadyPlaybackClock : public PlaybackClock
{
    Q_OBJECT

public:
    explicit SteadyPlaybackClock(QObject *parent = nullptr);

    qint64 now() const override;
    void wakeAt(qint64 time) override;
    void cancelWake() override;

private:
    void timedOut();

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    qint64 m_wake = 0;
};

// Frames in time. Each frame lasts 1/rate seconds by frame rate, or its
// point count / rate seconds by scan rate (as long as a projector needs to
// scan it once; a frame without points lasts as one point). Time is kept by
// absolute deadlines, computed exactly from the start of playing, so it does
// not drift whatever the cost of showing a frame: after N frames the
// deadline is the start plus the sum of their durations (to the
// nanosecond). When a wake-up comes late, the frame whose time it is gets
// shown and the frames between are skipped and counted, never delayed.
// Frames shorter than the shortest interval between two shown frames (about
// what the screen can show) are passed over in time without being counted.
//
// The frames themselves are reached through two functions (their count and
// each one's point count); showing a frame is the owner's business, asked
// for with frameDue().
class Playback : public QObject
{
    Q_OBJECT

public:
    enum class Timing { FrameRate, ScanRate };
    Q_ENUM(Timing)
    enum class EndMode { Loop, Once, Bounce };
    Q_ENUM(EndMode)

    static constexpr int MinFrameRate = 1;
    static constexpr int MaxFrameRate = 120;
    static constexpr int DefaultFrameRate = 30;
    static constexpr int MinScanRate = FrameStats::MinScanRate;
    static constexpr int MaxScanRate = FrameStats::MaxScanRate;
    static constexpr int DefaultScanRate = FrameStats::DefaultScanRate;

    // The steps of Faster and Slower, slowest first.
    static const QVector<int> &frameRateLadder();
    static const QVector<int> &scanRateLadder();
    // The next rung above (below) rate, or rate itself at the end of the ladder.
    static int fasterRate(const QVector<int> &ladder, int rate);
    static int slowerRate(const QVector<int> &ladder, int rate);

    // The texts kept in the settings.
    static QString timingName(Timing timing);
    static QString endModeName(EndMode mode);

    explicit Playback(QObject *parent = nullptr);
    ~Playback() override;

    // Takes the clock over; playing stops.
    void setClock(std::unique_ptr<PlaybackClock> clock);
    PlaybackClock &clock() const { return *m_clock; }

    using FrameCount = std::function<int()>;
    using PointCount = std::function<int(int index)>;
    void setFrames(FrameCount count, PointCount points);

    // Reads "PlayTiming", "FrameRate", "ScanRate" and "PlayEnd"; a missing
    // value, one of another type or out of range gives the default.
    void readSettings(const QSettings &settings);
    // The timing and rates the settings hold, as readSettings takes them (a
    // value out of range or not a number gives the default).
    struct Rates
    {
        Timing timing = Timing::FrameRate;
        int frameRate = DefaultFrameRate;
        int scanRate = DefaultScanRate;
    };
    static Rates storedRates(const QSettings &settings);

    Timing timing() const { return m_timing; }
    void setTiming(Timing timing);
    int frameRate() const { return m_frameRate; }
    void setFrameRate(int framesPerSecond); // clamped to 1..120
    int scanRate() const { return m_scanRate; }
    void setScanRate(int pointsPerSecond); // clamped to 1,000..100,000
    EndMode endMode() const { return m_endMode; }
    void setEndMode(EndMode mode);

    // The rate of the current timing, and its steps along the ladder.
    int rate() const;
    bool canGoFaster() const;
    bool canGoSlower() const;
    void faster();
    void slower();

    // The shortest time between two shown frames, in nanoseconds.
    void setMinimumInterval(qint64 nanoseconds);
    qint64 minimumInterval() const { return m_minimumInterval; }

    // How long frame index lasts in the current timing, in nanoseconds
    // (rounded down; the deadlines themselves are exact).
    qint64 frameDuration(int index) const;

    bool isPlaying() const { return m_playing; }
    // Starts playing at frame from (at the first frame when Play Once is
    // asked for on the last one); frameDue() for it comes at once.
    void play(int from);
    void stop();
    // The frame shown was changed by other means (stepping by hand): playing
    // goes on from index, which now starts its full duration. Nothing
    // happens when not playing or when index is the play position already.
    void moveTo(int index);

    int position() const { return m_position; }
    // When the frame at the play position was due, on the clock.
    qint64 positionDeadline() const { return m_slotStart; }
    // When the next frame is due.
    qint64 nextDeadline() const { return m_slotEnd; }
    // Since playing last started: frames shown (frameDue() emitted), frames
    // skipped because showing could not keep up, frames passed over because
    // they were too short to be shown.
    int shownFrames() const { return m_shown; }
    int skippedFrames() const { return m_skipped; }
    int passedOverFrames() const { return m_passedOver; }

signals:
    // Show frame index now.
    void frameDue(int index);
    void playingChanged(bool playing);
    void timingChanged(Playback::Timing timing);
    void frameRateChanged(int framesPerSecond);
    void scanRateChanged(int pointsPerSecond);
    void endModeChanged(Playback::EndMode mode);

private:
    void wake();
    int frameCount() const;
    qint64 units(int index) const;
    // Starts the slot of the play position at time.
    void startSlotAt(qint64 time);
    // The frame after the play position in the end mode, -1 after the last
    // frame of Play Once.
    int nextPosition();
    qint64 wakeTarget() const;
    void rateChanged();

    std::unique_ptr<PlaybackClock> m_clock;
    FrameCount m_frameCount;
    PointCount m_pointCount;

    Timing m_timing = Timing::FrameRate;
    int m_frameRate = DefaultFrameRate;
    int m_scanRate = DefaultScanRate;
    EndMode m_endMode = EndMode::Loop;
    qint64 m_minimumInterval = 12'500'000;

    bool m_playing = false;
    int m_position = 0;
    int m_direction = 1;
    qint64 m_slotStart = 0;
    qint64 m_slotEnd = 0;
    qint64 m_remainder = 0;   // of the exact deadline, in 1/rate nanoseconds
    qint64 m_shownTarget = 0; // the time the last shown frame was meant for
    int m_shown = 0;
    int m_skipped = 0;
    int m_passedOver = 0;
};
