// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacdiscovery.h"
#include "support/etherdreamstandin.h"
#include "support/idnstandin.h"
#include "support/programrun.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

QStringList describe(const QList<DacInfo> &devices)
{
    QStringList out;
    for (const DacInfo &d : devices)
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5").arg(d.url(), d.name, d.mac, d.state, d.firmware)
                + (d.offersOutput() ? QString() : QStringLiteral(" | not offered"));
    return out;
}

// A free port on 127.0.0.1: bind to 0, read it back.
quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// The broadcast of the made-up Ether Dream number n.
QByteArray madeUpBroadcast(const QByteArray &real, quint32 n)
{
    QByteArray packet = real;
    packet[3] = char(n >> 16);
    packet[4] = char(n >> 8);
    packet[5] = char(n);
    return packet;
}

// Anyone on the network announcing made-up Ether Dreams as fast as a
// socket sends, to 127.0.0.1:port, on a thread of its own, until stopped
// or for at most maxMs.
class BroadcastFlood
{
public:
    BroadcastFlood(quint16 port, quint32 dacs, int maxMs)
    {
        const QByteArray real = EtherDreamStandIn().broadcastPacket();
        m_thread = std::thread([this, port, dacs, maxMs, real] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QElapsedTimer clock;
            clock.start();
            for (quint32 n = 0; !m_stop.load() && clock.elapsed() < maxMs; ++n) {
                const QByteArray packet = madeUpBroadcast(real, n % dacs);
                ::sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                         sizeof to);
                m_sent.fetch_add(1);
            }
            ::close(fd);
            m_running.store(false);
        });
    }
    ~BroadcastFlood() { stop(); }
    BroadcastFlood(const BroadcastFlood &) = delete;
    BroadcastFlood &operator=(const BroadcastFlood &) = delete;
    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    bool running() const { return m_running.load(); }
    qint64 sent() const { return m_sent.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{true};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

// A scan response of the made-up IDN unit number n, named name.
QByteArray idnScanResponse(quint32 n, const QByteArray &name)
{
    QByteArray out("\x11\x00\x00\x01", 4);
    out += char(40);
    out += char(0x10);
    out += char(0x01);
    out += char(0);
    QByteArray id("\x07\x02\x00\x5e\x4a\x5b\x6c", 7);
    id[4] = char(n >> 16);
    id[5] = char(n >> 8);
    id[6] = char(n);
    out += char(id.size());
    out += id + QByteArray(15 - id.size(), '\0');
    out += name.left(20) + QByteArray(20 - int(name.left(20).size()), '\0');
    return out;
}

// Runs this test's function again inside a network namespace of its own,
// where broadcasts go to the loopback device and nowhere else; skips where
// none can be made.
void runInOwnNamespace(const QString &function)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-n", "ip", "link", "set", "lo", "up"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("No network namespace of our own here (unshare -n needs the right to make one)");
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVANE_IN_OWN_NETNS"), QStringLiteral("1"));
    inside.setProcessEnvironment(environment);
    inside.start(QStringLiteral("unshare"),
                 {"-n", "sh", "-c", "ip link set lo up && ip route add default dev lo && exec \"$0\" \"$1\"",
                  QCoreApplication::applicationFilePath(), function});
    QVERIFY(inside.waitForFinished(60000));
    const QByteArray output = inside.readAllStandardOutput() + inside.readAllStandardError();
    QVERIFY2(inside.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestDacDiscovery::" + function.toLatin1() + "()"), output.constData());
}

} // namespace

Q_DECLARE_METATYPE(IdnStandIn::Service)

class TestDacDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void aBroadcastNamesTheDac();
    void whatIsNoBroadcastIsPassedOver_data();
    void whatIsNoBroadcastIsPassedOver();
    void addresses_data();
    void addresses();
    void idnUnitsAndTheirServices_data();
    void idnUnitsAndTheirServices();
    void idnScanOfOneAddress();
    void idnScanByBroadcastInANamespace();
    void aFloodLeavesTheEventLoopFree();
    void theListIsCappedAndIndexed();
    void changesAreCoalesced();
    void advertisedValuesAreBounded_data();
    void advertisedValuesAreBounded();
    void idnUnitsAreCappedAndForgotten();
    void dacsEndsOnTimeUnderAFlood();
};

