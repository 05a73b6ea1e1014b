// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "output/helioslink.h"
#include "output/heliosprotocol.h"
#include "output/heliossession.h"
#include "output/scansequencer.h"
#include "support/fakehelios.h"
#include "support/ildawriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>

Q_DECLARE_METATYPE(DacPoint)
Q_DECLARE_METATYPE(HeliosTransfer)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

DacPoint point(int x, int y, quint8 r = 0, quint8 g = 0, quint8 b = 0)
{
    DacPoint p;
    p.x = qint16(x);
    p.y = qint16(y);
    p.red = DacPoints::channel(r);
    p.green = DacPoints::channel(g);
    p.blue = DacPoints::channel(b);
    p.intensity = DacPoints::channel(std::max({r, g, b}));
    return p;
}

// Dark points numbered from 0: point i lies at x = 16 i - 32768 (wrapping),
// which the DAC's 12 bits keep exactly, so a frame's X values give back the
// numbers it carries.
struct CountingSource
{
    qint64 given = 0;
    qint64 total = -1;
    int operator()(DacPoint *out, int count)
    {
        if (total >= 0)
            count = int(std::min<qint64>(count, total - given));
        for (int i = 0; i < count; ++i)
            out[i] = DacPoints::dark(qint16(((given + i) % 4096) * 16 - 32768), 0);
        given += count;
        return count;
    }
};

// Points numbered as CountingSource's, lit white until the show is stopped
// (as the engine's sequencer gives them), dark after.
struct LitUntilStopped
{
    qint64 given = 0;
    bool stopped = false;
    int operator()(DacPoint *out, int count)
    {
        for (int i = 0; i < count; ++i) {
            const qint16 x = qint16(((given + i) % 4096) * 16 - 32768);
            out[i] = stopped ? DacPoints::dark(x, 0) : point(x, 0, 255, 255, 255);
        }
        given += count;
        return count;
    }
};

bool anyLit(const QByteArray &frame)
{
    for (qsizetype at = 0; at + Helios::PointSize <= frame.size() - Helios::FrameTrailerSize; at += Helios::PointSize) {
        if (frame.mid(at + 3, 4) != QByteArray(4, '\0'))
            return true;
    }
    return false;
}

// The numbers of the points in a frame's bytes (see CountingSource).
QList<int> numbersIn(const QByteArray &frame)
{
    QList<int> numbers;
    for (qsizetype at = 0; at + Helios::PointSize <= frame.size() - Helios::FrameTrailerSize; at += Helios::PointSize)
        numbers += quint8(frame[at]) << 4 | quint8(frame[at + 1]) >> 4;
    return numbers;
}

int rateOf(const QByteArray &frame)
{
    return quint8(frame[frame.size() - 5]) | quint8(frame[frame.size() - 4]) << 8;
}

HeliosSession::Settings settings(quint32 rate = 30000, bool armed = false)
{
    HeliosSession::Settings s;
    s.rate = rate;
    s.armed = armed;
    return s;
}

// Steps the session at the times it asks for, up to untilUs or its end.
qint64 run(HeliosSession &session, qint64 fromUs, qint64 untilUs)
{
    qint64 now = fromUs;
    for (int steps = 0; steps < 100000 && now <= untilUs; ++steps) {
        const HeliosSession::State state = session.state();
        if (state == HeliosSession::State::Faulted || state == HeliosSession::State::Ended)
            break;
        now = std::max(now, session.step(now));
    }
    return now;
}

} // namespace

class TestHelios : public QObject
{
    Q_OBJECT

private slots:
    void pointBytes_data();
    void pointBytes();
    void frameBytesOfARealFrame();
    void answers_data();
    void answers();
    void firmwareQuirk_data();
    void firmwareQuirk();
    void framesAvoidTheQuirkWithoutLosingPoints();
    void framePoints_data();
    void framePoints();
    void framesKeepTheStopQuick_data();
    void framesKeepTheStopQuick();
    void longFramesGoInFramesTheDacTakes();
    void rates_data();
    void rates();
    void statusIsAskedBeforeEveryFrame();
    void aDacNotReadyIsAskedAgainLater();
    void leftOverAnswersArePassedOver();
    void shutterFollowsArming();
    void stopAndEnd();
    void aStopDropsThePointHeldBack();
    void theShowEndsWhenItsLastFramePlayed();
    void faults_data();
    void faults();
    void listing();
    void addresses_data();
    void addresses();
    void openingByAddress_data();
    void openingByAddress();
    void theLinkStreamsAndFollowsArming();
    void theLinkFaultsWhenTheDacGoes();
    void theEngineNeverWaitsForTheUsb();
    void theStopGoesAheadOfEveryFrameQueued();
    void theUsbTransportListsQuietly();
};

