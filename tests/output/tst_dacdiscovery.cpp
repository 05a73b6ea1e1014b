// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacdiscovery.h"
#include "support/etherdreamstandin.h"
#include "support/idnstandin.h"
#include "support/programrun.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace {

QStringList describe(const QList<DacInfo> &devices)
{
    QStringList out;
    for (const DacInfo &d : devices)
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5").arg(d.url(), d.name, d.mac, d.state, d.firmware)
                + (d.offersOutput() ? QString() : QStringLiteral(" | not offered"));
    return out;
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
                  QCoreApplication::applicationFilePath(), QStringLiteral("idnScanByBroadcastInANamespace")});
    QVERIFY(inside.waitForFinished(60000));
    const QByteArray output = inside.readAllStandardOutput() + inside.readAllStandardError();
    QVERIFY2(inside.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestDacDiscovery::idnScanByBroadcastInANamespace()"), output.constData());
}

QTEST_GUILESS_MAIN(TestDacDiscovery)
#include "tst_dacdiscovery.moc"