void TestDacDiscovery::aBroadcastNamesTheDac()
{
    EtherDreamStandIn::Options options;
    options.bufferCapacity = 3000;
    options.maxRate = 65000;
    EtherDreamStandIn standIn(options);
    DacDiscovery discovery;
    // A port of our own: bind to 0, read it back.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    QVERIFY(discovery.listen(QHostAddress::LocalHost, port));
    QSignalSpy changed(&discovery, &DacDiscovery::devicesChanged);
    standIn.announceTo(port);
    QTRY_COMPARE(changed.count(), 1);
    const QList<DacInfo> devices = discovery.devices();
    QCOMPARE(devices.size(), 1);
    const DacInfo &dac = devices.first();
    QCOMPARE(dac.protocol, QStringLiteral("etherdream"));
    QCOMPARE(dac.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(dac.port, quint16(7765));
    QCOMPARE(dac.name, QStringLiteral("Ether Dream 1a2b3c"));
    QCOMPARE(dac.mac, QStringLiteral("02:00:5e:1a:2b:3c"));
    QCOMPARE(dac.firmware, QStringLiteral("hw 2, sw 3"));
    QCOMPARE(dac.maxRate, 65000u);
    QCOMPARE(dac.bufferCapacity, 3000);
    QCOMPARE(dac.state, QStringLiteral("idle"));
    QCOMPARE(dac.id(), QStringLiteral("etherdream:02:00:5e:1a:2b:3c"));
    QCOMPARE(dac.url(), QStringLiteral("etherdream://127.0.0.1:7765"));

    // Heard again unchanged: still one, and no news.
    standIn.announceTo(port);
    QTest::qWait(100);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(discovery.devices().size(), 1);
    // In its emergency stop: the same DAC, its state changed.
    standIn.pressEmergencyStop();
    standIn.announceTo(port);
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(discovery.devices().size(), 1);
    QCOMPARE(discovery.devices().first().state, QStringLiteral("e-stop"));
}

void TestDacDiscovery::whatIsNoBroadcastIsPassedOver_data()
{
    QTest::addColumn<int>("cut"); // bytes taken off (negative: added) the valid packet
    QTest::addColumn<int>("corruptAt");
    QTest::newRow("one byte short") << 1 << -1;
    QTest::newRow("one byte long") << -1 << -1;
    QTest::newRow("empty") << 36 << -1;
    QTest::newRow("unknown light-engine state") << 0 << 21;
    QTest::newRow("unknown playback state") << 0 << 22;
}

void TestDacDiscovery::whatIsNoBroadcastIsPassedOver()
{
    QFETCH(int, cut);
    QFETCH(int, corruptAt);
    EtherDreamStandIn standIn;
    QByteArray packet = standIn.broadcastPacket();
    QCOMPARE(packet.size(), 36);
    if (cut > 0)
        packet.chop(cut);
    else if (cut < 0)
        packet.append(QByteArray(-cut, '\0'));
    if (corruptAt >= 0)
        packet[corruptAt] = char(9);
    DacDiscovery discovery;
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    QVERIFY(discovery.listen(QHostAddress::LocalHost, port));
    QSignalSpy changed(&discovery, &DacDiscovery::devicesChanged);
    QUdpSocket sender;
    sender.writeDatagram(packet, QHostAddress::LocalHost, port);
    // The valid one after it is heard: the bad one was read and passed over.
    sender.writeDatagram(standIn.broadcastPacket(), QHostAddress::LocalHost, port);
    QTRY_COMPARE(changed.count(), 1);
    QTest::qWait(50);
    QCOMPARE(discovery.devices().size(), 1);
    QCOMPARE(changed.count(), 1);
}

void TestDacDiscovery::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::newRow("host") << "10.0.0.5"
                          << "etherdream://10.0.0.5:7765";
    QTest::newRow("host and port") << "10.0.0.5:7000"
                                   << "etherdream://10.0.0.5:7000";
    QTest::newRow("url") << "etherdream://dac.local:1"
                         << "etherdream://dac.local:1";
    QTest::newRow("ipv6") << "etherdream://[::1]:7765"
                          << "etherdream://[::1]:7765";
    QTest::newRow("idn") << "idn://10.0.0.5"
                         << "idn://10.0.0.5:7255";
    QTest::newRow("idn port and service") << "IDN://unit.local:7000/3"
                                          << "idn://unit.local:7000/3";
    QTest::newRow("idn ipv6 service") << "idn://[::1]/255"
                                      << "idn://[::1]:7255/255";
    QTest::newRow("idn service 0") << "idn://10.0.0.5/0"
                                   << "";
    QTest::newRow("idn service too large") << "idn://10.0.0.5/256"
                                           << "";
    QTest::newRow("service on an ether dream") << "etherdream://10.0.0.5/1"
                                               << "";
    QTest::newRow("port 0") << "10.0.0.5:0"
                            << "";
    QTest::newRow("port too large") << "10.0.0.5:65536"
                                    << "";
    QTest::newRow("other protocol") << "ftp://10.0.0.5"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("spaces inside") << "10.0 .0.5"
                                   << "";
    QTest::newRow("option-like") << "-x"
                                 << "";
}

