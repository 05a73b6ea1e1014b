// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/laseroutput.h"
#include "support/framebuilding.h"
#include "support/idnstandin.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace FrameBuilding;
using Sample = IdnStandIn::Sample;

namespace {

DacInfo standInDevice(const IdnStandIn &standIn)
{
    return *DacInfo::fromAddress(standIn.url());
}

ScanPlan endless(int rate = 30000)
{
    ScanPlan plan;
    plan.timing = ScanPlan::Timing::ScanRate;
    plan.scanRate = rate;
    return plan;
}

// Frames of lit vertical lines, frame k at x = k × 1000.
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

int litSamples(const std::vector<Sample> &samples, size_t from = 0)
{
    int lit = 0;
    for (size_t i = from; i < samples.size(); ++i)
        lit += samples[i].isLit() ? 1 : 0;
    return lit;
}

// A UDP port on 127.0.0.1 that nobody listens on.
quint16 freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        qFatal("no UDP port to be had on 127.0.0.1");
    return socket.localPort();
}

} // namespace

class TestIdnOutput : public QObject
{
    Q_OBJECT

private slots:
    void aShortFileArrivesSampleForSample();
    void framesAreWholeScansAtTheScanRate();
    void darkUntilArmedAndDisarmCloses();
    void faults_data();
    void faults();
    void reconnectingAfterAFault();
    void aUnitThatVanishesIsAFault();
    void destructorCloses();
    void tsharkReadsWhatWeSend();
};

void TestIdnOutput::aShortFileArrivesSampleForSample()
{
    IdnStandIn standIn;
    LaserOutput output;
    QSignalSpy finished(&output, &LaserOutput::finished);
    output.setFrames({makeFrame({lit(100, 200, qRgb(255, 0, 0)), blank(-300, 400), lit(5000, -5000, qRgb(1, 2, 128))}),
                      makeFrame({lit(5000, -1000, qRgb(0, 255, 0)), lit(6000, 3000, qRgb(255, 255, 255))})});
    ScanPlan plan = endless();
    plan.passes = 1;
    output.setPlan(plan);
    output.connectTo(standInDevice(standIn));
    output.arm();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);

    // One frame per scan; the second begins with the dark move to it.
    const QList<IdnStandIn::Frame> frames = standIn.frames();
    QCOMPARE(frames.size(), 2);
    const auto text = [](const std::vector<Sample> &samples) {
        QStringList out;
        for (const Sample &s : samples)
            out << QStringLiteral("%1,%2 %3/%4/%5").arg(s.x).arg(s.y).arg(s.red).arg(s.green).arg(s.blue);
        return out;
    };
    QCOMPARE(text(frames[0].samples), (QStringList{"100,200 255/0/0", "-300,400 0/0/0", "5000,-5000 1/2/128"}));
    QCOMPARE(text(frames[1].samples),
             (QStringList{"5000,-5000 0/0/0", "5000,-3000 0/0/0", "5000,-1000 0/0/0", "5000,-1000 0/0/0",
                          "5000,-1000 0/0/0", "5000,-1000 0/255/0", "6000,3000 255/255/255"}));
    // (n - 1) samples' time at 30,000 per second, each scanned once.
    QCOMPARE(frames[0].durationUs, 66u);
    QCOMPARE(frames[1].durationUs, 200u);
    QCOMPARE(frames[0].flags, quint8(0x01));
    QVERIFY(frames[0].hadConfig);
    QCOMPARE(standIn.descriptors(), (QList<quint16>{0x4200, 0x4010, 0x4210, 0x4010, 0x527E, 0x5214, 0x51CC, 0x0000}));
    QCOMPARE(standIn.serviceMode(), 2);
    QCOMPARE(standIn.serviceId(), 1);
    // The end closes the channel, then the connection.
    QTRY_COMPARE(standIn.closeCommands(), 1);
    QCOMPARE(standIn.channelCloses(), 1);
    QVERIFY(!standIn.isOpen());
    QCOMPARE(standIn.datagrams().constLast().bytes.left(1), QByteArray("\x44"));
    QVERIFY(!output.isArmed());
}

