// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacpoint.h"
#include "output/etherdreamprotocol.h"
#include "output/scanpath.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

Q_DECLARE_METATYPE(FramePoint)
Q_DECLARE_METATYPE(DacPoint)

namespace {

// Little-endian fields, written out as the tests expect them on the wire.
struct Bytes
{
    QByteArray data;
    Bytes &u8(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Bytes &u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
};

// A 20-byte status: light engine and playback state, playback flags, buffer
// fullness and point rate; the other fields carry marks of their own.
QByteArray status(quint8 lightEngine, quint8 playback, quint16 playbackFlags, quint16 fullness, quint32 rate)
{
    return Bytes()
        .u8(1)
        .u8(lightEngine)
        .u8(playback)
        .u8(0)
        .u16(0x0102)
        .u16(playbackFlags)
        .u16(0x0304)
        .u16(fullness)
        .u32(rate)
        .u32(123456)
        .data;
}

DacPoint dacPoint(qint16 x, qint16 y, quint16 r, quint16 g, quint16 b, quint16 i)
{
    DacPoint p;
    p.x = x;
    p.y = y;
    p.red = r;
    p.green = g;
    p.blue = b;
    p.intensity = i;
    return p;
}

} // namespace

class TestEtherDream : public QObject
{
    Q_OBJECT

private slots:
    void pointFromFrame_data();
    void pointFromFrame();
    void commandBytes_data();
    void commandBytes();
    void dataCommandBytes();
    void responses_data();
    void responses();
    void broadcast();
    void jumps_data();
    void jumps();
};

void TestEtherDream::pointFromFrame_data()
{
    QTest::addColumn<FramePoint>("in");
    QTest::addColumn<DacPoint>("out");
    QTest::newRow("full white") << FramePoint{100, -200, 7, 0, 255, 255, 255}
                                << dacPoint(100, -200, 65535, 65535, 65535, 65535);
    QTest::newRow("intensity is the largest channel")
        << FramePoint{0, 0, 0, 0, 1, 128, 64} << dacPoint(0, 0, 257, 32896, 16448, 32896);
    QTest::newRow("blanked keeps its place, not its colour")
        << FramePoint{-32768, 32767, 0, 1, 255, 0, 0} << dacPoint(-32768, 32767, 0, 0, 0, 0);
    QTest::newRow("lit black is dark") << FramePoint{5, 6, 0, 0, 0, 0, 0} << dacPoint(5, 6, 0, 0, 0, 0);
}

void TestEtherDream::pointFromFrame()
{
    QFETCH(FramePoint, in);
    QFETCH(DacPoint, out);
    QCOMPARE(DacPoints::fromFramePoint(in), out);
}

void TestEtherDream::commandBytes_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("prepare") << EtherDream::prepare() << QByteArray("p");
    QTest::newRow("begin at 30000") << EtherDream::begin(30000) << QByteArray::fromHex("62 0000 30750000");
    // 'q' is 0x71 whatever the published table says: the DAC drops a
    // connection on a byte it does not know.
    QTest::newRow("queue a rate change") << EtherDream::queueRate(100000) << QByteArray::fromHex("71 a0860100");
    QTest::newRow("stop") << EtherDream::stop() << QByteArray("s");
    QTest::newRow("emergency stop") << EtherDream::emergencyStop() << QByteArray::fromHex("ff");
    QTest::newRow("clear emergency stop") << EtherDream::clearEmergencyStop() << QByteArray("c");
    QTest::newRow("ping") << EtherDream::ping() << QByteArray("?");
    QTest::newRow("version") << EtherDream::version() << QByteArray("v");
}

void TestEtherDream::commandBytes()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, bytes);
    QCOMPARE(command.toHex(), bytes.toHex());
}

void TestEtherDream::dataCommandBytes()
{
    const DacPoint points[] = {dacPoint(-32768, 32767, 65535, 0, 257, 65535), dacPoint(1, -2, 0, 0, 0, 0)};
    QByteArray out("x"); // appended to what is there
    EtherDream::appendData(out, points, 2, 1);
    const QByteArray expected = Bytes()
                                    .u8('x')
                                    .u8('d')
                                    .u16(2)
                                    .u16(0)
                                    .u16(0x8000)
                                    .u16(0x7FFF)
                                    .u16(65535)
                                    .u16(0)
                                    .u16(257)
                                    .u16(65535)
                                    .u16(0)
                                    .u16(0)
                                    .u16(0x8000) // applies the queued rate change
                                    .u16(1)
                                    .u16(0xFFFE)
                                    .u16(0)
                                    .u16(0)
                                    .u16(0)
                                    .u16(0)
                                    .u16(0)
                                    .u16(0)
                                    .data;
    QCOMPARE(out.toHex(), expected.toHex());
    QCOMPARE(out.size(), 1 + 3 + 2 * EtherDream::PointSize);

    QByteArray none;
    EtherDream::appendData(none, nullptr, 5);
    QCOMPARE(none.toHex(), QByteArray("640000"));
}