void TestDacDiscovery::addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QString error;
    const std::optional<DacInfo> dac = DacInfo::fromAddress(text, &error);
    QCOMPARE(dac ? dac->url() : QString(), url);
    QCOMPARE(error.isEmpty(), !url.isEmpty());
}

void TestDacDiscovery::idnUnitsAndTheirServices_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<IdnStandIn::Service>>("services");
    QTest::addColumn<QStringList>("devices");
    IdnStandIn::Service laser;
    IdnStandIn::Service second{2, 0x80, 0x00, "Beam"};
    IdnStandIn::Service dmx{3, 0x05, 0x00, "DMX"};
    const QString unit = QStringLiteral("07-02005e4a5b6c");
    QTest::newRow("one projector") << 0x01 << QList<IdnStandIn::Service>{laser}
                                   << QStringList{"idn://127.0.0.1:PORT/1 | StandIn / Laser 1 | " + unit
                                                  + " | ready | IDN 1.0"};
    QTest::newRow("two projectors and a DMX port")
        << 0x01 << QList<IdnStandIn::Service>{laser, dmx, second}
        << QStringList{"idn://127.0.0.1:PORT/1 | StandIn / Laser 1 | " + unit + " | ready | IDN 1.0",
                       "idn://127.0.0.1:PORT/2 | StandIn / Beam | " + unit + " | ready | IDN 1.0"};
    QTest::newRow("occupied") << 0x11 << QList<IdnStandIn::Service>{laser}
                              << QStringList{"idn://127.0.0.1:PORT/1 | StandIn / Laser 1 | " + unit
                                             + " | occupied | IDN 1.0 | not offered"};
    QTest::newRow("offline and excluded") << 0x61 << QList<IdnStandIn::Service>{laser}
                                          << QStringList{"idn://127.0.0.1:PORT/1 | StandIn / Laser 1 | " + unit
                                                         + " | offline, excluded | IDN 1.0 | not offered"};
    QTest::newRow("malfunction") << 0x81 << QList<IdnStandIn::Service>{laser}
                                 << QStringList{"idn://127.0.0.1:PORT/1 | StandIn / Laser 1 | " + unit
                                                + " | malfunction | IDN 1.0 | not offered"};
    QTest::newRow("no projector") << 0x01 << QList<IdnStandIn::Service>{dmx} << QStringList{};
}

// Scanned by unicast on 127.0.0.1: each laser projector service of the
// unit is a device, with the unit's status.
void TestDacDiscovery::idnUnitsAndTheirServices()
{
    QFETCH(int, status);
    QFETCH(QList<IdnStandIn::Service>, services);
    QFETCH(QStringList, devices);
    IdnStandIn::Options options;
    options.status = quint8(status);
    options.services = services;
    IdnStandIn standIn(options);
    DacDiscovery discovery;
    QVERIFY(discovery.scanIdn(QHostAddress::LocalHost, standIn.port()));
    // The service map has come when the unit was asked for it.
    QTRY_VERIFY(standIn.datagrams().size() >= 2);
    QTest::qWait(100);
    devices.replaceInStrings(QStringLiteral("PORT"), QString::number(standIn.port()));
    QCOMPARE(describe(discovery.devices()), devices);
}