void TestIdnOutput::framesAreWholeScansAtTheScanRate()
{
    IdnStandIn standIn;
    LaserOutput output;
    // Frames far larger than a datagram: they come in fragments.
    output.setFrames(lines(3, 1500));
    output.setPlan(endless(30000));
    output.connectTo(standInDevice(standIn));
    output.arm();
    QTRY_VERIFY_WITH_TIMEOUT(standIn.frames().size() >= 12, 5000);
    output.disarm();
    QCOMPARE(standIn.lostFrames(), 0);
    QCOMPARE(standIn.sequenceGaps(), 0);
    QVERIFY(standIn.largestDatagram() <= 1454);
    const QList<IdnStandIn::Frame> frames = standIn.frames();
    // The first two go out together: one frame waits behind the one scanned.
    for (int i = 2; i < 10; ++i) {
        const IdnStandIn::Frame &frame = frames[i];
        QVERIFY(frame.fragments > 1);
        // Each frame is one whole scan: its lit samples are one line.
        QVERIFY2(frame.samples.size() >= 1500, qPrintable(QString::number(frame.samples.size())));
        QCOMPARE(frame.durationUs, quint32((frame.samples.size() - 1) * 1000000 / 30000));
        // Paced by the clock: frames arrive about a frame's time apart,
        // never a burst far ahead of the scan.
        const qint64 apartUs = (frame.atNs - frames[i - 1].atNs) / 1000;
        QVERIFY2(apartUs > 15000, qPrintable(QString::number(apartUs)));
    }
    // The configuration goes out again about every 200 ms, not with every frame.
    const int withConfig = int(std::count_if(frames.begin(), frames.end(), [](const auto &f) { return f.hadConfig; }));
    QVERIFY(withConfig >= 2);
    QVERIFY(withConfig < frames.size());
}

void TestIdnOutput::darkUntilArmedAndDisarmCloses()
{
    IdnStandIn standIn;
    LaserOutput output;
    output.setFrames(lines(2, 100));
    output.setPlan(endless());
    output.connectTo(standInDevice(standIn));
    QTRY_VERIFY(standIn.samples().size() > 3000);
    QCOMPARE(litSamples(standIn.samples()), 0);
    QCOMPARE(standIn.closeCommands(), 0);

    output.arm();
    QTRY_VERIFY(litSamples(standIn.samples()) > 1000);
    output.disarm();
    // The close reaches the unit at once; what follows is dark.
    QTRY_COMPARE(standIn.closeCommands(), 1);
    QCOMPARE(standIn.channelCloses(), 1);
    const size_t after = standIn.samples().size();
    QTRY_VERIFY(standIn.samples().size() > after + 3000);
    QCOMPARE(litSamples(standIn.samples(), after + 200), 0);
    // The stream went on: the channel is open again.
    QVERIFY(standIn.isOpen());
}

void TestIdnOutput::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("stops answering") << "stall"
                                     << "The IDN unit stopped answering.";
    QTest::newRow("occupied while streaming") << "occupied ack"
                                              << "The IDN unit is occupied by another client.";
    QTest::newRow("excluded while streaming") << "excluded ack"
                                              << "The IDN unit excludes this computer.";
    QTest::newRow("occupied when greeted") << "occupied"
                                           << "The IDN unit is occupied by another client.";
    QTest::newRow("malfunction when greeted") << "malfunction"
                                              << "The IDN unit reports a malfunction.";
    QTest::newRow("garbage") << "garbage"
                             << "The IDN unit sent a reply the protocol does not allow.";
}

