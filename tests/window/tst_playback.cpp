// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Playback's schedule with a clock moved by hand: how long frames last in
// both timings, the order of the end modes, deadlines that do not drift,
// frames skipped (and counted) when showing is slow, frames passed over when
// too short to show, stepping by hand and rate changes while playing, the
// rate ladders and the settings.
#include "support/manualclock.h"
#include "ui/playback.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr qint64 Second = 1'000'000'000;
constexpr qint64 Millisecond = 1'000'000;

} // namespace

class TestPlayback : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frameDurations_data();
    void frameDurations();
    void endModes_data();
    void endModes();
    void noDrift_data();
    void noDrift();
    void slowShowingSkipsAndCounts();
    void shortFramesArePassedOver();
    void handSteppingMovesThePlayPosition();
    void rateChangeWhilePlaying();
    void stopAndRestart();
    void ladders_data();
    void ladders();
    void laddersOfThePlayback();
    void settings_data();
    void settings();

private:
    // A playback over frames with the given point counts, on a hand clock,
    // recording each frame it asks to show with the time it asked.
    void setUp(const QList<int> &points, qint64 minimumInterval = 0);
    // Runs the clock through n wake-ups.
    void wake(int n);

    QList<int> points;
    std::unique_ptr<Playback> playback;
    ManualClock *clock = nullptr;
    QList<int> shown;
    QList<qint64> shownAt;
    std::function<void(int)> onShow; // what showing costs, by the test
};

void TestPlayback::init()
{
    shown.clear();
    shownAt.clear();
    onShow = nullptr;
}

void TestPlayback::cleanup()
{
    playback.reset();
    clock = nullptr;
}

void TestPlayback::setUp(const QList<int> &pointCounts, qint64 minimumInterval)
{
    points = pointCounts;
    playback = std::make_unique<Playback>();
    auto owned = std::make_unique<ManualClock>();
    clock = owned.get();
    playback->setClock(std::move(owned));
    playback->setFrames([this]() { return int(points.size()); }, [this](int index) { return points.value(index); });
    playback->setMinimumInterval(minimumInterval);
    connect(playback.get(), &Playback::frameDue, this, [this](int index) {
        shown << index;
        shownAt << clock->now();
        if (onShow)
            onShow(index);
    });
}

void TestPlayback::wake(int n)
{
    for (int i = 0; i < n; ++i)
        QVERIFY(clock->wakeNext());
}