void TestDacDiscovery::idnScanOfOneAddress()
{
    IdnStandIn standIn;
    DacDiscovery discovery;
    QSignalSpy changed(&discovery, &DacDiscovery::devicesChanged);
    QVERIFY(discovery.scanIdn(QHostAddress::LocalHost, standIn.port()));
    QTRY_COMPARE(discovery.devices().size(), 1);
    QCOMPARE(discovery.devices().first().service, 1);
    // The unit and its services came close together: told together, after
    // a quiet time.
    QTRY_VERIFY(!discovery.hasUntoldChanges());
    // Asked again once a second; the answer changes nothing.
    const int changes = int(changed.count());
    QTRY_VERIFY_WITH_TIMEOUT(standIn.datagrams().size() >= 4, 2500);
    QCOMPARE(int(changed.count()), changes);
    // A unit turning occupied is shown so.
    standIn.setStatus(0x11);
    QTRY_COMPARE_WITH_TIMEOUT(discovery.devices().first().state, QStringLiteral("occupied"), 2500);
    QVERIFY(!discovery.devices().first().offersOutput());
}

// The scan is a broadcast: it runs only in a network namespace of its own,
// where broadcasts go to the loopback device and nowhere else. The test
// starts itself again inside one, and there also asks the program.
void TestDacDiscovery::idnScanByBroadcastInANamespace()
{
    if (qEnvironmentVariableIsSet("QUORVANE_IN_OWN_NETNS")) {
        IdnStandIn::Options options;
        options.address = QHostAddress::AnyIPv4;
        options.port = 7255;
        IdnStandIn standIn(options);
        QCOMPARE(standIn.port(), quint16(7255));
        DacDiscovery discovery;
        QVERIFY(discovery.scanIdn());
        QTRY_COMPARE(describe(discovery.devices()),
                     QStringList{"idn://127.0.0.1:7255/1 | StandIn / Laser 1 | 07-02005e4a5b6c | ready | IDN 1.0"});
        const ProgramRun run = runProgram({"--dacs", "--wait", "1500"});
        QCOMPARE(run.standardError, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.standardOutput,
                 QByteArray("protocol\taddress\tname\tmax-rate\tbuffer\tstate\n"
                            "idn\t127.0.0.1\tStandIn / Laser 1\t\t\tready\n"));
        return;
    }
    runInOwnNamespace(QStringLiteral("idnScanByBroadcastInANamespace"));
}

// Made-up Ether Dreams announcing faster than they can be read: each
// wake-up reads a bounded number, and timers (the window's keys, Esc) run
// in between while the flood goes on.
void TestDacDiscovery::aFloodLeavesTheEventLoopFree()
{
    const quint16 port = freePort();
    DacDiscovery discovery;
    QVERIFY(discovery.listen(QHostAddress::LocalHost, port));
    BroadcastFlood flood(port, 1000, 4000);
    QTRY_VERIFY(!discovery.devices().isEmpty());
    int turns = 0;
    QTimer everyTurn;
    everyTurn.setInterval(0);
    connect(&everyTurn, &QTimer::timeout, this, [&turns] { ++turns; });
    everyTurn.start();
    QTRY_VERIFY_WITH_TIMEOUT(turns >= 20, 10000);
    const bool floodStillOn = flood.running();
    const int listed = int(discovery.devices().size());
    flood.stop();
    QVERIFY2(floodStillOn, "the event loop turned only after the flood had ended");
    QVERIFY(listed > 1);
    QVERIFY(discovery.largestBatch() <= DacDiscovery::MaxDatagramsPerWake);
}

