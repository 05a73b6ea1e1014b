// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/laseroutput.h"
#include "output/laseroutputworker.h"
#include "support/etherdreamstandin.h"
#include "support/framebuilding.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace FrameBuilding;
using Point = EtherDreamStandIn::Point;

namespace {

DacInfo standInDevice(const EtherDreamStandIn &standIn)
{
    return *DacInfo::fromAddress(standIn.url());
}

// A DAC with a buffer of a second at 30,000 points per second, as newer ones
// have: streams that must not run dry keep going on a busy machine.
EtherDreamStandIn::Options largeBuffer()
{
    EtherDreamStandIn::Options options;
    options.bufferCapacity = 30000;
    return options;
}

DacInfo largeBufferDevice(const EtherDreamStandIn &standIn)
{
    DacInfo device = standInDevice(standIn);
    device.bufferCapacity = 30000;
    return device;
}

Point received(int x, int y, int r = 0, int g = 0, int b = 0)
{
    return Point::expected(x, y, r, g, b);
}

QList<QByteArray> describe(const std::vector<Point> &points)
{
    return EtherDreamStandIn::describe(points);
}

// Frames of lit vertical lines, frame k at x = k × 1000: the frame a point
// belongs to shows in its position.
QList<Frame> lines(int frames, int pointsEach)
{
    QList<Frame> out;
    for (int k = 0; k < frames; ++k) {
        QList<FramePoint> points;
        for (int i = 0; i < pointsEach; ++i)
            points.append(lit(k * 1000, -10000 + 20000 * i / std::max(pointsEach - 1, 1), qRgb(0, 0, 255)));
        out.append(makeFrame(points));
    }
    return out;
}

ScanPlan endless(int rate = 30000)
{
    ScanPlan plan;
    plan.timing = ScanPlan::Timing::ScanRate;
    plan.scanRate = rate;
    return plan;
}

bool anyLit(const std::vector<Point> &points, size_t from = 0)
{
    return EtherDreamStandIn::anyLit(points, from);
}

// The index of the first command with this byte at or after `from`, -1 when none.
int indexOf(const QList<EtherDreamStandIn::Command> &commands, char byte, int from = 0)
{
    for (int i = std::max(from, 0); i < commands.size(); ++i) {
        if (commands[i].byte == byte)
            return i;
    }
    return -1;
}

} // namespace

class TestLaserOutput : public QObject
{
    Q_OBJECT

private slots:
    void aShortFileArrivesPointForPoint();
    void theProfileShapesWhatIsSent();
    void darkUntilArmed();
    void disarmPutsTheStopOnTheWire();
    void aNewRateKeepsTheStream();
    void disarmOvertakesArmingWithTheConnection();
    void newFramesDisarm();
    void emergencyStopIsClearedOnlyByArming();
    void faults_data();
    void faults();
    void aDacThatIsNotThereIsAFault();
    void reconnectingAfterAFault();
    void scanningFrameFollowsTheDac();
    void destructorEndsTheLight();
    void nothingLitOutlivesAStop_data();
    void nothingLitOutlivesAStop();
    void staticBeamsAreJudgedAfterTheProfile_data();
    void staticBeamsAreJudgedAfterTheProfile();
    void aHungWindowDarkensTheOutput();
    void wakeUpsStayWellInsideTheBuffer_data();
    void wakeUpsStayWellInsideTheBuffer();
};

void TestLaserOutput::aShortFileArrivesPointForPoint()
{
    EtherDreamStandIn standIn;
    LaserOutput output;
    QSignalSpy finished(&output, &LaserOutput::finished);
    output.setFrames({makeFrame({lit(100, 200, qRgb(255, 0, 0)), blank(-300, 400), lit(5000, -5000, qRgb(1, 2, 128))}),
                      makeFrame({lit(5000, -1000, qRgb(0, 255, 0)), lit(6000, 3000, qRgb(255, 255, 255))})});
    ScanPlan plan = endless();
    plan.passes = 1;
    output.setPlan(plan);
    // Armed with the connection: lit from the very first point.
    output.connectTo(standInDevice(standIn), true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);

    // The second frame is reached by a dark move: off where the first ends,
    // a step along the way, three points to settle where the second begins.
    const std::vector<Point> expected = {
        received(100, 200, 255, 0, 0),
        received(-300, 400),
        received(5000, -5000, 1, 2, 128),
        received(5000, -5000),
        received(5000, -3000),
        received(5000, -1000),
        received(5000, -1000),
        received(5000, -1000),
        received(5000, -1000, 0, 255, 0),
        received(6000, 3000, 255, 255, 255),
    };
    QCOMPARE(describe(standIn.points()), describe(expected));
    QCOMPARE(standIn.commandLetters(), QByteArray("p d b s"));
    const QList<EtherDreamStandIn::Command> commands = standIn.commands();
    QCOMPARE(commands[2].rate, 30000u);
    QVERIFY(!output.isArmed());
    QCOMPARE(output.status().link, LaserStatus::Link::Disconnected);
}