void TestHelios::pointBytes_data()
{
    QTest::addColumn<DacPoint>("point");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("bottom left, dark") << point(-32768, -32768) << hex("00000000000000");
    QTest::newRow("top right, white") << point(32767, 32767, 255, 255, 255) << hex("ffffffffffffff");
    QTest::newRow("centre") << point(0, 0) << hex("80080000000000");
    QTest::newRow("just left of centre, just above") << point(-1, 16) << hex("7ff80100000000");
    QTest::newRow("x and y apart") << point(-32768 + 0x123 * 16, -32768 + 0xabc * 16) << hex("123abc00000000");
    QTest::newRow("the low 4 bits go") << point(-32768 + 15, -32768 + 15) << hex("00000000000000");
    QTest::newRow("colours and the largest as intensity") << point(0, 0, 1, 128, 254) << hex("80080001 80fefe");
    DacPoint uneven = point(0, 0);
    uneven.red = 0x12ff;
    uneven.intensity = 0x0100;
    QTest::newRow("the top byte of each channel") << uneven << hex("80080012000001");
}

void TestHelios::pointBytes()
{
    QFETCH(DacPoint, point);
    QFETCH(QByteArray, bytes);
    char out[Helios::PointSize];
    Helios::writePoint(point, out);
    QCOMPARE(QByteArray(out, Helios::PointSize).toHex(' '), bytes.toHex(' '));
}

// A closed square of an ILDA file, read by the program's reader and scanned
// by the sequencer, goes out in frames of the DAC's layout.
void TestHelios::frameBytesOfARealFrame()
{
    using namespace Ilda;
    const QByteArray file = header(4, 5) + truePoint3(0, 0, 0, 0, 255, 0, 0) + truePoint3(16000, 0, 0, 0, 0, 255, 0)
        + truePoint3(16000, 16000, 0, 0, 0, 0, 255) + truePoint3(0, 16000, 0, 0x40, 255, 255, 255)
        + truePoint3(0, 0, 0, 0, 255, 0, 0) + eofHeader();
    QBuffer buffer;
    buffer.setData(file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    FrameDocument document;
    InfoRowList rows;
    QCOMPARE(document.readIlda(buffer, rows), QString());
    QCOMPARE(document.frames().size(), 1);

    ScanPlan plan;
    plan.timing = ScanPlan::Timing::Hold;
    plan.scanRate = 500;
    plan.allowStaticBeams = false;
    ScanSequencer sequencer(document.frames(), plan);
    sequencer.setArmed(true);
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(500, true),
                          [&](DacPoint *out, int count) { return sequencer.fill(out, count); });
    session.step(0);
    QCOMPARE(dac.log, QStringList({"shutter 1", "status", "frame 10"}));

    // X 0 and 16000 are 2048 and 3048 (0x800, 0xbe8) at 12 bits; the fourth
    // point is blanked.
    const QByteArray scan = hex("800800 ff0000ff") + hex("be8800 00ff00ff") + hex("be8be8 0000ffff")
        + hex("800be8 00000000") + hex("800800 ff0000ff");
    QCOMPARE(dac.frames.value(0).toHex(' '), (scan + scan + hex("f401 0a00 02")).toHex(' '));
}

void TestHelios::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("name");

    QTest::newRow("ready") << hex("8301") << "ready"
                           << "-"
                           << "-";
    QTest::newRow("ready, any non-zero") << hex("83ff0000") << "ready"
                                         << "-"
                                         << "-";
    QTest::newRow("busy") << hex("8300") << "busy"
                          << "-"
                          << "-";
    QTest::newRow("status cut") << hex("83") << "-"
                                << "-"
                                << "-";
    QTest::newRow("empty") << QByteArray() << "-"
                           << "-"
                           << "-";
    QTest::newRow("firmware") << hex("8401020000") << "-"
                              << "513"
                              << "-";
    QTest::newRow("firmware, all bytes") << hex("84ffffffff") << "-"
                                         << "4294967295"
                                         << "-";
    QTest::newRow("firmware cut") << hex("84010203") << "-"
                                  << "-"
                                  << "-";
    QTest::newRow("name") << QByteArray("\x85Stage left\0junk", 16) << "-"
                          << "-"
                          << "Stage left";
    QTest::newRow("name without its end") << QByteArray("\x85") + QByteArray(40, 'A') << "-"
                                          << "-" << QString(31, QLatin1Char('A'));
    QTest::newRow("name, unprintable") << QByteArray("\x85"
                                                     "A\x01\xe9",
                                                     4)
                                       << "-"
                                       << "-"
                                       << "A??";
    QTest::newRow("empty name") << hex("8500") << "-"
                                << "-"
                                << "-";
    QTest::newRow("other command") << hex("0301") << "-"
                                   << "-"
                                   << "-";
}