// However many made-up DACs announce, at most MaxDevicesPerKind are
// listed; those heard first and still announcing stay. While the list is
// full, those that missed their announcements give way to new ones.
void TestDacDiscovery::theListIsCappedAndIndexed()
{
    const quint16 port = freePort();
    qint64 nowMs = 1000;
    DacDiscovery discovery;
    discovery.setClock([&nowMs] { return nowMs; });
    QVERIFY(discovery.listen(QHostAddress::LocalHost, port));
    const QByteArray real = EtherDreamStandIn().broadcastPacket();
    QUdpSocket sender;
    const int cap = DacDiscovery::MaxDevicesPerKind;
    // In bursts the socket holds, so that none is lost on the way.
    for (int n = 0; n < cap + 200; n += 50) {
        for (int i = n; i < n + 50; ++i)
            sender.writeDatagram(madeUpBroadcast(real, quint32(i)), QHostAddress::LocalHost, port);
        QTRY_VERIFY(discovery.devices().size() >= std::min(n + 50, cap));
    }
    // The first made-up DAC again, and the one after the last listed:
    // still the same list.
    sender.writeDatagram(madeUpBroadcast(real, 0), QHostAddress::LocalHost, port);
    sender.writeDatagram(madeUpBroadcast(real, 9999), QHostAddress::LocalHost, port);
    QTest::qWait(50);
    const QList<DacInfo> devices = discovery.devices();
    QCOMPARE(devices.size(), cap);
    QCOMPARE(devices.first().mac, QStringLiteral("02:00:5e:00:00:00"));
    QCOMPARE(devices.last().mac, QStringLiteral("02:00:5e:00:00:%1").arg(cap - 1, 2, 16, QLatin1Char('0')));

    // Only the first keeps announcing: the others give way.
    nowMs += DacDiscovery::GiveWayAfterMs + 1;
    const qint64 readBefore = discovery.datagramsRead();
    sender.writeDatagram(madeUpBroadcast(real, 0), QHostAddress::LocalHost, port);
    QTRY_COMPARE(discovery.datagramsRead(), readBefore + 1);
    discovery.forgetSilent();
    QCOMPARE(discovery.devices().size(), 1);
    sender.writeDatagram(madeUpBroadcast(real, 9999), QHostAddress::LocalHost, port);
    QTRY_COMPARE(discovery.devices().size(), 2);
    QCOMPARE(discovery.devices().last().mac, QStringLiteral("02:00:5e:00:27:0f"));
    // A list with room keeps a device that missed an announcement or two.
    nowMs += DacDiscovery::GiveWayAfterMs + 1;
    discovery.forgetSilent();
    QCOMPARE(discovery.devices().size(), 2);
}

// Many changes in a short time make few devicesChanged(): the dialog's
// table is not rebuilt for every datagram or batch.
void TestDacDiscovery::changesAreCoalesced()
{
    const quint16 port = freePort();
    DacDiscovery discovery;
    QVERIFY(discovery.listen(QHostAddress::LocalHost, port));
    QSignalSpy changed(&discovery, &DacDiscovery::devicesChanged);
    qsizetype told = 0;
    connect(&discovery, &DacDiscovery::devicesChanged, this, [&] { told = discovery.devices().size(); });
    const QByteArray real = EtherDreamStandIn().broadcastPacket();
    QUdpSocket sender;
    QElapsedTimer clock;
    clock.start();
    for (int burst = 0; burst < 40; ++burst) {
        sender.writeDatagram(madeUpBroadcast(real, quint32(burst)), QHostAddress::LocalHost, port);
        QTest::qWait(5);
    }
    const qint64 elapsedMs = clock.elapsed();
    // The last changes are told too, after the quiet time.
    QTRY_COMPARE(told, 40);
    QTest::qWait(2 * DacDiscovery::ChangeIntervalMs);
    const qint64 bound = elapsedMs / DacDiscovery::ChangeIntervalMs + 3;
    QVERIFY2(changed.count() <= bound,
             qPrintable(QStringLiteral("%1 changes told in %2 ms").arg(changed.count()).arg(elapsedMs)));
}

// What a broadcast claims of the DAC is listed only within what a DAC can
// mean; beyond that the value is unknown (0).
void TestDacDiscovery::advertisedValuesAreBounded_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<quint32>("rate");
    QTest::addColumn<int>("listedCapacity");
    QTest::addColumn<quint32>("listedRate");
    QTest::newRow("the original") << 1799 << 100000u << 1799 << 100000u;
    QTest::newRow("largest believed") << DacDiscovery::MaxListedBuffer << 1u << DacDiscovery::MaxListedBuffer << 1u;
    QTest::newRow("a 65,535-point buffer") << 65535 << 30000u << 0 << 30000u;
    QTest::newRow("no buffer") << 0 << 30000u << 0 << 30000u;
    QTest::newRow("a 10-point buffer") << 10 << 30000u << 0 << 30000u;
    QTest::newRow("4,294,967,295 points a second") << 1799 << 4294967295u << 1799 << 0u;
    QTest::newRow("100,001 points a second") << 1799 << 100001u << 1799 << 0u;
    QTest::newRow("no rate") << 1799 << 0u << 1799 << 0u;
}

