// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/idnsession.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(DacPoint)

namespace {

// Scans of a fixed length, point i of the stream at x = i, lit red; ends
// after `scans` scans (-1: never).
struct Scans
{
    int length = 100;
    int scans = -1;
    qint64 produced = 0;
    int left = 0; // of the scan going out

    bool startScan()
    {
        if (left > 0)
            return true;
        if (scans == 0)
            return false;
        left = length;
        if (scans > 0)
            --scans;
        return true;
    }

    DacLink::Source source()
    {
        DacLink::Source s;
        s.scanRemaining = [this] { return startScan() ? left : 0; };
        s.fill = [this](DacPoint *out, int count) {
            int given = 0;
            while (given < count && startScan()) {
                out[given].x = qint16(produced);
                out[given].y = -1;
                out[given].red = 0xFFFF;
                ++produced;
                ++given;
                --left;
            }
            return given;
        };
        return s;
    }
};

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// What a unit answers, spelled out byte by byte.
QByteArray scanResponse(quint8 status)
{
    QByteArray out = hex("11 00 00 00  28 10");
    out += char(status);
    out += hex("00  06 07 02 00 5e 4a 5b") + QByteArray(9, '\0'); // ID: 6 bytes, category 7
    out += QByteArray("Unit").leftJustified(20, '\0');
    return out;
}

QByteArray serviceMap(const QList<QByteArray> &entries)
{
    QByteArray out = hex("13 00 00 01  04 18 00");
    out += char(entries.size());
    for (const QByteArray &entry : entries)
        out += entry;
    return out;
}

// id, type, flags, relay, then the name.
QByteArray entry(const char *head, const char *name)
{
    return hex(head) + QByteArray(name).leftJustified(20, '\0');
}

QByteArray laserService = entry("01 80 01 00", "Laser");

const QByteArray Descriptors = hex("42 00 40 10 42 10 40 10 52 7E 52 14 51 CC 00 00");

struct Driven
{
    Scans scans;
    std::unique_ptr<IdnSession> session;
    qint64 now = 1'000'000;

    explicit Driven(IdnSession::Settings settings = {}, int scanLength = 100, int scanCount = -1)
    {
        scans.length = scanLength;
        scans.scans = scanCount;
        settings.address = QStringLiteral("idn://10.0.0.9:7255");
        session = std::make_unique<IdnSession>(settings, scans.source());
    }
    QList<QByteArray> poll() { return session->poll(now); }
    // Through the greeting: scan, service map, streaming.
    void greet()
    {
        poll();
        session->received(scanResponse(0x01), now);
        poll();
        session->received(serviceMap({laserService}), now);
    }
};

} // namespace

class TestIdnSession : public QObject
{
    Q_OBJECT

private slots:
    void greetsWithScanAndServiceMap();
    void asksAgainThenGivesUp();
    void choosesTheService_data();
    void choosesTheService();
    void frameMessageBytes();
    void fragmentsAtTheDatagramLimit_data();
    void fragmentsAtTheDatagramLimit();
    void pacesFramesByTheClock();
    void longScansGoOutInPiecesThatJoin();
    void keepAliveAndConfigurationRefresh_data();
    void keepAliveAndConfigurationRefresh();
    void stopClosesAtOnce();
    void endsWhenTheShowEnds();
    void unitStatusFaults_data();
    void unitStatusFaults();
    void acknowledgementFaults_data();
    void acknowledgementFaults();
    void unitThatFallsSilentFaults();
    void garbageFaults_data();
    void garbageFaults();
};

void TestIdnSession::greetsWithScanAndServiceMap()
{
    Driven d;
    QCOMPARE(d.poll(), QList<QByteArray>{hex("10 00 00 00")});
    QCOMPARE(d.session->state(), IdnSession::State::Scanning);
    d.session->received(scanResponse(0x01), d.now);
    QCOMPARE(d.session->state(), IdnSession::State::Mapping);
    QCOMPARE(d.poll(), QList<QByteArray>{hex("12 00 00 01")});
    d.session->received(serviceMap({laserService}), d.now);
    QCOMPARE(d.session->state(), IdnSession::State::Streaming);
    QCOMPARE(d.session->serviceId(), 1);
    // Nothing of the greeting is asked again once answered.
    d.session->received(scanResponse(0x01), d.now);
    QCOMPARE(d.session->state(), IdnSession::State::Streaming);
}

