// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The Ether Dream link on a real socket, against stand-ins that behave like
// the DAC's firmware and like DACs that misbehave: driven here as the
// engine's worker drives it, on the machine's clock.
#include "output/etherdreamlink.h"
#include "support/etherdreamstandin.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

Q_DECLARE_METATYPE(EtherDreamStandIn::Options)

namespace {

using Point = EtherDreamStandIn::Point;

// Lit points numbered along x and y (x the low 15 bits), so that the
// stand-in's record shows any point lost, doubled or out of order; a source
// that ends after total points when total is not negative.
struct NumberedSource
{
    qint64 given = 0;
    qint64 total = -1;
    int operator()(DacPoint *out, int count)
    {
        if (total >= 0)
            count = int(std::min<qint64>(count, total - given));
        for (int i = 0; i < count; ++i) {
            const qint64 n = given + i;
            out[i] = DacPoint{qint16(n & 0x7FFF), qint16(n >> 15), 65535, 0, 0, 65535};
        }
        given += count;
        return count;
    }
};

qint64 numberOf(const Point &p)
{
    return qint64(p.x) + (qint64(p.y) << 15);
}

// The link, polled as the worker polls it: when it asked to be woken, and
// whenever it reports activity.
class Driver
{
public:
    Driver(const DacInfo &device, quint32 rate, qint64 total = -1)
    {
        m_source.total = total;
        m_clock.start();
        QObject::connect(&link, &DacLink::activity, &link, [this] { m_activity = true; });
        DacLink::Source source;
        source.fill = [this](DacPoint *out, int count) { return m_source(out, count); };
        source.scanRemaining = [] { return 1; };
        DacLink::Settings settings;
        settings.rate = rate;
        link.open(device, settings, source, now());
    }

    qint64 now() const { return m_clock.nsecsElapsed() / 1000; }
    qint64 given() const { return m_source.given; }

    // Runs until done() or ms have passed; true when done.
    bool runUntil(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > ms)
                return false;
            m_activity = false;
            const qint64 sleepUs = link.poll(now());
            if (done())
                return true;
            if (m_activity)
                continue;
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(&link, &DacLink::activity, &loop, &QEventLoop::quit);
            timer.start(int(std::clamp<qint64>(sleepUs / 1000, 0, 50)));
            loop.exec();
        }
        return true;
    }
    void runFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        runUntil([&] { return clock.elapsed() >= ms || link.state() == DacLink::State::Faulted; }, ms + 1000);
    }

    EtherDreamLink link;

private:
    QElapsedTimer m_clock;
    NumberedSource m_source;
    bool m_activity = false;
};

// A stand-in that, like a DAC, takes what arrives even when the machine is
// too busy to run its thread: a stream here runs dry only by the link's doing.
EtherDreamStandIn::Options steady()
{
    EtherDreamStandIn::Options options;
    options.pausesWhenStarved = true;
    return options;
}

DacInfo deviceOf(const EtherDreamStandIn &standIn, int advertisedCapacity = 1799)
{
    DacInfo device = *DacInfo::fromAddress(standIn.url());
    device.bufferCapacity = advertisedCapacity;
    device.maxRate = 100000;
    return device;
}

int largestDataCommand(const EtherDreamStandIn &standIn)
{
    int largest = 0;
    for (const EtherDreamStandIn::Command &command : standIn.commands()) {
        if (command.byte == 'd')
            largest = std::max(largest, command.count);
    }
    return largest;
}

QByteArray replies(const EtherDreamStandIn &standIn)
{
    QByteArray out;
    for (const EtherDreamStandIn::Command &command : standIn.commands())
        out += command.reply ? command.reply : '-';
    return out;
}

} // namespace

class TestEtherDreamLink : public QObject
{
    Q_OBJECT

private slots:
    void aResetWhileSendingIsAFault();
    void keepsUpWithRepliesHeldBack();
    void noPointIsLostToAFullBuffer_data();
    void noPointIsLostToAFullBuffer();
    void misbehavingDacs_data();
    void misbehavingDacs();
};

// The DAC resets the connection (it lost power, say) and the next write
// fails at once: the socket's error ends the session while the link is
// still sending. That is a fault with its reason, not a crash.
void TestEtherDreamLink::aResetWhileSendingIsAFault()
{
    for (int round = 0; round < 3; ++round) {
        EtherDreamStandIn standIn(steady());
        Driver driver(deviceOf(standIn), 30000);
        QVERIFY(driver.runUntil([&] { return standIn.isPlaying(); }, 5000));
        driver.runFor(20);
        standIn.resetConnection();
        // The reset arrives while the link is not looking; by the next poll
        // the DAC has played a batch's worth, so the link writes.
        QThread::msleep(30);
        driver.link.poll(driver.now());
        QVERIFY(driver.runUntil([&] { return driver.link.state() == DacLink::State::Faulted; }, 5000));
        QVERIFY2(driver.link.fault().contains(QLatin1String("connection")), qPrintable(driver.link.fault()));
    }
}

// A stand-in whose replies are held back as the firmware's TCP stack holds
// them (Nagle's algorithm on, a reply following another unacknowledged one
// waits for the acknowledgement): at 100,000 points per second its 1,799
// points last 18 ms, less than that delay. The stream neither runs dry nor
// sends what the DAC refuses.
void TestEtherDreamLink::keepsUpWithRepliesHeldBack()
{
    EtherDreamStandIn::Options options = steady();
    options.firmwareDelays = true;
    EtherDreamStandIn standIn(options);
    Driver driver(deviceOf(standIn), 100000);
    QVERIFY(driver.runUntil([&] { return standIn.isPlaying(); }, 5000));
    const qint64 playedBefore = standIn.pointsPlayed();
    driver.runFor(600);
    QVERIFY2(driver.link.state() == DacLink::State::Streaming, qPrintable(driver.link.fault()));
    QCOMPARE(standIn.underflows(), 0);
    QVERIFY2(!replies(standIn).contains('I'), replies(standIn).constData());
    QVERIFY(standIn.pointsPlayed() - playedBefore > 30000);
    driver.link.end();
}