void TestHelios::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, status);
    QFETCH(QString, firmware);
    QFETCH(QString, name);
    const std::optional<bool> ready = Helios::parseStatus(answer);
    QCOMPARE(ready ? QString(*ready ? "ready" : "busy") : QString("-"), status);
    const std::optional<quint32> version = Helios::parseFirmware(answer);
    QCOMPARE(version ? QString::number(*version) : QString("-"), firmware);
    QCOMPARE(Helios::parseName(answer).value_or("-"), name);
}

void TestHelios::firmwareQuirk_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("mishandled");
    for (int count : {0, 1, 44, 46, 108, 110, 600, 4095})
        QTest::addRow("%d", count) << count << false;
    for (int count : {45, 109, 45 + 64 * 9, 4077})
        QTest::addRow("%d", count) << count << true;
}

void TestHelios::firmwareQuirk()
{
    QFETCH(int, count);
    QFETCH(bool, mishandled);
    QCOMPARE(Helios::firmwareMishandles(count), mishandled);
}

// At 2,250 points per second a frame of 20 ms holds 45 points, which the
// firmware mishandles: each frame holds one back for the next instead.
void TestHelios::framesAvoidTheQuirkWithoutLosingPoints()
{
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    CountingSource source;
    source.total = 135;
    HeliosSession session(device, settings(2250), std::ref(source));
    QCOMPARE(session.framePoints(), 45);
    run(session, 0, 10000000);
    QCOMPARE(session.state(), HeliosSession::State::Ended);
    QCOMPARE(dac.logWithout("status"),
             QStringList({"shutter 0", "frame 44", "frame 44", "frame 44", "frame 3", "stop", "shutter 0"}));
    QList<int> numbers;
    for (const QByteArray &frame : dac.frames) {
        numbers += numbersIn(frame);
        QCOMPARE(rateOf(frame), 2250);
    }
    QList<int> expected;
    for (int i = 0; i < 135; ++i)
        expected += i;
    QCOMPARE(numbers, expected);
    QCOMPARE(session.pointsSent(), 135);
}

void TestHelios::framePoints_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frameMs");
    QTest::addColumn<int>("points");
    QTest::newRow("30,000 at 20 ms") << 30000 << 20 << 600;
    QTest::newRow("1,000 at 20 ms") << 1000 << 20 << 20;
    QTest::newRow("the slowest rate") << 7 << 20 << 1;
    QTest::newRow("the fastest rate") << 65535 << 20 << 1310;
    QTest::newRow("no more than the DAC takes") << 65535 << 100 << 4095;
}

void TestHelios::framesKeepTheStopQuick_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("points");
    QTest::newRow("30,000: 20 ms as always") << 30000 << 600;
    QTest::newRow("32,000: 20 ms as always") << 32000 << 640;
    QTest::newRow("40,000: cut to 16 ms") << 40000 << 640;
    QTest::newRow("the fastest rate: cut to 10 ms, no shorter") << 65535 << 655;
}

// A stop waits for the transfer under way: at the fastest rates frames are
// cut so that it stays short, but never below the DAC's shortest frame.
void TestHelios::framesKeepTheStopQuick()
{
    QFETCH(int, rate);
    QFETCH(int, points);
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    HeliosSession::Settings s = settings(quint32(rate));
    s.quickStopPoints = 640;
    HeliosSession session(device, s, CountingSource());
    QCOMPARE(session.framePoints(), points);
    QCOMPARE(HeliosSession::framePoints(s), points);
}

void TestHelios::framePoints()
{
    QFETCH(int, rate);
    QFETCH(int, frameMs);
    QFETCH(int, points);
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    HeliosSession::Settings s = settings(quint32(rate));
    s.frameMs = frameMs;
    HeliosSession session(device, s, CountingSource());
    QCOMPARE(session.framePoints(), points);
}

// A scan longer than the DAC's frames goes out in several of them.
void TestHelios::longFramesGoInFramesTheDacTakes()
{
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    CountingSource source;
    source.total = 10000;
    HeliosSession::Settings s = settings(65535);
    s.frameMs = 100;
    HeliosSession session(device, s, std::ref(source));
    run(session, 0, 10000000);
    QCOMPARE(dac.logWithout("status"),
             QStringList({"shutter 0", "frame 4095", "frame 4095", "frame 1810", "stop", "shutter 0"}));
    QCOMPARE(dac.frames.value(0).size(), 4095 * 7 + 5);
}

