// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacdiscovery.h"
#include "support/etherdreamstandin.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

class TestDacDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void aBroadcastNamesTheDac();
    void whatIsNoBroadcastIsPassedOver_data();
    void whatIsNoBroadcastIsPassedOver();
    void addresses_data();
    void addresses();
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
    QTest::newRow("port 0") << "10.0.0.5:0"
                            << "";
    QTest::newRow("port too large") << "10.0.0.5:65536"
                                    << "";
    QTest::newRow("other protocol") << "idn://10.0.0.5"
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

QTEST_GUILESS_MAIN(TestDacDiscovery)
#include "tst_dacdiscovery.moc"