void TestLaserOutput::theProfileShapesWhatIsSent()
{
    EtherDreamStandIn standIn;
    LaserOutput output;
    QSignalSpy finished(&output, &LaserOutput::finished);
    ProjectorProfile profile;
    profile.flipX = true;
    profile.colourScalePercent = {100, 0, 100}; // no green
    profile.maxScanRate = 20000;
    output.setProfile(profile);
    output.setFrames({makeFrame({lit(100, 200, qRgb(255, 255, 0)), lit(-20000, 15000, qRgb(0, 0, 128))})});
    ScanPlan plan = endless(30000);
    plan.passes = 1;
    output.setPlan(plan);
    // Armed with the connection: lit from the very first point.
    output.connectTo(standInDevice(standIn), true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(describe(standIn.points()), describe({received(-100, 200, 255, 0, 0), received(20000, 15000, 0, 0, 128)}));
    // The profile's maximum bounds the plan's rate.
    const QList<EtherDreamStandIn::Command> commands = standIn.commands();
    QCOMPARE(standIn.commandLetters(), QByteArray("p d b s"));
    QCOMPARE(commands[2].rate, 20000u);
}

void TestLaserOutput::darkUntilArmed()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn));
    QTRY_VERIFY(standIn.isPlaying());
    QTRY_VERIFY(standIn.points().size() > 3000);
    const std::vector<Point> dark = standIn.points();
    QVERIFY(!anyLit(dark));
    // The scanner moves all the same: the points follow the frames.
    QVERIFY(std::any_of(dark.begin(), dark.end(), [](const Point &p) { return p.x == 1000; }));
    QVERIFY(!output.isArmed());

    output.arm();
    QTRY_VERIFY(output.isArmed());
    QTRY_VERIFY(anyLit(standIn.points(), dark.size()));
    QCOMPARE(output.status().armed, true);
    QCOMPARE(standIn.underflows(), 0);
}

void TestLaserOutput::disarmPutsTheStopOnTheWire()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn));
    output.arm();
    QTRY_VERIFY(anyLit(standIn.points()));
    QTRY_VERIFY(standIn.isPlaying());
    const int before = int(standIn.commands().size());

    output.disarm();
    QVERIFY(!output.isArmed());
    QTRY_VERIFY(indexOf(standIn.commands(), 's', before) >= 0);
    // After the stop the stream is prepared again, and stays dark.
    QTRY_VERIFY(standIn.isPlaying());
    const QList<EtherDreamStandIn::Command> commands = standIn.commands();
    const int stop = indexOf(commands, 's', before);
    const int prepare = indexOf(commands, 'p', stop);
    QVERIFY(prepare > stop);
    const int data = indexOf(commands, 'd', prepare);
    QVERIFY(data > prepare);
    QTRY_VERIFY(standIn.points().size() > size_t(commands[data].firstPoint) + 2000);
    QVERIFY(!anyLit(standIn.points(), size_t(commands[data].firstPoint)));
    QVERIFY(standIn.underflows() == 0);
}