void TestIdnSession::asksAgainThenGivesUp()
{
    Driven d;
    QCOMPARE(d.poll().size(), 1);
    d.now += 249'999;
    QVERIFY(d.poll().isEmpty());
    d.now += 1;
    QCOMPARE(d.poll(), QList<QByteArray>{hex("10 00 00 01")});
    d.now += 750'000;
    QCOMPARE(d.poll().size(), 1);
    QCOMPARE(d.session->state(), IdnSession::State::Scanning);
    d.now += 1;
    QVERIFY(d.poll().isEmpty());
    QCOMPARE(d.session->state(), IdnSession::State::Faulted);
    QCOMPARE(d.session->fault(), QStringLiteral("Cannot reach the DAC at idn://10.0.0.9:7255: no answer"));
}

void TestIdnSession::choosesTheService_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<int>("chosen"); // -1: fault
    QTest::addColumn<QString>("fault");
    const QByteArray dmx = entry("01 05 00 00", "DMX");
    const QByteArray second = entry("02 80 00 00", "Second");
    const QByteArray third = entry("03 80 01 00", "Third");
    QTest::newRow("default flagged") << 0 << QList<QByteArray>{dmx, second, third} << 3 << QString();
    QTest::newRow("first projector without default") << 0 << QList<QByteArray>{dmx, second} << 2 << QString();
    QTest::newRow("asked by number") << 2 << QList<QByteArray>{second, third} << 2 << QString();
    QTest::newRow("asked one missing") << 5 << QList<QByteArray>{second, third} << -1
                                       << QStringLiteral("The IDN unit has no laser projector service 5.");
    QTest::newRow("asked one not a projector")
        << 1 << QList<QByteArray>{dmx} << -1 << QStringLiteral("The IDN unit has no laser projector service 1.");
    QTest::newRow("no projector") << 0 << QList<QByteArray>{dmx} << -1
                                  << QStringLiteral("The IDN unit offers no laser projector.");
}

void TestIdnSession::choosesTheService()
{
    QFETCH(int, asked);
    QFETCH(QList<QByteArray>, entries);
    QFETCH(int, chosen);
    QFETCH(QString, fault);
    IdnSession::Settings settings;
    settings.serviceId = asked;
    Driven d(settings);
    d.poll();
    d.session->received(scanResponse(0x01), d.now);
    d.poll();
    d.session->received(serviceMap(entries), d.now);
    if (chosen < 0) {
        QCOMPARE(d.session->state(), IdnSession::State::Faulted);
        QCOMPARE(d.session->fault(), fault);
        return;
    }
    QCOMPARE(d.session->serviceId(), chosen);
    // The channel is routed to it.
    const QList<QByteArray> sent = d.poll();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(quint8(sent.first().at(14)), quint8(chosen));
}