void TestPlayback::frameDurations_data()
{
    QTest::addColumn<bool>("byScanRate");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<qint64>("duration");

    QTest::newRow("30 fps") << false << 30 << 500 << qint64(33'333'333);
    QTest::newRow("1 fps") << false << 1 << 500 << Second;
    QTest::newRow("120 fps") << false << 120 << 500 << qint64(8'333'333);
    QTest::newRow("frame rate, empty frame") << false << 30 << 0 << qint64(33'333'333);
    QTest::newRow("frame rate, 32768 points") << false << 30 << 32768 << qint64(33'333'333);
    QTest::newRow("30 kpps, 1000 points") << true << 30000 << 1000 << qint64(33'333'333);
    QTest::newRow("30 kpps, empty frame lasts one point") << true << 30000 << 0 << qint64(33'333);
    QTest::newRow("30 kpps, one point") << true << 30000 << 1 << qint64(33'333);
    QTest::newRow("1 kpps, 32768 points") << true << 1000 << 32768 << qint64(32'768) * Millisecond;
    QTest::newRow("1 kpps, empty frame") << true << 1000 << 0 << Millisecond;
    QTest::newRow("100 kpps, 32768 points") << true << 100000 << 32768 << qint64(327'680'000);
}

// Each frame lasts its duration: the first wake-up is asked for exactly
// then, and the second frame is shown at that moment.
void TestPlayback::frameDurations()
{
    QFETCH(bool, byScanRate);
    QFETCH(int, rate);
    QFETCH(int, pointCount);
    QFETCH(qint64, duration);

    setUp({pointCount, pointCount});
    playback->setTiming(byScanRate ? Playback::Timing::ScanRate : Playback::Timing::FrameRate);
    if (byScanRate)
        playback->setScanRate(rate);
    else
        playback->setFrameRate(rate);
    QCOMPARE(playback->rate(), rate);
    QCOMPARE(playback->frameDuration(0), duration);

    const qint64 start = clock->now();
    playback->play(0);
    QCOMPARE(shown, QList<int>{0});
    QCOMPARE(clock->pendingWake(), start + duration);
    clock->runUntil(start + duration - 1);
    QCOMPARE(shown, QList<int>{0});
    clock->runUntil(start + duration);
    QCOMPARE(shown, (QList<int>{0, 1}));
    QCOMPARE(shownAt.last(), start + duration);
    QCOMPARE(playback->positionDeadline(), start + duration);
    QCOMPARE(playback->skippedFrames(), 0);
}

void TestPlayback::endModes_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<Playback::EndMode>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("order"); // the frames shown, the one at the start included
    QTest::addColumn<bool>("stopped");     // after the last of them has had its time

    using E = Playback::EndMode;
    QTest::newRow("loop, 3 frames") << 3 << E::Loop << 0 << QList<int>{0, 1, 2, 0, 1, 2, 0} << false;
    QTest::newRow("loop from the middle") << 3 << E::Loop << 1 << QList<int>{1, 2, 0, 1} << false;
    QTest::newRow("once, 3 frames") << 3 << E::Once << 0 << QList<int>{0, 1, 2} << true;
    QTest::newRow("once from the middle") << 3 << E::Once << 1 << QList<int>{1, 2} << true;
    QTest::newRow("once from the last starts over") << 3 << E::Once << 2 << QList<int>{0, 1, 2} << true;
    QTest::newRow("bounce, 3 frames") << 3 << E::Bounce << 0 << QList<int>{0, 1, 2, 1, 0, 1, 2, 1} << false;
    QTest::newRow("bounce from the last") << 3 << E::Bounce << 2 << QList<int>{2, 1, 0, 1, 2} << false;
    QTest::newRow("bounce, 2 frames") << 2 << E::Bounce << 0 << QList<int>{0, 1, 0, 1} << false;
    QTest::newRow("loop, 1 frame") << 1 << E::Loop << 0 << QList<int>{0, 0, 0} << false;
    QTest::newRow("once, 1 frame") << 1 << E::Once << 0 << QList<int>{0} << true;
    QTest::newRow("bounce, 1 frame") << 1 << E::Bounce << 0 << QList<int>{0, 0, 0} << false;
    QTest::newRow("start beyond the end") << 3 << E::Loop << 7 << QList<int>{2, 0} << false;
}

void TestPlayback::endModes()
{
    QFETCH(int, frames);
    QFETCH(Playback::EndMode, mode);
    QFETCH(int, from);
    QFETCH(QList<int>, order);
    QFETCH(bool, stopped);

    setUp(QList<int>(frames, 100));
    playback->setEndMode(mode);
    QSignalSpy playing(playback.get(), &Playback::playingChanged);
    playback->play(from);
    wake(int(order.size()) - 1);
    QCOMPARE(shown, order);
    QCOMPARE(playback->isPlaying(), true);
    // The last one's time: then the next comes, or playing ends on it.
    if (stopped) {
        QVERIFY(clock->wakeNext());
        QCOMPARE(shown, order);
        QVERIFY(!playback->isPlaying());
        QCOMPARE(playback->position(), frames - 1);
        QCOMPARE(clock->pendingWake(), ManualClock::NoWake);
        QCOMPARE(playing.count(), 2);
        QCOMPARE(playing.at(1).at(0).toBool(), false);
    } else {
        QVERIFY(clock->pendingWake() != ManualClock::NoWake);
        QCOMPARE(playing.count(), 1);
    }
    QCOMPARE(playback->skippedFrames(), 0);
    QCOMPARE(playback->shownFrames(), int(order.size()));
}

void TestPlayback::noDrift_data()
{
    QTest::addColumn<bool>("byScanRate");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("lateness");  // the most a wake-up comes late
    QTest::addColumn<int>("fewestPoints"); // 0: some frames are empty

    QTest::newRow("30 fps, on time") << false << 30 << qint64(0) << 0;
    QTest::newRow("30 fps, late by up to 20 ms") << false << 30 << 20 * Millisecond << 0;
    QTest::newRow("24 fps, late by up to 30 ms") << false << 24 << 30 * Millisecond << 0;
    QTest::newRow("30 kpps with empty frames, on time") << true << 30000 << qint64(0) << 0;
    QTest::newRow("7 kpps with empty frames, on time") << true << 7000 << qint64(0) << 0;
    // Frames of 200 points or more last 6.7 ms or more.
    QTest::newRow("30 kpps, late by up to 3 ms") << true << 30000 << 3 * Millisecond << 200;
}

// After 10,000 frames the deadline is the start plus the sum of the
// durations, exactly, however late each frame was shown; every frame is
// shown no earlier than its deadline and at most the lateness after it.
void TestPlayback::noDrift()
{
    QFETCH(bool, byScanRate);
    QFETCH(int, rate);
    QFETCH(qint64, lateness);
    QFETCH(int, fewestPoints);

    const int frames = 10000;
    QList<int> counts;
    for (int i = 0; i < 997; ++i)
        counts << (i % 5 == 0 ? fewestPoints : (i * 7919) % 1500 + 200);
    setUp(counts);
    playback->setTiming(byScanRate ? Playback::Timing::ScanRate : Playback::Timing::FrameRate);
    playback->setFrameRate(rate);
    playback->setScanRate(rate);
    quint32 seed = 12345;
    onShow = [&](int) {
        seed = seed * 1664525u + 1013904223u;
        if (lateness > 0)
            clock->advance(qint64(seed >> 8) % lateness);
    };

    const qint64 start = clock->now();
    playback->play(0);
    for (int n = 0; n < frames; ++n) {
        if (!clock->wakeNext())
            QFAIL("playback stopped");
    }
    QCOMPARE(shown.size(), frames + 1);
    QCOMPARE(playback->skippedFrames(), 0);
    QCOMPARE(playback->position(), frames % int(counts.size()));
    qint64 exact = 0; // the sum of the durations so far, in 1/rate ns
    for (int n = 0; n < frames; ++n) {
        exact += (byScanRate ? std::max(1, counts.at(n % counts.size())) : 1) * Second;
        const qint64 late = shownAt.at(n + 1) - (start + exact / rate);
        QVERIFY2(late >= 0 && late <= lateness, qPrintable(QStringLiteral("frame %1 late by %2").arg(n + 1).arg(late)));
    }
    QCOMPARE(playback->positionDeadline(), start + exact / rate);
}

// Showing a frame takes 80 ms at 30 fps: frames are skipped, counted, and
// the frame shown is always the one whose time it is; nothing is delayed.
void TestPlayback::slowShowingSkipsAndCounts()
{
    setUp(QList<int>(1000, 100), 12 * Millisecond);
    onShow = [this](int) { clock->advance(80 * Millisecond); };
    const qint64 start = clock->now();
    playback->play(0);
    clock->runUntil(start + 3 * Second);
    const qint64 period = playback->frameDuration(0);
    for (int i = 1; i < shown.size(); ++i) {
        const qint64 at = shownAt.at(i) - start;
        QCOMPARE(shown.at(i), int((at * 30 + 29) / Second)); // the frame of that moment
        QVERIFY(shown.at(i) > shown.at(i - 1));
    }
    const int due = shown.last();                 // frames whose time had come
    QVERIFY(playback->skippedFrames() > due / 2); // more than one of every 2.4
    QCOMPARE(playback->shownFrames() + playback->skippedFrames(), due + 1);
    QCOMPARE(playback->passedOverFrames(), 0);
    QVERIFY(period < 80 * Millisecond);
}

// At 100,000 points per second, 10-point frames last 0.1 ms: far shorter
// than the screen can show. Frames are shown at most every 12.5 ms, the
// others passed over in time, and none counts as skipped.
void TestPlayback::shortFramesArePassedOver()
{
    setUp(QList<int>(100000, 10), qint64(12'500'000));
    playback->setTiming(Playback::Timing::ScanRate);
    playback->setScanRate(100000);
    const qint64 start = clock->now();
    playback->play(0);
    clock->runUntil(start + Second);
    QCOMPARE(playback->skippedFrames(), 0);
    QVERIFY(shown.size() <= 81);
    QVERIFY(shown.size() >= 79);
    for (int i = 1; i < shownAt.size(); ++i) {
        QVERIFY(shownAt.at(i) - shownAt.at(i - 1) >= 12'500'000);
        QCOMPARE(shown.at(i), int((shownAt.at(i) - start) / 100'000));
    }
    QCOMPARE(playback->shownFrames() + playback->passedOverFrames(), shown.last() + 1);
}

// A frame chosen by hand while playing starts its full duration then, and
// playing goes on from it.
void TestPlayback::handSteppingMovesThePlayPosition()
{
    setUp(QList<int>(10, 100));
    const qint64 period = 33'333'333;
    playback->play(0);
    wake(2);
    QCOMPARE(shown, (QList<int>{0, 1, 2}));
    clock->advance(10 * Millisecond);
    const qint64 stepped = clock->now();
    playback->moveTo(7);
    QCOMPARE(playback->position(), 7);
    QCOMPARE(playback->positionDeadline(), stepped);
    QCOMPARE(clock->pendingWake(), stepped + period);
    QCOMPARE(shown.size(), 3); // the hand shows it, not playback
    wake(3);
    QCOMPARE(shown, (QList<int>{0, 1, 2, 8, 9, 0}));
    QCOMPARE(shownAt.at(3), stepped + period);
    QVERIFY(playback->isPlaying());

    // The play position itself, as the window reports every frame it shows:
    // nothing changes.
    const qint64 wakeBefore = clock->pendingWake();
    clock->advance(Millisecond);
    playback->moveTo(0);
    QCOMPARE(clock->pendingWake(), wakeBefore);

    // Not playing: moving does nothing.
    playback->stop();
    playback->moveTo(5);
    QCOMPARE(playback->position(), 0);
    QCOMPARE(clock->pendingWake(), ManualClock::NoWake);
}

void TestPlayback::rateChangeWhilePlaying()
{
    setUp(QList<int>(10, 3000));
    playback->play(0);
    wake(1);
    clock->advance(5 * Millisecond);
    const qint64 changed = clock->now();
    QSignalSpy rates(playback.get(), &Playback::frameRateChanged);
    playback->faster(); // 30 -> 50 fps: the frame on show gets 20 ms from now
    QCOMPARE(rates.count(), 1);
    QCOMPARE(playback->frameRate(), 50);
    QCOMPARE(clock->pendingWake(), changed + 20 * Millisecond);

    // The other timing's rate leaves the schedule alone; switching timing
    // starts the frame afresh at the new timing's duration.
    QSignalSpy scan(playback.get(), &Playback::scanRateChanged);
    playback->setScanRate(60000);
    QCOMPARE(scan.count(), 1);
    QCOMPARE(scan.first().first().toInt(), 60000);
    QCOMPARE(clock->pendingWake(), changed + 20 * Millisecond);
    playback->setTiming(Playback::Timing::ScanRate);
    QCOMPARE(clock->pendingWake(), changed + 50 * Millisecond); // 3000 points at 60 kpps
    wake(1);
    QCOMPARE(shown, (QList<int>{0, 1, 2}));
    QCOMPARE(playback->skippedFrames(), 0);
}

void TestPlayback::stopAndRestart()
{
    setUp(QList<int>(5, 100));
    QSignalSpy playing(playback.get(), &Playback::playingChanged);
    playback->play(3);
    wake(1);
    playback->stop();
    QVERIFY(!playback->isPlaying());
    QCOMPARE(clock->pendingWake(), ManualClock::NoWake);
    QVERIFY(!clock->wakeNext());
    clock->advance(Second); // nothing plays on
    QCOMPARE(shown, (QList<int>{3, 4}));
    playback->play(4);
    QCOMPARE(shown, (QList<int>{3, 4, 4}));
    QCOMPARE(playback->shownFrames(), 1);
    QCOMPARE(playing.count(), 3);

    // Nothing to play.
    points.clear();
    playback->stop();
    playback->play(0);
    QVERIFY(!playback->isPlaying());
    QCOMPARE(shown.size(), 3);
}

void TestPlayback::ladders_data()
{
    QTest::addColumn<bool>("scan");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("faster");
    QTest::addColumn<int>("slower");

    QTest::newRow("frame rate, bottom") << false << 1 << 2 << 1;
    QTest::newRow("frame rate, top") << false << 120 << 120 << 100;
    QTest::newRow("frame rate, default") << false << 30 << 50 << 25;
    QTest::newRow("frame rate, between rungs") << false << 33 << 50 << 30;
    QTest::newRow("frame rate, 24") << false << 24 << 25 << 20;
    QTest::newRow("scan rate, bottom") << true << 1000 << 2000 << 1000;
    QTest::newRow("scan rate, top") << true << 100000 << 100000 << 80000;
    QTest::newRow("scan rate, default") << true << 30000 << 40000 << 25000;
    QTest::newRow("scan rate, between rungs") << true << 12345 << 15000 << 12000;
}

void TestPlayback::ladders()
{
    QFETCH(bool, scan);
    QFETCH(int, rate);
    const QVector<int> &ladder = scan ? Playback::scanRateLadder() : Playback::frameRateLadder();
    QTEST(Playback::fasterRate(ladder, rate), "faster");
    QTEST(Playback::slowerRate(ladder, rate), "slower");
}

void TestPlayback::laddersOfThePlayback()
{
    QCOMPARE(Playback::frameRateLadder(), (QVector<int>{1, 2, 5, 10, 12, 15, 20, 24, 25, 30, 50, 60, 100, 120}));
    QCOMPARE(Playback::scanRateLadder(),
             (QVector<int>{1000, 2000, 5000, 8000, 10000, 12000, 15000, 20000, 25000, 30000, 40000, 50000, 60000, 80000,
                           100000}));
    Playback p;
    for (int i = 0; i < 20; ++i)
        p.faster();
    QCOMPARE(p.frameRate(), 120);
    QVERIFY(!p.canGoFaster());
    QVERIFY(p.canGoSlower());
    QCOMPARE(p.scanRate(), 30000); // only the rate of the current timing moves
    p.setTiming(Playback::Timing::ScanRate);
    for (int i = 0; i < 20; ++i)
        p.slower();
    QCOMPARE(p.scanRate(), 1000);
    QVERIFY(!p.canGoSlower());
    QCOMPARE(p.frameRate(), 120);

    // Rates outside the range are held to it.
    p.setScanRate(5);
    QCOMPARE(p.scanRate(), 1000);
    p.setScanRate(1'000'000);
    QCOMPARE(p.scanRate(), 100000);
    p.setFrameRate(0);
    QCOMPARE(p.frameRate(), 1);
    p.setFrameRate(-30);
    QCOMPARE(p.frameRate(), 1);
    p.setFrameRate(121);
    QCOMPARE(p.frameRate(), 120);
}

void TestPlayback::settings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("timing");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<int>("scanRate");
    QTest::addColumn<QString>("end");

    QTest::newRow("nothing stored") << QByteArray() << "FrameRate" << 30 << 30000 << "Loop";
    QTest::newRow("all stored") << QByteArray("[General]\nPlayTiming=ScanRate\nFrameRate=60\nScanRate=12000\n"
                                              "PlayEnd=Bounce\n")
                                << "ScanRate" << 60 << 12000 << "Bounce";
    QTest::newRow("the ends of the ranges") << QByteArray("[General]\nFrameRate=120\nScanRate=1000\nPlayEnd=Once\n")
                                            << "FrameRate" << 120 << 1000 << "Once";
    QTest::newRow("out of range") << QByteArray("[General]\nFrameRate=0\nScanRate=100001\n") << "FrameRate" << 30
                                  << 30000 << "Loop";
    QTest::newRow("negative and huge") << QByteArray("[General]\nFrameRate=-60\nScanRate=99999999999999999999\n")
                                       << "FrameRate" << 30 << 30000 << "Loop";
    QTest::newRow("not numbers") << QByteArray("[General]\nFrameRate=fast\nScanRate=30 kpps\nPlayEnd=Twice\n")
                                 << "FrameRate" << 30 << 30000 << "Loop";
    QTest::newRow("fractions") << QByteArray("[General]\nFrameRate=29.97\nScanRate=1e4\n") << "FrameRate" << 30 << 30000
                               << "Loop";
    QTest::newRow("names are exact") << QByteArray("[General]\nPlayTiming=scanrate\nPlayEnd=bounce\n") << "FrameRate"
                                     << 30 << 30000 << "Loop";
    QTest::newRow("lists") << QByteArray("[General]\nPlayTiming=ScanRate, ScanRate\nFrameRate=60, 60\n"
                                         "PlayEnd=Once, Once\n")
                           << "FrameRate" << 30 << 30000 << "Loop";
    QTest::newRow("broken variants") << QByteArray(
        "[General]\nPlayTiming=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4garb)\nFrameRate=@ByteArray(\\xff)\n"
        "ScanRate=@Rect(1 2 3 4)\nPlayEnd=@Invalid()\n")
                                     << "FrameRate" << 30 << 30000 << "Loop";
    QTest::newRow("in another group") << QByteArray("[Play]\nPlayTiming=ScanRate\nFrameRate=60\n") << "FrameRate" << 30
                                      << 30000 << "Loop";
}

void TestPlayback::settings()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("play.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    const QSettings stored(path, QSettings::IniFormat);
    // From two different states before: what is read does not depend on them.
    for (int before = 0; before < 2; ++before) {
        Playback p;
        p.setTiming(before ? Playback::Timing::FrameRate : Playback::Timing::ScanRate);
        p.setFrameRate(before ? 8 : 7);
        p.setScanRate(before ? 8000 : 7000);
        p.setEndMode(before ? Playback::EndMode::Bounce : Playback::EndMode::Once);
        p.readSettings(stored);
        QTEST(Playback::timingName(p.timing()), "timing");
        QTEST(p.frameRate(), "frameRate");
        QTEST(p.scanRate(), "scanRate");
        QTEST(Playback::endModeName(p.endMode()), "end");
    }
}

QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