void TestIdnOutput::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    IdnStandIn standIn;
    if (fault == QLatin1String("occupied"))
        standIn.setStatus(0x11);
    if (fault == QLatin1String("malfunction"))
        standIn.setStatus(0x81);
    if (fault == QLatin1String("garbage"))
        standIn.answerGarbageNext();
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    output.setFrames(lines(2, 100));
    output.setPlan(endless());
    output.connectTo(standInDevice(standIn));
    output.arm();
    if (fault.endsWith(QLatin1String("ack")) || fault == QLatin1String("stall")) {
        QTRY_VERIFY(litSamples(standIn.samples()) > 0);
        if (fault == QLatin1String("stall"))
            standIn.stall();
        else
            standIn.setAcknowledgementResult(fault.startsWith(QLatin1String("occupied")) ? 0xEC : 0xED);
    }
    QTRY_COMPARE_WITH_TIMEOUT(faulted.count(), 1, 4000);
    QCOMPARE(faulted.first().first().toString(), message);
    QVERIFY(!output.isArmed());
    QCOMPARE(output.status().link, LaserStatus::Link::Faulted);
    QCOMPARE(output.status().fault, message);
    // Nothing more comes after the fault, but the close when streaming began.
    QTest::qWait(100);
    const int before = int(standIn.datagrams().size());
    QTest::qWait(300);
    QCOMPARE(int(standIn.datagrams().size()), before);
    if (fault.endsWith(QLatin1String("ack")) || fault == QLatin1String("stall"))
        QCOMPARE(standIn.closeCommands(), 1);
}

void TestIdnOutput::reconnectingAfterAFault()
{
    // Nobody listens: the system says so (ICMP port unreachable) before the
    // greeting's second of silence is over.
    const quint16 port = freeUdpPort();
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    output.setFrames(lines(1, 50));
    output.connectTo(*DacInfo::fromAddress(QStringLiteral("idn://127.0.0.1:%1").arg(port)));
    QTRY_COMPARE_WITH_TIMEOUT(faulted.count(), 1, 3000);
    QCOMPARE(faulted.first().first().toString(),
             QStringLiteral("Cannot reach the DAC at idn://127.0.0.1:%1: nothing listens there").arg(port));

    // Arming is the one action that connects again.
    IdnStandIn::Options options;
    options.port = port;
    IdnStandIn standIn(options);
    QCOMPARE(standIn.port(), port);
    output.arm();
    QTRY_VERIFY(litSamples(standIn.samples()) > 0);
    QCOMPARE(output.status().link, LaserStatus::Link::Connected);
}

// The unit goes while it plays: the system says nothing listens there any
// more at the next frame, and the light ends with that reason.
void TestIdnOutput::aUnitThatVanishesIsAFault()
{
    auto standIn = std::make_unique<IdnStandIn>();
    const quint16 port = standIn->port();
    LaserOutput output;
    QSignalSpy faulted(&output, &LaserOutput::faulted);
    output.setFrames(lines(2, 100));
    output.setPlan(endless());
    output.connectTo(standInDevice(*standIn));
    output.arm();
    QTRY_VERIFY(litSamples(standIn->samples()) > 0);
    standIn.reset();
    QTRY_COMPARE_WITH_TIMEOUT(faulted.count(), 1, 3000);
    QCOMPARE(faulted.first().first().toString(),
             QStringLiteral("Cannot reach the DAC at idn://127.0.0.1:%1: nothing listens there").arg(port));
    QVERIFY(!output.isArmed());
    QCOMPARE(output.status().link, LaserStatus::Link::Faulted);
}

void TestIdnOutput::destructorCloses()
{
    IdnStandIn standIn;
    {
        LaserOutput output;
        output.setFrames(lines(2, 100));
        output.setPlan(endless());
        output.connectTo(standInDevice(standIn));
        output.arm();
        QTRY_VERIFY(litSamples(standIn.samples()) > 0);
    }
    QTRY_COMPARE(standIn.closeCommands(), 1);
    QCOMPARE(standIn.channelCloses(), 1);
    QVERIFY(!standIn.isOpen());
}