void TestHelios::rates_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("problem");
    QTest::newRow("too slow") << 6 << "The Helios DAC plays 7 to 65535 points per second, not 6.";
    QTest::newRow("slowest") << 7 << "";
    QTest::newRow("fastest") << 65535 << "";
    QTest::newRow("too fast") << 65536 << "The Helios DAC plays 7 to 65535 points per second, not 65536.";
    QTest::newRow("far too fast") << 100000 << "The Helios DAC plays 7 to 65535 points per second, not 100000.";
}

void TestHelios::rates()
{
    QFETCH(int, rate);
    QFETCH(QString, problem);
    QCOMPARE(Helios::rateProblem(quint32(rate)), problem);

    FakeHelios dac;
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(quint32(rate)), CountingSource());
    session.step(0);
    if (problem.isEmpty()) {
        QCOMPARE(session.state(), HeliosSession::State::Streaming);
        QCOMPARE(rateOf(dac.frames.value(0)), rate);
    } else {
        QCOMPARE(session.state(), HeliosSession::State::Faulted);
        QCOMPARE(session.fault(), problem);
        QVERIFY(dac.frames.isEmpty());
    }

    // A rate changed while streaming is refused the same way.
    HeliosSession changed(device, settings(30000), CountingSource());
    changed.setRate(quint32(rate));
    QCOMPARE(changed.fault(), problem);
}

// The DAC plays one frame and holds the next: the session asks before each
// frame and sleeps until the frame it queued starts.
void TestHelios::statusIsAskedBeforeEveryFrame()
{
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(30000), CountingSource());
    QCOMPARE(session.step(0), 0);
    QCOMPARE(session.estimatedPending(0), 600);
    QCOMPARE(session.step(0), 20000);
    QCOMPARE(session.estimatedPending(0), 1200);
    QCOMPARE(session.estimatedPending(10000), 900);
    QCOMPARE(session.step(10000), 20000);
    QCOMPARE(session.step(20000), 40000);
    QCOMPARE(dac.log, QStringList({"shutter 0", "status", "frame 600", "status", "frame 600", "status", "frame 600"}));
    QCOMPARE(session.pointsSent(), 1800);
    QCOMPARE(numbersIn(dac.frames.value(2)).value(0), 1200);
}

void TestHelios::aDacNotReadyIsAskedAgainLater()
{
    FakeHelios dac;
    dac.readiness = {false, false, true};
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(30000), CountingSource());
    QCOMPARE(session.step(0), 1000);
    QCOMPARE(session.step(500), 1000);
    QCOMPARE(session.step(1000), 2000);
    QCOMPARE(session.step(2000), 2000);
    QCOMPARE(dac.log, QStringList({"shutter 0", "status", "status", "status", "frame 600"}));
    QCOMPARE(session.state(), HeliosSession::State::Streaming);
}

void TestHelios::leftOverAnswersArePassedOver()
{
    FakeHelios dac;
    dac.waiting = {hex("8407000000")};
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(30000), CountingSource());
    session.step(0);
    QCOMPARE(dac.log, QStringList({"shutter 0", "status", "frame 600"}));
}

void TestHelios::shutterFollowsArming()
{
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(30000), CountingSource());
    session.step(0);
    QCOMPARE(dac.log.value(0), "shutter 0");
    dac.log.clear();
    session.setArmed(true);
    QCOMPARE(dac.log, QStringList({"shutter 1"}));
    session.setArmed(true);
    session.step(20000);
    QCOMPARE(dac.log, QStringList({"shutter 1", "status", "frame 600"}));
    dac.log.clear();
    session.setArmed(false);
    QCOMPARE(dac.log, QStringList({"shutter 0"}));

    // Armed from the start: open before the first frame.
    FakeHelios armed;
    FakeHeliosDevice armedDevice(armed);
    HeliosSession armedSession(armedDevice, settings(30000, true), CountingSource());
    armedSession.step(0);
    QCOMPARE(armed.log, QStringList({"shutter 1", "status", "frame 600"}));
}

void TestHelios::stopAndEnd()
{
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(30000, true), CountingSource());
    session.step(0);
    session.step(0);
    dac.log.clear();
    // Stopped at once, dark, and streaming on at once with the next frame.
    session.stopNow(5000);
    QCOMPARE(dac.log, QStringList({"stop", "shutter 0"}));
    QCOMPARE(session.estimatedPending(5000), 0);
    QCOMPARE(session.step(5000), 5000);
    QCOMPARE(dac.log, QStringList({"stop", "shutter 0", "status", "frame 600"}));
    QCOMPARE(session.state(), HeliosSession::State::Streaming);
    dac.log.clear();
    session.end();
    QCOMPARE(dac.log, QStringList({"stop", "shutter 0"}));
    QCOMPARE(session.state(), HeliosSession::State::Ended);
    session.step(100000);
    QCOMPARE(dac.log.size(), 2);
}