void TestIdnSession::frameMessageBytes()
{
    DacPoint points[3];
    points[0].x = -32768;
    points[0].y = 32767;
    points[1].x = 0x1234;
    points[1].y = -2;
    points[1].red = 255 * 257;
    points[1].green = 128 * 257;
    points[1].blue = 1 * 257;
    points[2].x = 1;
    points[2].y = 2;
    points[2].blue = 0xFFFF;
    quint16 sequence = 0x0102;
    const QList<QByteArray> withConfig
        = IdnSession::frameMessage(points, 3, 30000, true, 1, 0x0A0B0C0D, &sequence, Idn::MaxDatagram, 0, true);
    // 2 segments at 30,000 per second: 66 microseconds.
    const QByteArray samples = hex("80 00 7F FF 00 00 00"
                                   "12 34 FF FE FF 80 01"
                                   "00 01 00 02 00 00 FF");
    QCOMPARE(withConfig,
             QList<QByteArray>{hex("41 00 01 02  00 35 C0 02 0A 0B 0C 0D  04 01 01 02") + Descriptors
                               + hex("01 00 00 42") + samples});
    QCOMPARE(sequence, quint16(0x0103));
    const QList<QByteArray> plain = IdnSession::frameMessage(points, 3, 1000, false, 1, 7, &sequence);
    QCOMPARE(plain, QList<QByteArray>{hex("40 00 01 03  00 21 80 02 00 00 00 07  01 00 07 D0") + samples});
    QCOMPARE(IdnSession::keepAlive(0x01020304, 9), hex("40 00 00 09  00 08 80 00 01 02 03 04"));
    QCOMPARE(IdnSession::closeMessages(5, &sequence),
             (QList<QByteArray>{hex("40 00 01 04  00 0C C0 00 00 00 00 05  00 02 00 00"), hex("44 00 01 05")}));
}

void TestIdnSession::fragmentsAtTheDatagramLimit_data()
{
    QTest::addColumn<bool>("withConfig");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("datagrams");
    // 4 + 8 (+ 20) + 4 bytes of headers, 7 per sample, 1,454 at most.
    QTest::newRow("config, fits") << true << 202 << 1;
    QTest::newRow("config, one more") << true << 203 << 2;
    QTest::newRow("plain, fits") << false << 205 << 1;
    QTest::newRow("plain, one more") << false << 206 << 2;
    QTest::newRow("config, many") << true << 4000 << 20;
}

void TestIdnSession::fragmentsAtTheDatagramLimit()
{
    QFETCH(bool, withConfig);
    QFETCH(int, count);
    QFETCH(int, datagrams);
    std::vector<DacPoint> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        points[size_t(i)].x = qint16(i);
        points[size_t(i)].green = quint16(i % 256 * 257);
    }
    quint16 sequence = 10;
    const QList<QByteArray> out = IdnSession::frameMessage(points.data(), count, 30000, withConfig, 1, 1000, &sequence);
    QCOMPARE(out.size(), datagrams);
    QCOMPARE(sequence, quint16(10 + datagrams));
    QByteArray body;
    for (int i = 0; i < out.size(); ++i) {
        const QByteArray &d = out[i];
        QVERIFY2(d.size() <= 1454, qPrintable(QString::number(d.size())));
        QCOMPARE(quint8(d.at(0)), quint8(0x40));
        QCOMPARE(quint16(quint8(d.at(2)) << 8 | quint8(d.at(3))), quint16(10 + i));
        QCOMPARE(int(quint8(d.at(4)) << 8 | quint8(d.at(5))), int(d.size() - 4));
        const quint16 content = quint16(quint8(d.at(6)) << 8 | quint8(d.at(7)));
        const quint32 stamp
            = quint32(quint8(d.at(8)) << 24 | quint8(d.at(9)) << 16 | quint8(d.at(10)) << 8 | quint8(d.at(11)));
        QCOMPARE(stamp, quint32(1000 + i));
        quint16 expected = 0x8000;
        if (datagrams == 1)
            expected |= 0x02 | (withConfig ? 0x4000 : 0);
        else if (i == 0)
            expected |= 0x03 | (withConfig ? 0x4000 : 0);
        else
            expected |= 0xC0 | (i == datagrams - 1 ? 0x4000 : 0);
        QCOMPARE(content, expected);
        // Only the last datagram may be short.
        if (i < datagrams - 1)
            QCOMPARE(d.size(), 1454);
        body += d.mid(12);
    }
    // The pieces joined are the frame whole.
    const QByteArray config = withConfig ? hex("04 01 01 02") + Descriptors : QByteArray();
    QCOMPARE(body.left(config.size()), config);
    QCOMPARE(body.size(), config.size() + 4 + count * 7);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = config.size() + 4 + qsizetype(i) * 7;
        QCOMPARE(int(quint8(body.at(at)) << 8 | quint8(body.at(at + 1))), i);
        QCOMPARE(int(quint8(body.at(at + 5))), i % 256);
    }
}