// Esc right after a connection armed by the command line: the light never
// comes.
// A new scan rate while lit: the DAC is told to change at the next point
// sent, and the stream, the light and the connection go on.
void TestLaserOutput::aNewRateKeepsTheStream()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    output.setFrames(lines(2, 200));
    output.setPlan(endless(30000));
    output.connectTo(largeBufferDevice(standIn), true);
    QTRY_VERIFY(standIn.isPlaying());
    QTRY_VERIFY(anyLit(standIn.points()));
    const int before = int(standIn.commands().size());

    output.setPlan(endless(20000));
    QTRY_COMPARE_WITH_TIMEOUT(standIn.playingRate(), quint32(20000), 10000);
    const QList<EtherDreamStandIn::Command> commands = standIn.commands();
    const int change = indexOf(commands, 'q', before);
    QVERIFY(change >= 0);
    QCOMPARE(commands[change].rate, quint32(20000));
    const int data = indexOf(commands, 'd', change);
    QVERIFY(data > change);
    const std::vector<Point> points = standIn.points();
    QVERIFY(points[size_t(commands[data].firstPoint)].control & 0x8000);
    QVERIFY(std::none_of(commands.begin() + before, commands.end(), [](const EtherDreamStandIn::Command &command) {
        return command.byte == 's' || command.byte == 'p' || command.byte == 'b';
    }));
    QVERIFY(output.isArmed());
    QTRY_COMPARE(output.status().scanRate, 20000);
    QTRY_VERIFY(anyLit(standIn.points(), size_t(commands[data].firstPoint)));
    QCOMPARE(standIn.connections(), 1);
    QCOMPARE(standIn.underflows(), 0);
}

void TestLaserOutput::disarmOvertakesArmingWithTheConnection()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn), true);
    output.disarm();
    QTRY_VERIFY(standIn.pointsPlayed() > 3000);
    QVERIFY(!anyLit(standIn.points()));
    QVERIFY(!output.isArmed());
}

void TestLaserOutput::newFramesDisarm()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn));
    output.arm();
    QTRY_VERIFY(anyLit(standIn.points()));
    const int before = int(standIn.commands().size());
    output.setFrames(lines(3, 100));
    QVERIFY(!output.isArmed());
    QTRY_VERIFY(indexOf(standIn.commands(), 's', before) >= 0);
    // A new connection is disarmed too.
    output.arm();
    QTRY_VERIFY(output.isArmed());
    output.connectTo(largeBufferDevice(standIn));
    QVERIFY(!output.isArmed());
    QTRY_COMPARE(standIn.connections(), 2);
    QTRY_VERIFY(standIn.isPlaying());
    const size_t from = standIn.points().size();
    QTRY_VERIFY(standIn.points().size() > from + 2000);
    QVERIFY(!anyLit(standIn.points(), from));
}

void TestLaserOutput::emergencyStopIsClearedOnlyByArming()
{
    EtherDreamStandIn standIn(largeBuffer());
    standIn.pressEmergencyStop(true);
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn));
    QTRY_COMPARE(faulted.count(), 1);
    QCOMPARE(faulted.at(0).at(0).toString(), QStringLiteral("The DAC reports an emergency stop."));
    // Connecting again is no act of arming: the stop stays.
    output.connectTo(largeBufferDevice(standIn));
    QTRY_COMPARE(faulted.count(), 2);
    QCOMPARE(indexOf(standIn.commands(), 'c'), -1);
    QCOMPARE(output.status().link, LaserStatus::Link::Faulted);

    // Arming tries to clear it; while the input is held the DAC refuses.
    output.arm();
    QTRY_COMPARE(faulted.count(), 3);
    QVERIFY(indexOf(standIn.commands(), 'c') >= 0);
    QVERIFY(!output.isArmed());
    QVERIFY(standIn.points().empty());

    standIn.releaseEmergencyStopInput();
    output.arm();
    QTRY_VERIFY(anyLit(standIn.points()));
    QVERIFY(output.isArmed());
    QCOMPARE(faulted.count(), 3);
    QCOMPARE(output.status().fault, QString());
}

void TestLaserOutput::faults_data()
{
    QTest::addColumn<std::function<void(std::unique_ptr<EtherDreamStandIn> &)>>("fault");
    QTest::addColumn<QString>("message");
    using Act = std::function<void(std::unique_ptr<EtherDreamStandIn> &)>;

    QTest::newRow("vanishes") << Act([](auto &s) { s.reset(); }) << "The DAC closed the connection.";
    QTest::newRow("resets the connection")
        << Act([](auto &s) { s->resetConnection(); }) << "The DAC closed the connection.";
    QTest::newRow("silent for a second") << Act([](auto &s) { s->stall(); }) << "The DAC stopped answering.";
    QTest::newRow("underflow") << Act([](auto &s) { s->runDry(); }) << "The DAC ran out of points (underflow).";
    QTest::newRow("emergency stop") << Act([](auto &s) { s->pressEmergencyStop(); })
                                    << "The DAC reports an emergency stop.";
    QTest::newRow("garbage") << Act([](auto &s) { s->answerGarbageNext(); })
                             << "The DAC sent a reply the protocol does not allow.";
    QTest::newRow("refusal") << Act([](auto &s) { s->refuseNext('d'); }) << "The DAC refused the command 'd'.";
}