// A frame of a size the firmware mishandles holds its last point back for
// the next frame: taken before a stop, it is not sent after it.
void TestHelios::aStopDropsThePointHeldBack()
{
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    // 621 points a frame: (621 - 45) is a multiple of 64.
    HeliosSession session(device, settings(31050, true), CountingSource());
    QCOMPARE(session.framePoints(), 621);
    session.step(0);
    QCOMPARE(dac.frames.size(), 1);
    QCOMPARE(numbersIn(dac.frames.constLast()).size(), 620);
    session.stopNow(1000);
    session.step(1000);
    QCOMPARE(dac.logWithout("status"), QStringList({"shutter 1", "frame 620", "stop", "shutter 0", "frame 620"}));
    QCOMPARE(numbersIn(dac.frames.constLast()).value(0), 621);
}

void TestHelios::theShowEndsWhenItsLastFramePlayed()
{
    FakeHelios dac;
    FakeHeliosDevice device(dac);
    CountingSource source;
    source.total = 900;
    HeliosSession session(device, settings(30000, true), std::ref(source));
    QCOMPARE(session.step(0), 0);
    QCOMPARE(session.step(0), 30000);
    QCOMPARE(session.state(), HeliosSession::State::Draining);
    QCOMPARE(session.step(29999), 30000);
    QCOMPARE(dac.logWithout("status"), QStringList({"shutter 1", "frame 600", "frame 300"}));
    session.step(30000);
    QCOMPARE(dac.logWithout("status"), QStringList({"shutter 1", "frame 600", "frame 300", "stop", "shutter 0"}));
    QCOMPARE(session.state(), HeliosSession::State::Ended);
}

void TestHelios::faults_data()
{
    QTest::addColumn<int>("goneAtFrame");
    QTest::addColumn<int>("goneAtWrite");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("garbage");
    QTest::addColumn<HeliosTransfer>("frameTrouble");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("framesSent");
    QTest::addColumn<int>("earliestMs");
    QTest::addColumn<int>("busyAfterFrames");

    const HeliosTransfer fine;
    const QString gone = "The Helios DAC was disconnected.";
    const QString silent = "The Helios DAC stopped answering.";
    QTest::newRow("unplugged mid-frame") << 3 << -1 << false << false << fine << gone << 2 << 0 << -1;
    QTest::newRow("unplugged at the first frame") << 1 << -1 << false << false << fine << gone << 0 << 0 << -1;
    QTest::newRow("unplugged at a status request") << -1 << 4 << false << false << fine << gone << 1 << 0 << -1;
    QTest::newRow("unplugged at the shutter") << -1 << 1 << false << false << fine << gone << 0 << 0 << -1;
    QTest::newRow("frame not taken") << -1 << -1 << false << false
                                     << HeliosTransfer{HeliosTransfer::Outcome::TimedOut, QString()}
                                     << "The Helios DAC did not take the frame in time." << 2 << 0 << -1;
    QTest::newRow("frame failed") << -1 << -1 << false << false << HeliosTransfer::failed("Pipe error")
                                  << "Sending to the Helios DAC failed: Pipe error" << 2 << 0 << -1;
    QTest::newRow("silent") << -1 << -1 << true << false << fine << silent << 0 << 1000 << -1;
    QTest::newRow("garbage") << -1 << -1 << false << true << fine << silent << 0 << 1000 << -1;
    // Two frames of 20 ms: all it was given should have played at 40 ms.
    QTest::newRow("busy for ever") << -1 << -1 << false << false << fine << "The Helios DAC stopped taking frames." << 2
                                   << 1040 << 2;
}

void TestHelios::faults()
{
    QFETCH(int, goneAtFrame);
    QFETCH(int, goneAtWrite);
    QFETCH(bool, silent);
    QFETCH(bool, garbage);
    QFETCH(HeliosTransfer, frameTrouble);
    QFETCH(QString, fault);
    QFETCH(int, framesSent);
    QFETCH(int, earliestMs);
    QFETCH(int, busyAfterFrames);

    FakeHelios dac;
    dac.busyAfterFrames = busyAfterFrames;
    dac.goneAtFrame = goneAtFrame;
    dac.goneAtWrite = goneAtWrite;
    dac.silent = silent;
    dac.garbage = garbage;
    if (!frameTrouble.done()) {
        dac.frameTroubleFrom = 3;
        dac.frameTrouble = frameTrouble;
    }
    FakeHeliosDevice device(dac);
    HeliosSession session(device, settings(30000, true), CountingSource());
    const qint64 at = run(session, 0, 5000000);
    QCOMPARE(session.state(), HeliosSession::State::Faulted);
    QCOMPARE(session.fault(), fault);
    QCOMPARE(dac.frames.size(), framesSent);
    QVERIFY2(at >= earliestMs * 1000 && at <= earliestMs * 1000 + 100000, qPrintable(QString::number(at)));
    // The end still tries to stop and close; a fault keeps its reason.
    session.end();
    QCOMPARE(session.state(), HeliosSession::State::Faulted);
    QCOMPARE(session.fault(), fault);
}