void TestEtherDreamLink::noPointIsLostToAFullBuffer_data()
{
    QTest::addColumn<int>("slowerPercent");
    QTest::addColumn<quint32>("rate");
    QTest::newRow("3 % slower at 60,000") << 3 << 60000u;
    QTest::newRow("3 % slower at 100,000") << 3 << 100000u;
    QTest::newRow("25 % slower at 30,000") << 25 << 30000u;
    QTest::newRow("25 % slower at 100,000") << 25 << 100000u;
}

// A DAC that plays slower than it says fills up and answers a data command
// with "buffer full": those points are sent again, in order, and every
// point of the show arrives exactly once.
void TestEtherDreamLink::noPointIsLostToAFullBuffer()
{
    QFETCH(int, slowerPercent);
    QFETCH(quint32, rate);
    EtherDreamStandIn::Options options = steady();
    options.slowerPercent = slowerPercent;
    // A buffer of 40 ms at the fastest rate: what is measured here is what
    // becomes of refused points, not whether a busy machine keeps 18 ms.
    options.bufferCapacity = 4000;
    EtherDreamStandIn standIn(options);
    const qint64 total = rate / 2;
    Driver driver(deviceOf(standIn, options.bufferCapacity), rate, total);
    QVERIFY(driver.runUntil([&] { return driver.link.state() != DacLink::State::Connecting
                                         && driver.link.state() != DacLink::State::Streaming; },
                            10000));
    QVERIFY2(driver.link.state() == DacLink::State::Ended, qPrintable(driver.link.fault()));
    const std::vector<Point> points = standIn.points();
    QCOMPARE(qint64(points.size()), total);
    for (size_t i = 0; i < points.size(); ++i) {
        if (numberOf(points[i]) != qint64(i) || !points[i].isLit())
            QFAIL(qPrintable(QStringLiteral("point %1 arrived as %2").arg(i).arg(numberOf(points[i]))));
    }
}

void TestEtherDreamLink::misbehavingDacs_data()
{
    QTest::addColumn<EtherDreamStandIn::Options>("options");
    QTest::addColumn<int>("advertisedCapacity");
    QTest::addColumn<bool>("stall"); // it stops answering once it plays
    QTest::addColumn<QString>("fault"); // the fault's beginning; empty: it must stream on
    EtherDreamStandIn::Options o;
    o.discardData = true;
    o.reportedFullness = 0;
    o.reportedRate = 4294967295u;
    QTest::newRow("acknowledges data without taking it, at 4294967295 pps")
        << o << 1799 << false << "The DAC reports a point rate it was not given: 4294967295 per second.";
    o = {};
    o.reportedRate = 1;
    QTest::newRow("reports 1 point per second") << o << 1799 << false << "The DAC reports a point rate it was not given: 1 per second.";
    o = {};
    o.reportedFullness = 60000;
    QTest::newRow("reports more points than it holds") << o << 1799 << false
                                                       << "The DAC reports 60000 points in a buffer that holds 1799.";
    QTest::newRow("stops answering") << EtherDreamStandIn::Options() << 1799 << true << "The DAC stopped answering.";
    QTest::newRow("broadcast claims 65535 points, holds 1799")
        << EtherDreamStandIn::Options() << 65535 << false << QString();
}

// Nothing a DAC says makes the link send without bound: never more points
// unanswered than the buffer holds, and a rate or fullness outside what it
// was given or advertised is a fault.
void TestEtherDreamLink::misbehavingDacs()
{
    QFETCH(EtherDreamStandIn::Options, options);
    QFETCH(int, advertisedCapacity);
    QFETCH(bool, stall);
    QFETCH(QString, fault);
    options.pausesWhenStarved = true;
    EtherDreamStandIn standIn(options);
    Driver driver(deviceOf(standIn, advertisedCapacity), 30000);
    QVERIFY(driver.runUntil([&] { return standIn.isPlaying() || driver.link.state() == DacLink::State::Faulted; },
                            5000));
    const qint64 givenBefore = driver.given();
    if (stall)
        standIn.stall();
    driver.runUntil([&] { return driver.link.state() == DacLink::State::Faulted; }, 1500);
    if (fault.isEmpty()) {
        QVERIFY2(driver.link.state() == DacLink::State::Streaming, qPrintable(driver.link.fault()));
        QCOMPARE(standIn.underflows(), 0);
    } else {
        QCOMPARE(driver.link.state(), DacLink::State::Faulted);
        QVERIFY2(driver.link.fault().startsWith(fault), qPrintable(driver.link.fault()));
    }
    // At most a buffer's worth goes out unanswered; at 30,000 points a
    // second, the 1.5 s waited are 45,000 points.
    QVERIFY2(driver.given() - givenBefore <= 30000 * 3 / 2 * (fault.isEmpty() ? 1 : 0) + 2 * 1799,
             qPrintable(QString::number(driver.given() - givenBefore)));
    QVERIFY2(largestDataCommand(standIn) <= EtherDreamSession::MaxBufferCapacity,
             qPrintable(QString::number(largestDataCommand(standIn))));
    driver.link.end();
}

QTEST_GUILESS_MAIN(TestEtherDreamLink)
#include "tst_etherdreamlink.moc"
