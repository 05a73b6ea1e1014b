// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/playback.h"

#include <QSettings>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace {

constexpr qint64 NanosecondsPerSecond = 1'000'000'000;

// How much before a wake-up the timer is set to go off at least; the rest
// is slept.
constexpr qint64 FineWait = 500'000;

// A wake-up this far behind its deadlines walks no further frame by frame:
// the frame whose time it is starts afresh (a process stopped for a while).
constexpr int MaxStepsPerWake = 1 << 20;

// These key names must match the ones MainWindow writes when a setting changes, or stored values
// would be read back as defaults.
const QString timingKey = QStringLiteral("PlayTiming");
const QString frameRateKey = QStringLiteral("FrameRate");
const QString scanRateKey = QStringLiteral("ScanRate");
const QString endKey = QStringLiteral("PlayEnd");

// A whole number in minimum..maximum, whatever the store holds; otherwise
// fallback.
int storedRate(const QSettings &settings, const QString &key, int minimum, int maximum, int fallback)
{
    const QVariant value = settings.value(key);
    // Only strings and integer types are accepted. Anything else, such as a double or a bool,
    // gives the fallback.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return fallback;
    }
    bool ok = false;
    const qlonglong rate = value.toLongLong(&ok);
    // A string goes through toLongLong, so "30" is read as 30 while "30.5" or "abc" fails. A
    // number outside minimum..maximum, such as 5,000,000 for a frame rate, also gives the
    // fallback.
    return ok && rate >= minimum && rate <= maximum ? int(rate) : fallback;
}

QString storedName(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    // A value that is not a string becomes empty, which matches no name, so the default applies.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

SteadyPlaybackClock::SteadyPlaybackClock(QObject *parent) : PlaybackClock(parent)
{
    // now() counts nanoseconds on a monotonic timer from the clock's construction.
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SteadyPlaybackClock::timedOut);
}

qint64 SteadyPlaybackClock::now() const
{
    return m_elapsed.nsecsElapsed();
}

void SteadyPlaybackClock::wakeAt(qint64 time)
{
    m_wake = time;
    // The timer is aimed FineWait before the deadline and rounded down to whole milliseconds. For
    // a deadline 20 ms away, wait is 19,500,000 ns and the timer is set to 19 ms. The clamp keeps
    // a very distant deadline within the int the timer takes.
    const qint64 wait = time - now() - FineWait;
    const qint64 milliseconds = wait <= 0 ? 0 : wait / 1'000'000;
    m_timer.start(int(std::min<qint64>(milliseconds, INT_MAX)));
}

void SteadyPlaybackClock::timedOut()
{
    const qint64 early = m_wake - now();
    // After that rounding the timer can be up to about 1.5 ms early. Any earlier than that is
    // treated as a premature wake-up and the timer is set again for the same deadline.
    if (early > FineWait + 1'000'000) { // a timer that went off far too soon
        wakeAt(m_wake);
        return;
    }
    if (early > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(early));
    emit woke();
}

void SteadyPlaybackClock::cancelWake()
{
    m_timer.stop();
}

const QVector<int> &Playback::frameRateLadder()
{
    // Both ladders must stay in ascending order, because fasterRate and slowerRate search them
    // with binary search.
    static const QVector<int> ladder{1, 2, 5, 10, 12, 15, 20, 24, 25, 30, 50, 60, 100, 120};
    return ladder;
}

const QVector<int> &Playback::scanRateLadder()
{
    static const QVector<int> ladder{1000,  2000,  5000,  8000,  10000, 12000, 15000, 20000,
                                     25000, 30000, 40000, 50000, 60000, 80000, 100000};
    return ladder;
}

int Playback::fasterRate(const QVector<int> &ladder, int rate)
{
    // The first step above the rate. A rate between steps, such as 37 fps, goes to 50; a rate at
    // or above the top step stays as it is.
    const auto above = std::upper_bound(ladder.begin(), ladder.end(), rate);
    return above == ladder.end() ? rate : *above;
}