void TestHelios::listing()
{
    FakeHelios named;
    named.name = "Stage left";
    named.firmware = 6;
    named.waiting = {hex("8301")};
    FakeHelios locked;
    locked.openError = "no permission";
    FakeHelios twinA, twinB;
    twinA.name = twinB.name = "Helios";
    FakeHelios nameless;
    nameless.name.clear();
    FakeHeliosTransport transport;
    transport.plugged = {{"1-2", &named}, {"1-3", &locked}, {"2-1.4", &twinA}, {"2-1.5", &twinB}, {"3-1", &nameless}};

    const QList<DacInfo> found = Helios::listDevices(transport);
    QStringList lines;
    for (const DacInfo &dac : found)
        lines += QStringList({dac.protocol, dac.host, dac.name, dac.firmware, QString::number(dac.maxRate), dac.state})
                     .join('|');
    QCOMPARE(lines,
             QStringList({
                 "helios|Stage left|Stage left|firmware 6|65535|idle",
                 "helios|Helios 1-3|Helios 1-3||65535|no access",
                 "helios|2-1.4|Helios|firmware 7|65535|idle",
                 "helios|2-1.5|Helios|firmware 7|65535|idle",
                 "helios|Helios 3-1|Helios 3-1|firmware 7|65535|idle",
             }));
    QCOMPARE(named.log, QStringList({"firmware?", "name?"}));

    FakeHeliosTransport none;
    QVERIFY(Helios::listDevices(none).isEmpty());
}

void TestHelios::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("by name") << "helios://Stage left"
                             << "helios://Stage left"
                             << "Stage left"
                             << "";
    QTest::newRow("scheme in capitals") << " HELIOS://Stage left "
                                        << "helios://Stage left"
                                        << "Stage left"
                                        << "";
    QTest::newRow("by USB place") << "helios://1-2.3"
                                  << "helios://1-2.3"
                                  << "1-2.3"
                                  << "";
    QTest::newRow("the first plugged in") << "helios://"
                                          << "helios://"
                                          << "Helios"
                                          << "";
    QTest::newRow("control character") << "helios://a\nb"
                                       << ""
                                       << ""
                                       << "Invalid DAC address: helios://a\nb (use helios://NAME)";
}

void TestHelios::addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, error);
    QString problem;
    const std::optional<DacInfo> info = DacInfo::fromAddress(text, &problem);
    QCOMPARE(problem, error);
    QCOMPARE(info.has_value(), error.isEmpty());
    if (!info)
        return;
    QCOMPARE(info->protocol, "helios");
    QCOMPARE(info->url(), url);
    QCOMPARE(info->name, name);
    QCOMPARE(info->id(), "helios:" + info->host);
    QCOMPARE(info->maxRate, Helios::MaxRate);
    // What --dacs lists is addressed by its URL.
    QCOMPARE(DacInfo::fromAddress(info->url())->url(), url);
}

void TestHelios::openingByAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("error");
    QTest::newRow("the first") << ""
                               << "1-2"
                               << "";
    QTest::newRow("by name") << "Stage right"
                             << "1-4"
                             << "";
    QTest::newRow("by place") << "1-4"
                              << "1-4"
                              << "";
    QTest::newRow("by the name it is listed under") << "Helios 2-1"
                                                    << "2-1"
                                                    << "";
    QTest::newRow("locked") << "1-3"
                            << ""
                            << "Cannot open the Helios DAC at USB 1-3: no permission";
    QTest::newRow("nowhere") << "Nobody"
                             << ""
                             << "No Helios DAC named Nobody could be opened (no permission).";
}

void TestHelios::openingByAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QFETCH(QString, error);
    FakeHelios left, locked, right, nameless;
    left.name = "Stage left";
    locked.openError = "no permission";
    right.name = "Stage right";
    nameless.name.clear();
    FakeHeliosTransport transport;
    transport.plugged = {{"1-2", &left}, {"1-3", &locked}, {"1-4", &right}, {"2-1", &nameless}};

    QString problem;
    const std::unique_ptr<HeliosDevice> device = Helios::openDevice(transport, address, &problem);
    QCOMPARE(problem, error);
    QCOMPARE(bool(device), !opened.isEmpty());
    if (!device)
        return;
    device->writeControl(Helios::stop(), 10);
    QString stopped;
    for (const auto &[place, dac] : transport.plugged) {
        if (dac->log.contains("stop"))
            stopped += place;
    }
    QCOMPARE(stopped, opened);

    FakeHeliosTransport none;
    QVERIFY(!Helios::openDevice(none, address, &problem));
    QCOMPARE(problem, "No Helios DAC is plugged in.");
}