void TestLaserOutput::faults()
{
    QFETCH(std::function<void(std::unique_ptr<EtherDreamStandIn> &)>, fault);
    QFETCH(QString, message);
    auto standIn = std::make_unique<EtherDreamStandIn>(largeBuffer());
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    QSignalSpy statuses(&output, &LaserOutput::statusChanged);
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(*standIn));
    output.arm();
    QTRY_VERIFY(standIn->isPlaying());
    QTRY_VERIFY(output.isArmed());

    fault(standIn);
    QTRY_COMPARE_WITH_TIMEOUT(faulted.count(), 1, 3000);
    QCOMPARE(faulted.at(0).at(0).toString(), message);
    QVERIFY(!output.isArmed());
    const LaserStatus status = output.status();
    QCOMPARE(status.link, LaserStatus::Link::Faulted);
    QCOMPARE(status.fault, message);
    QVERIFY(!status.armed);
    QTRY_VERIFY(!statuses.isEmpty() && statuses.constLast().at(0).value<LaserStatus>().fault == message);
    // Nothing more comes, and nothing hangs.
    QTest::qWait(100);
    QCOMPARE(faulted.count(), 1);
}

void TestLaserOutput::aDacThatIsNotThereIsAFault()
{
    quint16 port = 0;
    {
        EtherDreamStandIn gone;
        port = gone.port();
    }
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    output.connectTo(*DacInfo::fromAddress(QStringLiteral("127.0.0.1:%1").arg(port)));
    QTRY_COMPARE_WITH_TIMEOUT(faulted.count(), 1, 5000);
    QVERIFY(faulted.at(0).at(0).toString().startsWith(
        QStringLiteral("Cannot reach the DAC at etherdream://127.0.0.1:%1: ").arg(port)));
}

void TestLaserOutput::reconnectingAfterAFault()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn));
    QTRY_VERIFY(standIn.isPlaying());
    standIn.resetConnection();
    QTRY_COMPARE(faulted.count(), 1);

    // One action: connecting again (dark), or arming (lit).
    output.connectTo(largeBufferDevice(standIn));
    QTRY_COMPARE(output.status().link, LaserStatus::Link::Connected);
    QTRY_VERIFY(standIn.isPlaying());
    QCOMPARE(standIn.connections(), 2);
    standIn.runDry();
    QTRY_COMPARE(faulted.count(), 2);
    const size_t before = standIn.points().size();
    output.arm();
    QTRY_VERIFY(anyLit(standIn.points(), before));
    QCOMPARE(standIn.connections(), 3);
}

void TestLaserOutput::scanningFrameFollowsTheDac()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    // 1,500 points at 30,000 a second: 50 ms a frame.
    output.setFrames(lines(8, 1500));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn));
    QTRY_VERIFY(standIn.pointsPlayed() > 3000);
    auto dacFrame = [&standIn] {
        const std::vector<Point> points = standIn.points();
        const qint64 played = standIn.pointsPlayed();
        return played > 0 && size_t(played) <= points.size() ? points[size_t(played - 1)].x / 1000 : -1;
    };
    for (int sample = 0; sample < 24; ++sample) {
        // A new plan now and then, from the far side of the loop: the DAC
        // plays what it holds of the old one first (a second of points),
        // and the engine's figure says so.
        if (sample % 6 == 5) {
            ScanPlan plan = endless();
            plan.start = (dacFrame() + 4) % 8;
            output.setPlan(plan);
        }
        // The engine's figure is as fresh as its thread's last wake-up: on a
        // machine too busy to run that thread for a while it lags, and
        // catches up as soon as the thread runs again. A figure that stays
        // off is a wrong estimate.
        QString wrong;
        for (int look = 0; look < 5; ++look) {
            const int engine = output.scanningFrame();
            const int dac = dacFrame();
            QVERIFY(dac >= 0);
            QVERIFY2(engine >= 0, "the frame scanned is always known");
            const int apart = std::min((engine - dac + 8) % 8, (dac - engine + 8) % 8);
            if (apart <= 1) {
                wrong.clear();
                break;
            }
            wrong = QStringLiteral("engine %1, DAC %2").arg(engine).arg(dac);
            QTest::qWait(15);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QTest::qWait(37);
    }
    QCOMPARE(standIn.underflows(), 0);
}