int Playback::slowerRate(const QVector<int> &ladder, int rate)
{
    // The step just below the first one at or above the rate: 37 goes to 30, 30 to 25, and 1 stays
    // 1.
    const auto atOrAbove = std::lower_bound(ladder.begin(), ladder.end(), rate);
    return atOrAbove == ladder.begin() ? rate : *(atOrAbove - 1);
}

QString Playback::timingName(Timing timing)
{
    return timing == Timing::ScanRate ? QStringLiteral("ScanRate") : QStringLiteral("FrameRate");
}

QString Playback::endModeName(EndMode mode)
{
    switch (mode) {
    case EndMode::Once:
        return QStringLiteral("Once");
    case EndMode::Bounce:
        return QStringLiteral("Bounce");
    default:
        return QStringLiteral("Loop");
    }
}

Playback::Playback(QObject *parent) : QObject(parent)
{
    // A steady clock is the default; setClock can replace it later.
    setClock(std::make_unique<SteadyPlaybackClock>());
}

Playback::~Playback() = default;

void Playback::setClock(std::unique_ptr<PlaybackClock> clock)
{
    // stop() cancels any wake-up pending on the old clock. During construction m_clock is still
    // empty, which stop() allows for.
    stop();
    m_clock = std::move(clock);
    connect(m_clock.get(), &PlaybackClock::woke, this, &Playback::wake);
}

void Playback::setFrames(FrameCount count, PointCount points)
{
    // The new frame source may have fewer frames than the play position, so playback stops first.
    stop();
    m_frameCount = std::move(count);
    m_pointCount = std::move(points);
}

Playback::Rates Playback::storedRates(const QSettings &settings)
{
    Rates rates;
    // Only an exact "ScanRate" changes the timing; anything else keeps the default in Rates.
    if (storedName(settings, timingKey) == timingName(Timing::ScanRate))
        rates.timing = Timing::ScanRate;
    rates.frameRate = storedRate(settings, frameRateKey, MinFrameRate, MaxFrameRate, DefaultFrameRate);
    rates.scanRate = storedRate(settings, scanRateKey, MinScanRate, MaxScanRate, DefaultScanRate);
    return rates;
}

void Playback::readSettings(const QSettings &settings)
{
    const Rates rates = storedRates(settings);
    // Going through the setters applies their clamping and sends change signals only for values
    // that differ from the current ones.
    setTiming(rates.timing);
    setFrameRate(rates.frameRate);
    setScanRate(rates.scanRate);
    const QString end = storedName(settings, endKey);
    EndMode mode = EndMode::Loop;
    for (EndMode candidate : {EndMode::Once, EndMode::Bounce}) {
        if (end == endModeName(candidate))
            mode = candidate;
    }
    setEndMode(mode);
}

void Playback::setTiming(Timing timing)
{
    if (timing == m_timing)
        return;
    m_timing = timing;
    // A running playback restarts the frame on show at the new timing.
    rateChanged();
    emit timingChanged(timing);
}

void Playback::setFrameRate(int framesPerSecond)
{
    framesPerSecond = std::clamp(framesPerSecond, MinFrameRate, MaxFrameRate);
    // The value is compared after clamping, so asking for 500 fps when already at the maximum
    // sends no signal.
    if (framesPerSecond == m_frameRate)
        return;
    m_frameRate = framesPerSecond;
    // Only the rate of the timing in use affects a running slot; the other rate is just stored.
    if (m_timing == Timing::FrameRate)
        rateChanged();
    emit frameRateChanged(framesPerSecond);
}

void Playback::setScanRate(int pointsPerSecond)
{
    pointsPerSecond = std::clamp(pointsPerSecond, MinScanRate, MaxScanRate);
    if (pointsPerSecond == m_scanRate)
        return;
    m_scanRate = pointsPerSecond;
    if (m_timing == Timing::ScanRate)
        rateChanged();
    emit scanRateChanged(pointsPerSecond);
}

void Playback::setEndMode(EndMode mode)
{
    if (mode == m_endMode)
        return;
    m_endMode = mode;
    emit endModeChanged(mode);
}