void TestIdnSession::pacesFramesByTheClock()
{
    IdnSession::Settings settings;
    settings.rate = 10000;
    Driven d(settings, 1001); // 1,000 segments: 100 ms a frame
    d.greet();
    // The first frame, and the next one to wait behind it.
    QCOMPARE(d.poll().size(), 5); // 1,001 samples: 5 datagrams
    d.session->received(hex("47 00 00 00 04 00 00 00"), d.now);
    QCOMPARE(d.poll().size(), 5);
    QVERIFY(d.poll().isEmpty());
    QCOMPARE(d.session->estimatedFullness(d.now), 2002);
    QCOMPARE(d.session->nextPollUs(d.now), d.now + 100'000);
    d.now += 50'000;
    QVERIFY(d.poll().isEmpty());
    QCOMPARE(d.session->estimatedFullness(d.now), 1001 + 500);
    d.now += 49'999;
    QVERIFY(d.poll().isEmpty());
    // The second frame starts: the third goes out.
    d.now += 1;
    QCOMPARE(d.poll().size(), 5);
    QCOMPARE(d.session->estimatedFullness(d.now), 2002);
    QCOMPARE(d.scans.produced, 3003);
    // Late: what should have been scanned by now is taken as scanned, and
    // the next frame starts now.
    d.now += 1'000'000;
    QCOMPARE(d.session->estimatedFullness(d.now), 0);
    QVERIFY(!d.poll().isEmpty());
    QCOMPARE(d.session->estimatedFullness(d.now), 1001);
}

void TestIdnSession::longScansGoOutInPiecesThatJoin()
{
    IdnSession::Settings settings;
    settings.rate = 100000;
    Driven d(settings, 10000, 1); // one scan of 10,000 points
    d.greet();
    QList<QByteArray> sent;
    for (int i = 0; i < 100 && d.session->state() == IdnSession::State::Streaming; ++i) {
        sent += d.poll();
        d.now += 10'000;
    }
    QCOMPARE(d.session->state(), IdnSession::State::Ended);
    // 4,096 samples a frame at most: 4,096 new ones, then 4,095 and 1,809,
    // each piece after the first starting from the sample the last one
    // ended on.
    QList<QByteArray> frames;
    for (const QByteArray &d : sent) {
        // Channel messages only: the close at the end is a bare header.
        if (d.size() < 12 || (quint8(d.at(0)) & 0xFE) != 0x40)
            continue;
        const quint8 chunk = quint8(d.at(7));
        const qsizetype configured = (quint8(d.at(6)) & 0x40) && chunk != 0xC0 ? 20 : 0;
        if (chunk == 0x02 || chunk == 0x03)
            frames.append(d.mid(12 + configured + 4));
        else if (chunk == 0xC0)
            frames.last() += d.mid(12);
    }
    QCOMPARE(frames.size(), 3);
    const auto x = [](const QByteArray &frame, qsizetype sample) {
        return qint16(quint8(frame.at(sample * 7)) << 8 | quint8(frame.at(sample * 7 + 1)));
    };
    QCOMPARE(frames[0].size() / 7, 4096);
    QCOMPARE(frames[1].size() / 7, 4096);
    QCOMPARE(frames[2].size() / 7, 1810);
    QCOMPARE(x(frames[1], 0), x(frames[0], 4095));
    QCOMPARE(x(frames[1], 1), qint16(4096));
    QCOMPARE(x(frames[2], 0), x(frames[1], 4095));
    QCOMPARE(x(frames[2], 1809), qint16(9999));
    QCOMPARE(d.scans.produced, 10000);
}

void TestIdnSession::keepAliveAndConfigurationRefresh_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("scanLength");
    QTest::addColumn<int>("stepUs");
    QTest::addColumn<int>("steps");
    // Per step: 'C' a frame with its configuration, 'F' one without, 'K' a
    // keep-alive, '.' nothing.
    QTest::addColumn<QByteArray>("expected");
    // 100 ms frames: the configuration rides along every 200 ms.
    QTest::newRow("short frames") << 10000 << 1001 << 100'000 << 8 << QByteArray("FCFCFCFC");
    // 800 ms frames: silence is broken after 500 ms.
    QTest::newRow("long frames") << 1000 << 801 << 100'000 << 16 << QByteArray("....K..C....K..C");
}