void TestLaserOutput::destructorEndsTheLight()
{
    EtherDreamStandIn standIn(largeBuffer());
    {
        LaserOutput output;
        output.setFrames(lines(2, 200));
        output.setPlan(endless());
        output.connectTo(largeBufferDevice(standIn));
        output.arm();
        QTRY_VERIFY(anyLit(standIn.points()));
    }
    QTRY_VERIFY(!standIn.isClientConnected());
    QCOMPARE(standIn.commands().constLast().byte, 's');
    QVERIFY(!standIn.isPlaying());
}

void TestLaserOutput::nothingLitOutlivesAStop_data()
{
    QTest::addColumn<QString>("act");
    // Esc, Stop Laser and SIGINT to --play all disarm.
    QTest::newRow("disarm") << "disarm";
    QTest::newRow("new file") << "new file";
    QTest::newRow("new connection") << "new connection";
    QTest::newRow("fault, then arming") << "fault, then arming";
}

// The colours held in the profile's delay line (at its longest) end with
// the light: the next stream starts dark, and when armed again, its first
// points stay dark for the delay's length.
void TestLaserOutput::nothingLitOutlivesAStop()
{
    QFETCH(QString, act);
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    ProjectorProfile profile;
    profile.colourDelayPoints = ProjectorProfile::MaxColourDelay;
    output.setProfile(profile);
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn), true);
    QTRY_VERIFY(standIn.isPlaying() && anyLit(standIn.points()));

    int before = int(standIn.commands().size());
    if (act == QLatin1String("disarm")) {
        output.disarm();
    } else if (act == QLatin1String("new file")) {
        output.setFrames(lines(3, 100));
    } else if (act == QLatin1String("new connection")) {
        output.connectTo(largeBufferDevice(standIn));
    } else {
        standIn.runDry();
        QTRY_COMPARE(faulted.count(), 1);
        before = int(standIn.commands().size());
        output.arm();
    }
    // The next stream's first data.
    auto nextData = [&standIn, before] {
        const QList<EtherDreamStandIn::Command> commands = standIn.commands();
        const int prepare = indexOf(commands, 'p', before);
        return prepare < 0 ? -1 : indexOf(commands, 'd', prepare);
    };
    QTRY_VERIFY(nextData() >= 0);
    const size_t first = size_t(standIn.commands()[nextData()].firstPoint);
    QTRY_VERIFY(standIn.points().size() > first + 2000);
    const std::vector<Point> points = standIn.points();
    if (act == QLatin1String("fault, then arming")) {
        const auto begin = points.begin() + qsizetype(first);
        QVERIFY(!anyLit(std::vector<Point>(begin, begin + profile.colourDelayPoints)));
        QVERIFY(anyLit(points, first));
    } else {
        QVERIFY(!anyLit(points, first));
    }
}

void TestLaserOutput::staticBeamsAreJudgedAfterTheProfile_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("guarded") << false;
    QTest::newRow("static beams allowed") << true;
}

// A circle 40,000 units across, at 1 % of its size: a 400-unit spot on the
// projector, a static beam however large the file draws it.
void TestLaserOutput::staticBeamsAreJudgedAfterTheProfile()
{
    QFETCH(bool, allowed);
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    ProjectorProfile profile;
    profile.sizePercent = 1;
    profile.allowStaticBeams = allowed;
    output.setProfile(profile);
    QList<FramePoint> circle;
    for (int i = 0; i < 64; ++i) {
        const double angle = 6.283185307179586 * i / 64;
        circle.append(lit(int(20000 * std::cos(angle)), int(20000 * std::sin(angle)), qRgb(255, 255, 255)));
    }
    output.setFrames({makeFrame(circle)});
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn), true);
    QTRY_VERIFY(standIn.points().size() > 2000);
    const std::vector<Point> points = standIn.points();
    QCOMPARE(anyLit(points), allowed);
    QVERIFY(std::all_of(points.begin(), points.end(),
                        [](const Point &p) { return std::abs(p.x) <= 200 && std::abs(p.y) <= 200; }));
    QTRY_COMPARE(output.status().staticBeamBlanked, !allowed);
}