int Playback::rate() const
{
    return m_timing == Timing::ScanRate ? m_scanRate : m_frameRate;
}

bool Playback::canGoFaster() const
{
    const QVector<int> &ladder = m_timing == Timing::ScanRate ? scanRateLadder() : frameRateLadder();
    // Faster is possible only when the ladder gives a different rate; at or above the top step it
    // does not.
    return fasterRate(ladder, rate()) != rate();
}

bool Playback::canGoSlower() const
{
    const QVector<int> &ladder = m_timing == Timing::ScanRate ? scanRateLadder() : frameRateLadder();
    return slowerRate(ladder, rate()) != rate();
}

void Playback::faster()
{
    if (m_timing == Timing::ScanRate)
        setScanRate(fasterRate(scanRateLadder(), m_scanRate));
    else
        setFrameRate(fasterRate(frameRateLadder(), m_frameRate));
}

void Playback::slower()
{
    if (m_timing == Timing::ScanRate)
        setScanRate(slowerRate(scanRateLadder(), m_scanRate));
    else
        setFrameRate(slowerRate(frameRateLadder(), m_frameRate));
}

void Playback::setMinimumInterval(qint64 nanoseconds)
{
    // A negative interval counts as none.
    m_minimumInterval = std::max<qint64>(0, nanoseconds);
}

int Playback::frameCount() const
{
    // With no callback, or a negative count, there are no frames.
    return m_frameCount ? std::max(0, m_frameCount()) : 0;
}

qint64 Playback::units(int index) const
{
    // In frame-rate mode every frame is one unit long. In scan-rate mode a frame lasts its point
    // count, at least one point.
    if (m_timing == Timing::FrameRate)
        return 1;
    const int points = m_pointCount ? m_pointCount(index) : 0;
    return std::max(1, points);
}

qint64 Playback::frameDuration(int index) const
{
    // For example, 500 points at 30000 pps last 500e9 / 30000 = 16,666,666 ns, and one frame at 30
    // fps lasts 33,333,333 ns.
    return units(index) * NanosecondsPerSecond / rate();
}

void Playback::startSlotAt(qint64 time)
{
    m_slotStart = time;
    // The rest of each division is carried into the next slot so rounding does not add up. At 30
    // fps the slots are 33,333,333 (rest 10), 33,333,333 (rest 20) and 33,333,334 (rest 0), which
    // makes exactly one second. m_position must already be the frame of the new slot.
    const qint64 exact = units(m_position) * NanosecondsPerSecond + m_remainder;
    m_slotEnd = time + exact / rate();
    m_remainder = exact % rate();
}

int Playback::nextPosition()
{
    const int count = frameCount();
    if (count < 1)
        return -1;
    switch (m_endMode) {
    case EndMode::Once:
        // Once ends after the last frame, shown by returning -1.
        return m_position + 1 < count ? m_position + 1 : -1;
    case EndMode::Bounce:
        if (count == 1)
            return 0;
        // The direction reverses at either end. With 3 frames, at index 2 going forward, the next
        // one is 1.
        if (m_position + m_direction < 0 || m_position + m_direction >= count)
            m_direction = -m_direction;
        return std::clamp(m_position + m_direction, 0, count - 1);
    default:
        // Loop wraps from the last frame to the first.
        return m_position + 1 < count ? m_position + 1 : 0;
    }
}

qint64 Playback::wakeTarget() const
{
    // A frame is due at the end of its slot, but never sooner than the minimum interval after the
    // previous display target.
    return std::max(m_slotEnd, m_shownTarget + m_minimumInterval);
}