void TestIdnSession::keepAliveAndConfigurationRefresh()
{
    QFETCH(int, rate);
    QFETCH(int, scanLength);
    QFETCH(int, stepUs);
    QFETCH(int, steps);
    QFETCH(QByteArray, expected);
    IdnSession::Settings settings;
    settings.rate = quint32(rate);
    Driven d(settings, scanLength);
    d.greet();
    // At the start: the first frame with its configuration, the second behind it.
    QList<QByteArray> first = d.poll();
    QCOMPARE(quint16(quint8(first.first().at(6)) << 8 | quint8(first.first().at(7))) & 0x4000, 0x4000);
    // The unit acknowledges.
    d.session->received(hex("47 00 00 00 04 00 00 00"), d.now);
    QCOMPARE(d.poll().isEmpty(), false);
    QByteArray seen;
    for (int i = 0; i < steps; ++i) {
        d.now += stepUs;
        const QList<QByteArray> sent = d.poll();
        char c = '.';
        if (!sent.isEmpty()) {
            const QByteArray &m = sent.first();
            const quint16 content = quint16(quint8(m.at(6)) << 8 | quint8(m.at(7)));
            if ((content & 0xFF) == 0)
                c = 'K';
            else
                c = (content & 0x4000) ? 'C' : 'F';
            if (c == 'C')
                d.session->received(hex("47 00 00 00 04 00 00 00"), d.now);
        }
        seen += c;
    }
    QCOMPARE(seen, expected);
    QCOMPARE(d.session->state(), IdnSession::State::Streaming);
}

void TestIdnSession::stopClosesAtOnce()
{
    Driven d;
    d.greet();
    QVERIFY(!d.poll().isEmpty());
    const QList<QByteArray> stop = d.session->stopNow(d.now);
    QCOMPARE(stop.size(), 2);
    QCOMPARE(stop[0].mid(4, 4), hex("00 0C C0 00"));
    QCOMPARE(stop[0].mid(12), hex("00 02 00 00"));
    QCOMPARE(stop[1].left(2), hex("44 00"));
    QCOMPARE(d.session->estimatedFullness(d.now), 0);
    // The stream opens again with the next frame, configuration first.
    const QList<QByteArray> again = d.poll();
    QVERIFY(!again.isEmpty());
    QCOMPARE(again.first().mid(6, 2), hex("C0 02"));
    QCOMPARE(again.first().at(13), char(0x01)); // routing
}

void TestIdnSession::endsWhenTheShowEnds()
{
    IdnSession::Settings settings;
    settings.rate = 10000;
    Driven d(settings, 101, 2); // two frames of 10 ms
    d.greet();
    QCOMPARE(d.poll().size(), 1);
    QCOMPARE(d.poll().size(), 1);
    QVERIFY(d.poll().isEmpty());
    d.now += 10'000;
    QVERIFY(d.poll().isEmpty());
    QCOMPARE(d.session->state(), IdnSession::State::Streaming);
    // The last frame scanned: the channel closes.
    d.now += 10'000;
    const QList<QByteArray> last = d.poll();
    QCOMPARE(last.size(), 2);
    QCOMPARE(last[1].left(1), hex("44"));
    QCOMPARE(d.session->state(), IdnSession::State::Ended);
    QVERIFY(d.poll().isEmpty());
}

void TestIdnSession::unitStatusFaults_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fault");
    QTest::newRow("malfunction") << 0x81 << "The IDN unit reports a malfunction.";
    QTest::newRow("offline") << 0x41 << "The IDN unit is offline.";
    QTest::newRow("excluded") << 0x21 << "The IDN unit excludes this computer.";
    QTest::newRow("occupied") << 0x11 << "The IDN unit is occupied by another client.";
    QTest::newRow("ready") << 0x01 << "";
}