// The engine's side: the link opens the DAC it is given, streams, and
// follows the user's arming with the shutter. Its thread paces the DAC by a
// clock of the test's, which stands still unless moved.
void TestHelios::theLinkStreamsAndFollowsArming()
{
    FakeHelios dac;
    dac.name = "Stage left";
    auto transport = std::make_shared<FakeHeliosTransport>();
    transport->plugged = {{"1-2", &dac}};
    std::atomic<qint64> now{0};
    HeliosLink link(transport, [&now] { return now.load(); });
    DacLink::Settings settings;
    settings.rate = 30000;
    CountingSource source;
    link.open(*DacInfo::fromAddress("helios://Stage left"), settings, {std::ref(source), [] { return 1; }}, 0);
    QCOMPARE(link.state(), DacLink::State::Connecting);
    const auto polled = [&](QStringList log) {
        link.poll(now);
        QCoreApplication::processEvents();
        log.removeAll("status");
        return log;
    };
    // Two frames at once (the one played and the one held), then nothing
    // until the first has played.
    QTRY_COMPARE(polled(dac.logged()), QStringList({"firmware?", "name?", "shutter 0", "frame 600", "frame 600"}));
    QCOMPARE(link.state(), DacLink::State::Streaming);
    // The queue of the link's thread full again: two frames and the point
    // a frame may hold back, besides the two frames the DAC has.
    link.poll(0);
    QCOMPARE(link.estimatedFullness(0), 2401);
    QCOMPARE(link.bufferCapacity(), 2401);
    qsizetype seen = dac.logged().size();

    link.setArmed(true);
    now = 20000;
    QTRY_COMPARE(polled(dac.logged().mid(seen)), QStringList({"shutter 1", "frame 600"}));
    seen = dac.logged().size();
    now = 25000;
    link.stopNow(25000);
    link.setArmed(false);
    link.setRate(20000, 25000);
    QTRY_VERIFY(polled(dac.logged().mid(seen)).size() >= 3);
    QCOMPARE(polled(dac.logged().mid(seen)).mid(0, 3), QStringList({"stop", "shutter 0", "frame 400"}));
    QCOMPARE(rateOf(dac.framesTaken().constLast()), 20000);
    seen = dac.logged().size();
    link.end();
    QCOMPARE(link.state(), DacLink::State::Ended);
    QTRY_COMPARE(dac.logged().mid(seen).mid(0, 2), QStringList({"stop", "shutter 0"}));
    QCOMPARE(link.state(), DacLink::State::Ended);
}

void TestHelios::theLinkFaultsWhenTheDacGoes()
{
    FakeHelios dac;
    dac.goneAtFrame = 2;
    auto transport = std::make_shared<FakeHeliosTransport>();
    transport->plugged = {{"1-2", &dac}};
    HeliosLink link(transport);
    DacLink::Settings settings;
    settings.armed = true;
    link.open(*DacInfo::fromAddress("helios://"), settings, {CountingSource(), [] { return 1; }}, 0);
    QTRY_COMPARE((link.poll(0), link.state()), DacLink::State::Faulted);
    QCOMPARE(link.fault(), "The Helios DAC was disconnected.");
    QCOMPARE(dac.logged().filter(QRegularExpression("^(?!status)")), QStringList({"shutter 1", "frame 600"}));
    link.end();
    QCOMPARE(link.state(), DacLink::State::Faulted);

    // A DAC that is not there is a fault at once, never a wait.
    HeliosLink missing(std::make_shared<FakeHeliosTransport>());
    missing.open(*DacInfo::fromAddress("helios://Stage left"), settings, {CountingSource(), [] { return 1; }}, 0);
    QTRY_COMPARE((missing.poll(0), missing.state()), DacLink::State::Faulted);
    QCOMPARE(missing.fault(), "No Helios DAC is plugged in.");
}