void TestDacDiscovery::advertisedValuesAreBounded()
{
    QFETCH(int, capacity);
    QFETCH(quint32, rate);
    QFETCH(int, listedCapacity);
    QFETCH(quint32, listedRate);
    EtherDreamStandIn::Options options;
    options.bufferCapacity = capacity;
    options.maxRate = rate;
    const std::optional<DacInfo> dac
        = DacDiscovery::fromBroadcast(EtherDreamStandIn(options).broadcastPacket(), QHostAddress::LocalHost);
    QVERIFY(dac);
    QCOMPARE(dac->bufferCapacity, listedCapacity);
    QCOMPARE(dac->maxRate, listedRate);
}

// Answers to a scan from more units than are kept: at most MaxIdnUnits,
// each kept as what it said (not its datagram), and forgotten once silent.
void TestDacDiscovery::idnUnitsAreCappedAndForgotten()
{
    qint64 nowMs = 1000;
    DacDiscovery discovery;
    discovery.setClock([&nowMs] { return nowMs; });
    QUdpSocket asked;
    QVERIFY(asked.bind(QHostAddress::LocalHost, 0));
    QVERIFY(discovery.scanIdn(QHostAddress::LocalHost, asked.localPort()));
    QTRY_VERIFY(asked.hasPendingDatagrams());
    const quint16 scanner = quint16(asked.receiveDatagram().senderPort());
    const int units = DacDiscovery::MaxIdnUnits + 44;
    std::vector<std::unique_ptr<QUdpSocket>> answering;
    for (int n = 0; n < units; ++n) {
        answering.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(answering.back()->bind(QHostAddress::LocalHost, 0));
    }
    for (int n = 0; n < units; n += 50) {
        for (int i = n; i < std::min(n + 50, units); ++i)
            answering[size_t(i)]->writeDatagram(idnScanResponse(quint32(i), "Unit " + QByteArray::number(i)),
                                                QHostAddress::LocalHost, scanner);
        QTRY_VERIFY(discovery.idnUnitCount() >= std::min(n + 50, DacDiscovery::MaxIdnUnits));
    }
    QTest::qWait(50);
    QCOMPARE(discovery.idnUnitCount(), DacDiscovery::MaxIdnUnits);
    QCOMPARE(discovery.devices().size(), std::min(DacDiscovery::MaxIdnUnits, DacDiscovery::MaxDevicesPerKind));
    QCOMPARE(discovery.devices().first().name, QStringLiteral("Unit 0"));
    // Silent for longer than a device is kept: all gone, units too.
    nowMs += DacDiscovery::ForgetAfterMs + 1;
    discovery.forgetSilent();
    QCOMPARE(discovery.devices().size(), 0);
    QCOMPARE(discovery.idnUnitCount(), 0);
    // Room again: a unit that answers now is listed.
    answering.back()->writeDatagram(idnScanResponse(99999, "Late"), QHostAddress::LocalHost, scanner);
    QTRY_COMPARE(discovery.devices().size(), 1);
    QCOMPARE(discovery.devices().first().name, QStringLiteral("Late"));
}

// --dacs --wait ends when asked under a flood of made-up Ether Dreams (on
// the broadcast port, so in a network namespace of the test's own), and
// lists at most MaxDevicesPerKind of them.
void TestDacDiscovery::dacsEndsOnTimeUnderAFlood()
{
    if (!qEnvironmentVariableIsSet("QUORVANE_IN_OWN_NETNS")) {
        runInOwnNamespace(QStringLiteral("dacsEndsOnTimeUnderAFlood"));
        return;
    }
    // 100,000 made-up DACs; the flood ends by itself after 20 s.
    BroadcastFlood flood(7654, 100000, 20000);
    QTRY_VERIFY(flood.sent() > 1000);
    const ProgramRun run = runProgram({"--dacs", "--wait", "300"});
    const bool floodStillOn = flood.running();
    flood.stop();
    QCOMPARE(run.status, 0);
    QVERIFY2(floodStillOn, "--dacs ended only after the flood had");
    const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
    QVERIFY2(lines.size() > 1, run.standardOutput.constData());
    QVERIFY2(lines.size() <= 1 + DacDiscovery::MaxDevicesPerKind, QByteArray::number(lines.size()).constData());
}

QTEST_GUILESS_MAIN(TestDacDiscovery)
#include "tst_dacdiscovery.moc"