// tshark's own IDN dissector reads the datagrams the stand-in received,
// written into a capture file here: an independent reading of what we send.
void TestIdnOutput::tsharkReadsWhatWeSend()
{
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty())
        QSKIP("tshark is not installed (Debian package tshark)");
    IdnStandIn standIn;
    {
        LaserOutput output;
        output.setFrames({makeFrame({lit(1000, -2000, qRgb(255, 128, 1)), lit(3000, 4000, qRgb(0, 0, 255))})});
        ScanPlan plan = endless(20000);
        plan.passes = 3;
        output.setPlan(plan);
        QSignalSpy finished(&output, &LaserOutput::finished);
        output.connectTo(standInDevice(standIn));
        output.arm();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    }
    const QList<IdnStandIn::Datagram> datagrams = standIn.datagrams();

    // A classic pcap file of raw IPv4 packets (link type 228): each
    // datagram with the IP and UDP headers it had on the wire.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("idn.pcap")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(0xA1B2C3D4) << quint16(2) << quint16(4) << qint32(0) << quint32(0) << quint32(65535) << quint32(228);
    const quint16 port = 7255;
    for (int i = 0; i < datagrams.size(); ++i) {
        const QByteArray &payload = datagrams[i].bytes;
        QByteArray packet;
        QDataStream p(&packet, QIODevice::WriteOnly);
        p.setByteOrder(QDataStream::BigEndian);
        const quint16 total = quint16(20 + 8 + payload.size());
        p << quint8(0x45) << quint8(0) << total << quint16(i) << quint16(0) << quint8(64) << quint8(17) << quint16(0)
          << quint32(0x7F000001) << quint32(0x7F000001);
        p << quint16(40000) << port << quint16(8 + payload.size()) << quint16(0);
        packet += payload;
        out << quint32(i) << quint32(0) << quint32(packet.size()) << quint32(packet.size());
        out.writeRawData(packet.constData(), int(packet.size()));
    }
    file.close();

    const auto tsharkRead = [&](const QStringList &how) {
        QProcess run;
        run.start(tshark, QStringList{"-r", file.fileName(), "-d", QStringLiteral("udp.port==%1,idn").arg(port)} + how);
        run.waitForFinished(60000);
        return QString::fromUtf8(run.readAllStandardOutput());
    };

    // Field by field, one line per datagram.
    const QStringList fields
        = {"idn.command", "idn.sequence",   "idn.cclf",         "idn.chunk_type", "idn.routing",
           "idn.close",   "idn.service_id", "idn.service_mode", "idn.once",       "idn.frame_sample_duration"};
    QStringList how = {"-T", "fields", "-E", "separator=;"};
    for (const QString &field : fields)
        how << "-e" << field;
    const QStringList lines = tsharkRead(how).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), datagrams.size());
    const QStringList expected = {
        "0x10;0;;;;;;;;",                   // scan request
        "0x12;1;;;;;;;;",                   // service map request
        "0x41;2;1;0x02;1;0;0x01;0x02;1;50", // the first frame, configured, asking an acknowledgement
        "0x40;3;0;0x02;;;;;1;400",          // the dark move and the frame
        "0x40;4;0;0x02;;;;;1;400",
        "0x40;5;1;0x00;0;1;0x00;0x00;;", // the channel closes
        "0x44;6;;;;;;;;",                // and the connection
    };
    QCOMPARE(lines, expected);

    // The samples, as the dissector reads them with the configuration
    // it saw: X, Y (unsigned 16-bit), red, green, blue.
    const QString verbose = tsharkRead({"-V"});
    static const QRegularExpression sampleLine(
        QStringLiteral("^\\s+Sample\\s+\\d+:\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)$"),
        QRegularExpression::MultilineOption);
    QStringList read;
    for (QRegularExpressionMatchIterator it = sampleLine.globalMatch(verbose); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        read << QStringLiteral("%1 %2 %3/%4/%5")
                    .arg(qint16(m.captured(1).toUInt()))
                    .arg(qint16(m.captured(2).toUInt()))
                    .arg(m.captured(3), m.captured(4), m.captured(5));
    }
    QStringList sent;
    for (const Sample &s : standIn.samples())
        sent << QStringLiteral("%1 %2 %3/%4/%5").arg(s.x).arg(s.y).arg(s.red).arg(s.green).arg(s.blue);
    QCOMPARE(read, sent);
    QCOMPARE(read.first(), QStringLiteral("1000 -2000 255/128/1"));
    // The dissector of Debian 12's tshark reads a close command without a
    // channel message after it as cut short; the standard makes that
    // message optional, and the reference client sends none either.
    QCOMPARE(verbose.count(QLatin1String("[Malformed Packet:")), 1);
    QVERIFY(
        verbose.section(QLatin1String("[Malformed Packet:"), 0, 0).endsWith(QLatin1String("Sequence counter: 6\n")));
}

QTEST_GUILESS_MAIN(TestIdnOutput)
#include "tst_idnoutput.moc"