// Opening the DAC asks it for its name and waits for the answers: on the
// link's own thread, while the engine's calls return at once.
void TestHelios::theEngineNeverWaitsForTheUsb()
{
    FakeHelios dac;
    dac.name = "Stage left";
    dac.controlWriteUs = 10000000;
    auto transport = std::make_shared<FakeHeliosTransport>();
    transport->plugged = {{"1-2", &dac}};
    HeliosLink link(transport);
    DacLink::Settings settings;
    CountingSource source;
    link.open(*DacInfo::fromAddress("helios://Stage left"), settings, {std::ref(source), [] { return 1; }}, 0);
    QElapsedTimer clock;
    clock.start();
    link.poll(0);
    link.setArmed(true);
    link.setArmed(false);
    // Every control message takes 10 s: none has arrived yet.
    QCOMPARE(dac.logged(), QStringList());
    QCOMPARE(link.state(), DacLink::State::Connecting);
    dac.hurry();
    QTRY_VERIFY(link.poll(clock.nsecsElapsed() / 1000) >= 0 && dac.framesTaken().size() >= 1);
    QCOMPARE(link.state(), DacLink::State::Streaming);
    QCOMPARE(dac.logged().mid(0, 3), QStringList({"firmware?", "name?", "shutter 0"}));
}

// A frame's transfer may take long (the largest ones near 300 ms before
// they time out): a stop never waits behind it on the engine's thread, goes
// out right after it, ahead of every frame queued before the stop, and no
// point taken before the stop goes out after it.
void TestHelios::theStopGoesAheadOfEveryFrameQueued()
{
    FakeHelios dac;
    auto transport = std::make_shared<FakeHeliosTransport>();
    transport->plugged = {{"1-2", &dac}};
    HeliosLink link(transport);
    DacLink::Settings settings;
    settings.rate = 30000;
    settings.armed = true;
    LitUntilStopped source;
    link.open(*DacInfo::fromAddress("helios://"), settings, {std::ref(source), [] { return 1; }}, 0);
    QElapsedTimer clock;
    clock.start();
    const auto poll = [&] {
        link.poll(clock.nsecsElapsed() / 1000);
        return true;
    };
    QTRY_VERIFY(poll() && dac.framesTaken().size() >= 2);
    QCOMPARE(link.state(), DacLink::State::Streaming);

    // From now on a frame takes 10 s to go over the USB.
    {
        const std::lock_guard<std::mutex> locked(dac.mutex);
        dac.frameWriteMs = 10000;
    }
    bool underWay = false;
    for (QElapsedTimer waited; !underWay && (!waited.isValid() || waited.elapsed() < 5000);) {
        if (!waited.isValid())
            waited.start();
        poll();
        underWay = dac.writingFrame();
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    QVERIFY2(underWay, "the engine's poll waited for the frame's transfer");
    const qsizetype framesBefore = dac.framesTaken().size();

    // The user's Esc: the source goes dark, the link stops.
    source.stopped = true;
    const qint64 givenAtStop = source.given;
    link.stopNow(clock.nsecsElapsed() / 1000);
    link.setArmed(false);
    QVERIFY2(dac.writingFrame(), "the stop waited for the frame's transfer");
    QCOMPARE(dac.logged().count("stop"), 0);
    poll();

    // The frame under way arrives, then the stop and the shutter closed,
    // then only what the source gave after the stop.
    dac.hurry();
    QTRY_VERIFY(poll() && dac.framesTaken().size() >= framesBefore + 3);
    QStringList log = dac.logged();
    log.removeAll("status");
    const qsizetype stop = log.indexOf("stop");
    QVERIFY(stop > 0);
    QCOMPARE(log.mid(stop, 2), QStringList({"stop", "shutter 0"}));
    QCOMPARE(log.mid(0, stop).filter("frame").size(), framesBefore + 1);
    const QList<QByteArray> frames = dac.framesTaken();
    QVERIFY(anyLit(frames.at(framesBefore)));
    for (qsizetype i = framesBefore + 1; i < frames.size(); ++i) {
        QVERIFY2(!anyLit(frames.at(i)), qPrintable(QString::number(i)));
        const QList<int> numbers = numbersIn(frames.at(i));
        QVERIFY(!numbers.isEmpty());
        QCOMPARE(numbers.first(), (givenAtStop + 600 * (i - framesBefore - 1)) % 4096);
    }

    // The end: stopped and dark, nothing after.
    link.end();
    QTRY_COMPARE(dac.logged().mid(dac.logged().size() - 2), QStringList({"stop", "shutter 0"}));
}

// The USB itself is only built here (no DAC is plugged in where the tests
// run): asking it gives an answer, and opening what is not there says so.
void TestHelios::theUsbTransportListsQuietly()
{
    const std::unique_ptr<HeliosTransport> usb = Helios::usbTransport();
    for (const QString &place : usb->devices())
        QVERIFY(!place.isEmpty());
    QString problem;
    QVERIFY(!usb->open("99-99", &problem));
    QCOMPARE(problem, "no Helios DAC is plugged in at USB 99-99");
}

QTEST_GUILESS_MAIN(TestHelios)
#include "tst_helios.moc"