void TestEtherDream::responses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<char>("reply");
    QTest::addColumn<char>("command");
    QTest::addColumn<bool>("emergencyStopped");
    QTest::addColumn<bool>("underflowed");

    const QByteArray playing = status(0, 2, EtherDream::ShutterOpen, 1500, 30000);
    QTest::newRow("ack of data") << "ad" + playing << true << 'a' << 'd' << false << false;
    QTest::newRow("buffer full") << "Fd" + playing << true << 'F' << 'd' << false << false;
    QTest::newRow("invalid") << "Ip" + playing << true << 'I' << 'p' << false << false;
    QTest::newRow("emergency stop latched")
        << "!c" + status(3, 0, EtherDream::EmergencyStopped, 0, 0) << true << '!' << 'c' << true << false;
    QTest::newRow("underflow") << "a?" + status(0, 0, EtherDream::Underflow, 0, 30000) << true << 'a' << '?' << false
                               << true;
    QTest::newRow("unknown reply byte") << "xd" + playing << false << '\0' << '\0' << false << false;
    QTest::newRow("light engine state out of range")
        << "ad" + status(4, 2, 0, 0, 0) << false << '\0' << '\0' << false << false;
    QTest::newRow("playback state out of range")
        << "ad" + status(0, 3, 0, 0, 0) << false << '\0' << '\0' << false << false;
    QTest::newRow("one byte short") << ("ad" + playing).chopped(1) << false << '\0' << '\0' << false << false;
    QTest::newRow("one byte long") << "ad" + playing + "x" << false << '\0' << '\0' << false << false;
    QTest::newRow("empty") << QByteArray() << false << '\0' << '\0' << false << false;
}

void TestEtherDream::responses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const std::optional<EtherDream::Response> response = EtherDream::parseResponse(bytes.constData(), bytes.size());
    QCOMPARE(response.has_value(), valid);
    if (!valid)
        return;
    QFETCH(char, reply);
    QFETCH(char, command);
    QFETCH(bool, emergencyStopped);
    QFETCH(bool, underflowed);
    QCOMPARE(char(response->reply), reply);
    QCOMPARE(response->command, command);
    QCOMPARE(response->status.emergencyStopped(), emergencyStopped);
    QCOMPARE(response->status.underflowed(), underflowed);
    QCOMPARE(response->status.lightEngineFlags, quint16(0x0102));
    QCOMPARE(response->status.sourceFlags, quint16(0x0304));
    QCOMPARE(response->status.pointCount, quint32(123456));
}

void TestEtherDream::broadcast()
{
    const QByteArray bytes = QByteArray::fromHex("0011223344aa") + Bytes().u16(2).u16(9).u16(1799).u32(100000).data
        + status(0, 1, 0, 42, 30000);
    const std::optional<EtherDream::Identity> identity = EtherDream::parseBroadcast(bytes.constData(), bytes.size());
    QVERIFY(identity);
    QCOMPARE(identity->macText(), QByteArray("00:11:22:33:44:aa"));
    QCOMPARE(identity->hardwareRevision, quint16(2));
    QCOMPARE(identity->softwareRevision, quint16(9));
    QCOMPARE(identity->bufferCapacity, quint16(1799));
    QCOMPARE(identity->maxPointRate, quint32(100000));
    QCOMPARE(identity->status.playback, EtherDream::Playback::Prepared);
    QCOMPARE(identity->status.bufferFullness, quint16(42));
    QVERIFY(!EtherDream::parseBroadcast(bytes.constData(), bytes.size() - 1));

    const QByteArray version = QByteArray("v1.2.3") + QByteArray(26, '\0');
    QCOMPARE(EtherDream::parseVersion(version.constData(), version.size()).value_or("?"), QByteArray("v1.2.3"));
    QVERIFY(!EtherDream::parseVersion(version.constData(), 31));
}

void TestEtherDream::jumps_data()
{
    QTest::addColumn<DacPoint>("from");
    QTest::addColumn<DacPoint>("to");
    QTest::addColumn<int>("count"); // points inserted

    const DacPoint lit = dacPoint(-30000, -30000, 65535, 0, 0, 65535);
    // 1 at the start, ceil(length / 2048) - 1 steps, 3 to settle.
    QTest::newRow("corner to corner") << lit << DacPoints::dark(30000, 30000) << 1 + 41 + 3;
    QTest::newRow("short") << lit << DacPoints::dark(-29000, -30000) << 1 + 0 + 3;
    QTest::newRow("dark end, same place: nothing") << DacPoints::dark(7, 7) << dacPoint(7, 7, 1, 1, 1, 1) << 0;
    QTest::newRow("lit end, same place: nothing, a closed figure stays lit") << lit << lit << 0;
}

void TestEtherDream::jumps()
{
    QFETCH(DacPoint, from);
    QFETCH(DacPoint, to);
    QFETCH(int, count);
    std::vector<DacPoint> out;
    ScanPath::appendJump(out, from, to);
    QCOMPARE(int(out.size()), count);
    if (count == 0)
        return;
    QCOMPARE(out.front(), DacPoints::dark(from.x, from.y));
    DacPoint previous = out.front();
    for (const DacPoint &p : out) {
        QVERIFY(!p.isLit());
        QVERIFY(p.intensity == 0);
        QVERIFY(std::hypot(double(p.x) - previous.x, double(p.y) - previous.y) <= ScanPath::MaxDarkStep);
        previous = p;
    }
    for (int i = 1; i <= ScanPath::SettlePoints; ++i)
        QCOMPARE(out[out.size() - i], DacPoints::dark(to.x, to.y));
}

QTEST_GUILESS_MAIN(TestEtherDream)
#include "tst_etherdream.moc"