void Playback::play(int from)
{
    const int count = frameCount();
    if (count < 1)
        return;
    m_clock->cancelWake();
    m_position = std::clamp(from, 0, count - 1);
    // From the last of several frames, Once restarts at the first frame and Bounce heads backward.
    const bool atLast = count > 1 && m_position == count - 1;
    if (atLast && m_endMode == EndMode::Once)
        m_position = 0; // nothing left to play from the last frame: from the start
    m_direction = atLast && m_endMode == EndMode::Bounce ? -1 : 1;
    m_shown = 0;
    // The display counters start over with each play.
    m_skipped = 0;
    m_passedOver = 0;
    const qint64 now = m_clock->now();
    m_remainder = 0;
    startSlotAt(now);
    m_shownTarget = now;
    // playingChanged fires only on a real start. Calling play while already playing just restarts
    // from the given frame.
    const bool started = !m_playing;
    m_playing = true;
    if (started)
        emit playingChanged(true);
    ++m_shown;
    // The first frame is shown at once. frameDue handlers run synchronously and may stop playback,
    // hence the check before the wake-up is scheduled.
    emit frameDue(m_position);
    if (m_playing)
        m_clock->wakeAt(wakeTarget());
}

void Playback::stop()
{
    // Any pending wake-up is cancelled even when not playing. m_clock may still be empty during
    // construction.
    if (m_clock)
        m_clock->cancelWake();
    if (!m_playing)
        return;
    m_playing = false;
    emit playingChanged(false);
}

void Playback::moveTo(int index)
{
    // updatePlayback passes the document's index. It equals the play position when playback itself
    // moved the frame, and then nothing restarts.
    if (!m_playing || index == m_position)
        return;
    const int count = frameCount();
    if (count < 1) {
        stop();
        return;
    }
    // The chosen frame gets a fresh slot starting now, and the display grid restarts from now as
    // well.
    m_position = std::clamp(index, 0, count - 1);
    const qint64 now = m_clock->now();
    m_remainder = 0;
    startSlotAt(now);
    m_shownTarget = now;
    m_clock->wakeAt(wakeTarget());
}

void Playback::rateChanged()
{
    if (!m_playing)
        return;
    // The frame on show starts its full duration at the new rate now.
    const qint64 now = m_clock->now();
    // The rest carried from earlier slots is dropped. m_shownTarget is kept, so the minimum
    // interval still counts from the last frame shown.
    m_remainder = 0;
    startSlotAt(now);
    m_clock->wakeAt(wakeTarget());
}

void Playback::wake()
{
    if (!m_playing)
        return;
    const qint64 now = m_clock->now();
    const qint64 target = wakeTarget();
    // The deadline may have moved later since the wake-up was set, for example through the minimum
    // interval, so the clock is set again.
    if (now < target) { // woken early
        m_clock->wakeAt(target);
        return;
    }
    // Walk through every frame whose time has begun; the last one is shown,
    // those before it never were.
    int steps = 0;
    while (m_slotEnd <= now) {
        if (steps > 0) {
            // Frames passed in one wake-up that lasted at least the minimum interval could have
            // been seen, so they count as skipped. Shorter ones are passed over.
            if (frameDuration(m_position) >= m_minimumInterval)
                ++m_skipped;
            else
                ++m_passedOver;
        }
        const int next = nextPosition();
        if (next < 0) { // the end of Play Once: the last frame stays
            // If this wake-up stepped ahead, the frame reached is shown before stopping. With no
            // step, the last frame is already on show.
            if (steps > 0) {
                ++m_shown;
                emit frameDue(m_position);
            }
            stop();
            return;
        }
        m_position = next;
        ++steps;
        // After 1,048,576 steps the walk stops and the frame reached starts a fresh slot at now.
        if (steps >= MaxStepsPerWake) {
            m_remainder = 0;
            startSlotAt(now);
            break;
        }
        // The next slot starts where the previous one ended, not at now, so the frames keep their
        // exact timing.
        startSlotAt(m_slotEnd);
    }
    // Keep to the grid of wake-up times while the lateness is small, so
    // that it does not add up; start a new grid when it is not.
    m_shownTarget = now - target < m_minimumInterval ? target : now;
    ++m_shown;
    emit frameDue(m_position);
    // As in play(), a frameDue handler may have stopped playback, and then no wake-up is set.
    if (m_playing)
        m_clock->wakeAt(wakeTarget());
}