// The dead man's switch: while armed, a window whose event loop hangs has
// its light taken away by the engine, with the reason.
void TestLaserOutput::aHungWindowDarkensTheOutput()
{
    EtherDreamStandIn standIn(largeBuffer());
    LaserOutput output;
    constexpr int TimeoutMs = 200;
    output.setUnresponsiveTimeout(TimeoutMs);
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    output.setFrames(lines(2, 200));
    output.setPlan(endless());
    output.connectTo(largeBufferDevice(standIn), true);
    QTRY_VERIFY(standIn.isPlaying() && anyLit(standIn.points()));
    // A loop that answers keeps the light, however long it waits.
    QTest::qWait(3 * TimeoutMs);
    QVERIFY(output.isArmed());
    QCOMPARE(faulted.count(), 0);

    const qint64 hungAtNs = EtherDreamStandIn::nowNs();
    QThread::msleep(1000);
    const qint64 answeredAtNs = EtherDreamStandIn::nowNs();
    // Dark while the loop still hung: the stop on the wire after the
    // timeout, nothing lit after it.
    QVERIFY(!output.isArmed());
    const QList<EtherDreamStandIn::Command> commands = standIn.commands();
    int stop = -1;
    for (int i = 0; i < commands.size() && stop < 0; ++i) {
        if (commands[i].byte == 's' && commands[i].atNs >= hungAtNs)
            stop = i;
    }
    QVERIFY(stop >= 0);
    // The loop's last answer came up to a heartbeat (a fifth of the
    // timeout) before it hung.
    QVERIFY2(commands[stop].atNs - hungAtNs >= qint64(TimeoutMs) * 1000000 / 2,
             qPrintable(QString::number((commands[stop].atNs - hungAtNs) / 1000000)));
    QVERIFY(commands[stop].atNs < answeredAtNs);
    for (int i = stop; i < commands.size(); ++i) {
        if (commands[i].byte == 'd')
            QVERIFY(!anyLit(standIn.points(), size_t(commands[i].firstPoint)));
    }

    const QString why = QStringLiteral("The program stopped responding; the laser output was darkened.");
    QTRY_COMPARE(faulted.count(), 1);
    QCOMPARE(faulted.at(0).at(0).toString(), why);
    QCOMPARE(output.status().fault, why);
    QCOMPARE(output.status().link, LaserStatus::Link::Faulted);
    QTRY_VERIFY(!standIn.isPlaying());
    // The user arms again: lit again.
    const size_t from = standIn.points().size();
    output.arm();
    QTRY_VERIFY(anyLit(standIn.points(), from));
}

void TestLaserOutput::wakeUpsStayWellInsideTheBuffer_data()
{
    QTest::addColumn<qint64>("linkSleepUs");
    QTest::addColumn<int>("bufferCapacity");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("sleepMs");
    // 1,799 points at 100,000 a second last 18 ms.
    QTest::newRow("original Ether Dream at 100,000") << qint64(50000) << 1799 << 100000 << 4;
    QTest::newRow("original Ether Dream at 30,000") << qint64(10000) << 1799 << 30000 << 5;
    QTest::newRow("the link wants sooner") << qint64(2500) << 1799 << 100000 << 2;
    QTest::newRow("the link wants now") << qint64(0) << 1799 << 100000 << 1;
    QTest::newRow("a tiny buffer") << qint64(50000) << 100 << 100000 << 1;
    QTest::newRow("buffer not known") << qint64(50000) << 0 << 30000 << 5;
}

void TestLaserOutput::wakeUpsStayWellInsideTheBuffer()
{
    QFETCH(qint64, linkSleepUs);
    QFETCH(int, bufferCapacity);
    QFETCH(int, rate);
    QFETCH(int, sleepMs);
    QCOMPARE(LaserOutputWorker::streamingSleepMs(linkSleepUs, bufferCapacity, rate), sleepMs);
}

QTEST_GUILESS_MAIN(TestLaserOutput)
#include "tst_laseroutput.moc"