void TestIdnSession::unitStatusFaults()
{
    QFETCH(int, status);
    QFETCH(QString, fault);
    Driven d;
    d.poll();
    d.session->received(scanResponse(quint8(status)), d.now);
    QCOMPARE(d.session->fault(), fault);
    QCOMPARE(d.session->state(), fault.isEmpty() ? IdnSession::State::Mapping : IdnSession::State::Faulted);
    // Nothing of ours was playing: nothing to close.
    QVERIFY(d.session->end(d.now).isEmpty());
}

void TestIdnSession::acknowledgementFaults_data()
{
    QTest::addColumn<QByteArray>("ack");
    QTest::addColumn<QString>("fault");
    QTest::newRow("accepted") << hex("47 00 00 00 04 00 00 01") << "";
    QTest::newRow("occupied") << hex("47 00 00 00 04 EC 00 00") << "The IDN unit is occupied by another client.";
    QTest::newRow("excluded") << hex("47 00 00 00 04 ED 00 00") << "The IDN unit excludes this computer.";
    QTest::newRow("bad payload") << hex("47 00 00 00 04 EE 00 00") << "The IDN unit refused the stream's data.";
    QTest::newRow("other") << hex("47 00 00 00 04 EF 00 00") << "The IDN unit reports an error (code 0xEF).";
}

void TestIdnSession::acknowledgementFaults()
{
    QFETCH(QByteArray, ack);
    QFETCH(QString, fault);
    Driven d;
    d.greet();
    QVERIFY(!d.poll().isEmpty());
    d.session->received(ack, d.now);
    QCOMPARE(d.session->fault(), fault);
    if (fault.isEmpty())
        return;
    QCOMPARE(d.session->state(), IdnSession::State::Faulted);
    // A unit that still listens is told to close the channel.
    const QList<QByteArray> end = d.session->end(d.now);
    QCOMPARE(end.size(), 2);
    QCOMPARE(end[1].left(1), hex("44"));
}

void TestIdnSession::unitThatFallsSilentFaults()
{
    Driven d;
    d.greet();
    QVERIFY(!d.poll().isEmpty()); // asks for an acknowledgement
    d.now += 1'000'000;
    d.poll();
    QCOMPARE(d.session->state(), IdnSession::State::Streaming);
    d.now += 1;
    d.poll();
    QCOMPARE(d.session->state(), IdnSession::State::Faulted);
    QCOMPARE(d.session->fault(), QStringLiteral("The IDN unit stopped answering."));
}

void TestIdnSession::garbageFaults_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("too short") << hex("11 00");
    QTest::newRow("short scan response") << hex("11 00 00 00 28 10 01 00");
    QTest::newRow("scan response size too small") << scanResponse(1).replace(4, 1, hex("10"));
    QTest::newRow("unit ID too long") << scanResponse(1).replace(8, 1, hex("10"));
    QTest::newRow("service map beyond the datagram") << serviceMap({laserService}).chopped(1);
    QTest::newRow("service entries too small") << serviceMap({}).replace(5, 1, hex("10"));
    QTest::newRow("short acknowledgement") << hex("47 00 00 00 04 00");
    QTest::newRow("a channel message") << hex("40 00 00 00 00 08 80 00 00 00 00 00");
    QTest::newRow("unknown command") << hex("77 00 00 00");
}

void TestIdnSession::garbageFaults()
{
    QFETCH(QByteArray, reply);
    Driven d;
    d.poll();
    d.session->received(reply, d.now);
    QCOMPARE(d.session->state(), IdnSession::State::Faulted);
    QCOMPARE(d.session->fault(), QStringLiteral("The IDN unit sent a reply the protocol does not allow."));
}

QTEST_GUILESS_MAIN(TestIdnSession)
#include "tst_idnsession.moc"
