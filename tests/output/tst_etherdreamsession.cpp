// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/etherdreamsession.h"

#include <QTest>
#include <QtEndian>

using namespace EtherDream;

namespace {

constexpr quint8 Ready = 0;
constexpr quint8 EStop = 3;

// A 22-byte reply: the reply byte, the command it answers, and a status with
// the light engine and playback states, playback flags and buffer fullness.
QByteArray reply(char r, char command, quint8 playback, quint16 fullness = 0, quint16 flags = 0,
                 quint8 lightEngine = Ready, quint32 rate = 30000)
{
    QByteArray out;
    out += r;
    out += command;
    out += char(0); // protocol
    out += char(lightEngine);
    out += char(playback);
    out += char(0); // source
    char field[4];
    for (quint16 v : {quint16(0), flags, quint16(0), fullness}) {
        qToLittleEndian(v, field);
        out.append(field, 2);
    }
    qToLittleEndian(rate, field);
    out.append(field, 4);
    qToLittleEndian(quint32(0), field);
    out.append(field, 4);
    return out;
}

constexpr quint8 Idle = 0, Prepared = 1, Playing = 2;

// Points numbered from 0 along x, from an endless source, or a source that
// ends after `total` points.
struct CountingSource
{
    qint64 given = 0;
    qint64 total = -1;
    int operator()(DacPoint *out, int count)
    {
        if (total >= 0)
            count = int(std::min<qint64>(count, total - given));
        for (int i = 0; i < count; ++i)
            out[i] = DacPoints::dark(qint16(given + i), 0);
        given += count;
        return count;
    }
};

EtherDreamSession::Settings settings(bool clear = false)
{
    EtherDreamSession::Settings s;
    s.bufferCapacity = 1000;
    s.rate = 30000;
    s.startFill = 500;
    s.minimumBatch = 100;
    s.margin = 0;
    s.clearEmergencyStop = clear;
    return s;
}

// The command bytes of what poll() returned, data commands shown as
// "d<count>", with the points that apply a queued rate as "@<index>", and
// rate changes as "q<rate>".
QByteArray commands(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (!out.isEmpty())
            out += ' ';
        if (c == 'd') {
            const int count = qFromLittleEndian<quint16>(bytes.constData() + at + 1);
            out += 'd' + QByteArray::number(count);
            for (int i = 0; i < count; ++i) {
                if (qFromLittleEndian<quint16>(bytes.constData() + at + 3 + i * PointSize) & 0x8000)
                    out += '@' + QByteArray::number(i);
            }
            at += 3 + qsizetype(count) * PointSize;
        } else if (c == 'q') {
            out += 'q' + QByteArray::number(qFromLittleEndian<quint32>(bytes.constData() + at + 1));
            at += 5;
        } else if (c == 'b') {
            out += 'b';
            at += 7;
        } else {
            out += c == '\xFF' ? QByteArray("ESTOP") : QByteArray(1, c);
            at += 1;
        }
    }
    return out;
}

// The x of every point in the data commands of bytes (the counting source
// numbers its points along x).
QList<int> pointXs(const QByteArray &bytes)
{
    QList<int> out;
    for (qsizetype at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (c == 'd') {
            const int count = qFromLittleEndian<quint16>(bytes.constData() + at + 1);
            for (int i = 0; i < count; ++i)
                out.append(qFromLittleEndian<qint16>(bytes.constData() + at + 3 + i * PointSize + 2));
            at += 3 + qsizetype(count) * PointSize;
        } else {
            at += c == 'q' ? 5 : c == 'b' ? 7 : 1;
        }
    }
    return out;
}

QList<int> range(int from, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(from + i);
    return out;
}

// A session brought to playing with a full buffer at time 0.
void startPlaying(EtherDreamSession &session)
{
    session.received(reply('a', '?', Idle), 0);
    QCOMPARE(commands(session.poll(0)), QByteArray("p"));
    session.received(reply('a', 'p', Prepared), 0);
    // Playback begins once the DAC took the fill.
    QCOMPARE(commands(session.poll(0)), QByteArray("d1000"));
    QCOMPARE(commands(session.poll(0)), QByteArray());
    session.received(reply('a', 'd', Prepared, 1000), 0);
    QCOMPARE(commands(session.poll(0)), QByteArray("b"));
    session.received(reply('a', 'b', Playing, 1000), 0);
    QCOMPARE(session.state(), EtherDreamSession::State::Playing);
}

} // namespace

class TestEtherDreamSession : public QObject
{
    Q_OBJECT

private slots:
    void streamsAsTheBufferEmpties();
    void aDacFoundPlayingIsStoppedFirst();
    void stopIsSentAtOnceAndTheStreamGoesOn();
    void theEndWaitsForTheBufferToEmpty();
    void faults_data();
    void faults();
    void emergencyStopIsClearedOnlyWhenAsked();
    void repliesMayArriveInPieces();
    void rateChangesWithoutAGap();
    void rateBeforeBeginGoesWithTheBegin();
    void oneDataCommandAtATime();
    void refusedPointsAreSentAgainInOrder();
    void aDacThatKeepsRefusingIsAFault();
    void unansweredPointsNeverExceedTheBuffer();
    void statusBeyondWhatWasGiven_data();
    void statusBeyondWhatWasGiven();
};

void TestEtherDreamSession::streamsAsTheBufferEmpties()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    // Full: nothing to send until the DAC has played a batch's worth.
    QCOMPARE(commands(session.poll(1000)), QByteArray());
    QCOMPARE(session.estimatedFullness(1000), 970);
    // 5 ms at 30,000 points per second: 150 points of room.
    QCOMPARE(commands(session.poll(5000)), QByteArray("d150"));
    QCOMPARE(session.estimatedFullness(5000), 1000);
    // The next status corrects the estimate.
    session.received(reply('a', 'd', Playing, 900), 6000);
    QCOMPARE(session.estimatedFullness(6000), 900);
    QCOMPARE(commands(session.poll(6000)), QByteArray("d100"));
    QCOMPARE(source.given, 1250);
    QCOMPARE(session.pointsSent(), 1250);
    QVERIFY(session.fault().isEmpty());
}

void TestEtherDreamSession::aDacFoundPlayingIsStoppedFirst()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    session.received(reply('a', '?', Playing, 300), 0);
    QCOMPARE(commands(session.poll(0)), QByteArray("s"));
    QCOMPARE(commands(session.poll(10)), QByteArray());
    session.received(reply('a', 's', Idle), 20);
    QCOMPARE(commands(session.poll(20)), QByteArray("p"));
}

void TestEtherDreamSession::stopIsSentAtOnceAndTheStreamGoesOn()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    QCOMPARE(commands(session.stopNow(100)), QByteArray("s"));
    QCOMPARE(commands(session.poll(200)), QByteArray());
    session.received(reply('a', 's', Idle), 300);
    QCOMPARE(commands(session.poll(300)), QByteArray("p"));
    session.received(reply('a', 'p', Prepared), 400);
    QCOMPARE(commands(session.poll(400)), QByteArray("d1000"));
    session.received(reply('a', 'd', Prepared, 1000), 400);
    QCOMPARE(commands(session.poll(400)), QByteArray("b"));
    QVERIFY(session.fault().isEmpty());
}

void TestEtherDreamSession::theEndWaitsForTheBufferToEmpty()
{
    CountingSource source;
    source.total = 1200;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    QCOMPARE(commands(session.poll(10000)), QByteArray("d200")); // the source runs out after 200 of 300
    session.received(reply('a', 'd', Playing, 900), 10000);
    QCOMPARE(commands(session.poll(20000)), QByteArray()); // 600 still to play
    QCOMPARE(commands(session.poll(40000)), QByteArray("s"));
    QCOMPARE(session.state(), EtherDreamSession::State::Ended);
    QCOMPARE(commands(session.poll(50000)), QByteArray());
}

void TestEtherDreamSession::faults_data()
{
    QTest::addColumn<QByteArray>("answer"); // what the DAC answers to a data command while playing
    QTest::addColumn<qint64>("silence");    // then the time until the next poll, in microseconds
    QTest::addColumn<QString>("fault");

    QTest::newRow("underflow") << reply('a', 'd', Idle, 0, EtherDream::Underflow) << qint64(0)
                               << "The DAC ran out of points (underflow).";
    QTest::newRow("underflow, late data refused")
        << reply('I', 'd', Idle, 0, EtherDream::Underflow) << qint64(0) << "The DAC ran out of points (underflow).";
    QTest::newRow("emergency stop") << reply('!', 'd', Idle, 0, EtherDream::EmergencyStopped, EStop) << qint64(0)
                                    << "The DAC reports an emergency stop.";
    QTest::newRow("refused") << reply('I', 'd', Playing, 0) << qint64(0) << "The DAC refused the command 'd'.";
    QTest::newRow("garbage") << QByteArray(22, 'x') << qint64(0) << "The DAC sent a reply the protocol does not allow.";
    QTest::newRow("an answer to another command")
        << reply('a', 'p', Playing, 0) << qint64(0) << "The DAC sent a reply the protocol does not allow.";
    QTest::newRow("no answer for a second") << QByteArray() << qint64(1000001) << "The DAC stopped answering.";
}

void TestEtherDreamSession::faults()
{
    QFETCH(QByteArray, answer);
    QFETCH(qint64, silence);
    QFETCH(QString, fault);
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    QCOMPARE(commands(session.poll(30000)), QByteArray("d900"));
    session.received(answer, 30000);
    QCOMPARE(commands(session.poll(30000 + silence)), QByteArray());
    QCOMPARE(session.state(), EtherDreamSession::State::Faulted);
    QCOMPARE(session.fault(), fault);
    // A fault is final: nothing more is sent, whatever arrives.
    session.received(reply('a', 'd', Playing, 0), 40000);
    QCOMPARE(commands(session.poll(50000)), QByteArray());
}

void TestEtherDreamSession::emergencyStopIsClearedOnlyWhenAsked()
{
    const QByteArray stopped = reply('a', '?', Idle, 0, EtherDream::EmergencyStopped, EStop);
    CountingSource source;
    EtherDreamSession untouched(settings(false), std::ref(source));
    untouched.received(stopped, 0);
    QCOMPARE(commands(untouched.poll(0)), QByteArray());
    QCOMPARE(untouched.fault(), QStringLiteral("The DAC reports an emergency stop."));
    QVERIFY(untouched.emergencyStopped());

    EtherDreamSession armed(settings(true), std::ref(source));
    armed.received(stopped, 0);
    QCOMPARE(commands(armed.poll(0)), QByteArray("c"));
    armed.received(reply('a', 'c', Idle), 10);
    QVERIFY(!armed.emergencyStopped());
    QCOMPARE(commands(armed.poll(10)), QByteArray("p"));

    // The stop input still held: the clear is refused and the session stays dark.
    EtherDreamSession held(settings(true), std::ref(source));
    held.received(stopped, 0);
    QCOMPARE(commands(held.poll(0)), QByteArray("c"));
    held.received(reply('!', 'c', Idle, 0, EtherDream::EmergencyStopped, EStop), 10);
    QCOMPARE(held.state(), EtherDreamSession::State::Faulted);
    QCOMPARE(held.fault(), QStringLiteral("The DAC reports an emergency stop."));
}

void TestEtherDreamSession::repliesMayArriveInPieces()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    const QByteArray greeting = reply('a', '?', Idle);
    session.received(greeting.left(5), 0);
    QCOMPARE(commands(session.poll(0)), QByteArray());
    session.received(greeting.mid(5), 0);
    QCOMPARE(commands(session.poll(0)), QByteArray("p"));
}

// A new rate while playing is queued and applied by the next point sent:
// no stop, no new stream. Until the DAC says it plays at the new rate, its
// buffer drains at the old one.
void TestEtherDreamSession::rateChangesWithoutAGap()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    session.setRate(60000);
    // A full buffer: the change waits for room.
    QCOMPARE(commands(session.poll(1000)), QByteArray());
    // 5 ms at 30,000 points per second: 150 points of room.
    QCOMPARE(commands(session.poll(5000)), QByteArray("q60000 d150@0"));
    session.received(reply('a', 'q', Playing, 850) + reply('a', 'd', Playing, 1000), 5000);
    QCOMPARE(session.playingRate(), quint32(30000));
    QCOMPARE(session.estimatedFullness(10000), 850);
    // Now the DAC plays the new rate; the next points carry no change.
    QCOMPARE(commands(session.poll(10000)), QByteArray("d150"));
    session.received(reply('a', 'd', Playing, 1000, 0, Ready, 60000), 10000);
    QCOMPARE(session.playingRate(), quint32(60000));
    QCOMPARE(session.estimatedFullness(15000), 700);
    // Changes in a row: the last one goes out, once.
    session.setRate(20000);
    session.setRate(40000);
    QCOMPARE(commands(session.poll(15000)), QByteArray("q40000 d300@0"));
    session.setRate(40000);
    session.received(reply('a', 'q', Playing, 700, 0, Ready, 60000) + reply('a', 'd', Playing, 1000, 0, Ready, 60000),
                     15000);
    QCOMPARE(commands(session.poll(20000)), QByteArray("d300"));
    QCOMPARE(session.state(), EtherDreamSession::State::Playing);
    QVERIFY(session.fault().isEmpty());
}

// Before playback begins there is nothing to queue: the begin command
// carries the rate, and so does the begin of a stream after a stop.
void TestEtherDreamSession::rateBeforeBeginGoesWithTheBegin()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    session.received(reply('a', '?', Idle), 0);
    QCOMPARE(commands(session.poll(0)), QByteArray("p"));
    session.setRate(45000);
    session.received(reply('a', 'p', Prepared), 0);
    QCOMPARE(commands(session.poll(0)), QByteArray("d1000"));
    session.received(reply('a', 'd', Prepared, 1000), 0);
    QByteArray bytes = session.poll(0);
    QCOMPARE(commands(bytes), QByteArray("b"));
    QCOMPARE(bytes.right(7), EtherDream::begin(45000));

    session.received(reply('a', 'b', Playing, 1000, 0, Ready, 45000), 0);
    session.setRate(50000);
    QCOMPARE(commands(session.stopNow(100)), QByteArray("s"));
    session.received(reply('a', 's', Idle), 200);
    QCOMPARE(commands(session.poll(200)), QByteArray("p"));
    session.received(reply('a', 'p', Prepared), 300);
    QCOMPARE(commands(session.poll(300)), QByteArray("d1000"));
    session.received(reply('a', 'd', Prepared, 1000), 300);
    bytes = session.poll(300);
    QCOMPARE(commands(bytes), QByteArray("b"));
    QCOMPARE(bytes.right(7), EtherDream::begin(50000));
}

// One data command unanswered at a time: a refused one is then never
// overtaken by a later one, and each reply follows one the DAC knows was
// received, which its TCP stack sends at once instead of holding it back.
void TestEtherDreamSession::oneDataCommandAtATime()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    QCOMPARE(commands(session.poll(10000)), QByteArray("d300"));
    // Room for 150 more, but the reply is still to come.
    QCOMPARE(commands(session.poll(15000)), QByteArray());
    QCOMPARE(session.pointsInFlight(), 300);
    session.received(reply('a', 'd', Playing, 850), 15000);
    QCOMPARE(commands(session.poll(15000)), QByteArray("d150"));
    QVERIFY(session.fault().isEmpty());
}

// A buffer-full reply took none of the points: they go again, first and in
// order. After a stop they are dropped (nothing from before a stop plays
// after it).
void TestEtherDreamSession::refusedPointsAreSentAgainInOrder()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    QByteArray sent = session.poll(10000);
    QCOMPARE(commands(sent), QByteArray("d300"));
    QCOMPARE(pointXs(sent), range(1000, 300));
    // The DAC is slower than it says: refused.
    session.received(reply('F', 'd', Playing, 1000), 11000);
    QCOMPARE(session.pointsToResend(), 300);
    QCOMPARE(session.pointsSent(), 1000);
    QVERIFY(session.fault().isEmpty());
    // 1 ms at 30,000 points per second: 30 of room, not worth a command.
    QCOMPARE(commands(session.poll(12000)), QByteArray());
    // 9 ms: 270 of room, the refused points first.
    sent = session.poll(20000);
    QCOMPARE(pointXs(sent), range(1000, 270));
    // Refused again while 30 still wait: those go after them.
    session.received(reply('F', 'd', Playing, 1000), 20000);
    QCOMPARE(session.pointsToResend(), 300);
    sent = session.poll(30000);
    QCOMPARE(pointXs(sent), range(1000, 300));
    QCOMPARE(session.pointsToResend(), 0);
    session.received(reply('a', 'd', Playing, 1000), 30000);
    sent = session.poll(40000);
    QCOMPARE(pointXs(sent), range(1300, 300));
    session.received(reply('a', 'd', Playing, 1000), 40000);

    // Refused before a stop: not sent after it.
    sent = session.poll(60000);
    QCOMPARE(pointXs(sent), range(1600, 600));
    QCOMPARE(commands(session.stopNow(61000)), QByteArray("s"));
    session.received(reply('F', 'd', Playing, 1000) + reply('a', 's', Idle), 62000);
    QCOMPARE(session.pointsToResend(), 0);
    QCOMPARE(commands(session.poll(62000)), QByteArray("p"));
    session.received(reply('a', 'p', Prepared), 62000);
    sent = session.poll(62000);
    QCOMPARE(commands(sent), QByteArray("d1000"));
    QCOMPARE(pointXs(sent).first(), 2200);
    QVERIFY(session.fault().isEmpty());
}

void TestEtherDreamSession::aDacThatKeepsRefusingIsAFault()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    qint64 firstRefusal = -1;
    for (qint64 now = 10000; now < 2000000 && session.state() != EtherDreamSession::State::Faulted; now += 20000) {
        if (commands(session.poll(now)).startsWith('d')) {
            if (firstRefusal < 0)
                firstRefusal = now;
            session.received(reply('F', 'd', Playing, 1000), now);
        }
    }
    QCOMPARE(session.state(), EtherDreamSession::State::Faulted);
    QCOMPARE(session.fault(), QStringLiteral("The DAC refused points for a second: its buffer stays full."));
    QVERIFY(firstRefusal >= 0);
}

// A DAC that answers nothing: no more points go out than its buffer holds,
// however long the estimate says it has been playing.
void TestEtherDreamSession::unansweredPointsNeverExceedTheBuffer()
{
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    for (qint64 now = 1000; now < 990000; now += 5000)
        session.poll(now);
    QVERIFY2(source.given - 1000 <= 1000, QByteArray::number(source.given).constData());
    QVERIFY(session.pointsInFlight() <= 1000);
    QCOMPARE(commands(session.poll(1100000)), QByteArray());
    QCOMPARE(session.fault(), QStringLiteral("The DAC stopped answering."));
}

void TestEtherDreamSession::statusBeyondWhatWasGiven_data()
{
    QTest::addColumn<QByteArray>("answer"); // to a data command while playing at 30,000 points per second
    QTest::addColumn<QString>("fault");
    QTest::newRow("an empty buffer at 4294967295 points per second")
        << reply('a', 'd', Playing, 0, 0, Ready, 4294967295u)
        << "The DAC reports a point rate it was not given: 4294967295 per second.";
    QTest::newRow("1 point per second") << reply('a', 'd', Playing, 500, 0, Ready, 1)
                                        << "The DAC reports a point rate it was not given: 1 per second.";
    QTest::newRow("a rate it was not given") << reply('a', 'd', Playing, 500, 0, Ready, 45000)
                                             << "The DAC reports a point rate it was not given: 45000 per second.";
    QTest::newRow("more points than its buffer holds")
        << reply('a', 'd', Playing, 5000) << "The DAC reports 5000 points in a buffer that holds 1000.";
    QTest::newRow("more points than its buffer holds, refusing")
        << reply('F', 'd', Playing, 65535) << "The DAC reports 65535 points in a buffer that holds 1000.";
}

// Nothing the DAC says makes the session trust it beyond what it was given
// and what it advertised.
void TestEtherDreamSession::statusBeyondWhatWasGiven()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, fault);
    CountingSource source;
    EtherDreamSession session(settings(), std::ref(source));
    startPlaying(session);
    QCOMPARE(commands(session.poll(30000)), QByteArray("d900"));
    session.received(answer, 30000);
    QCOMPARE(commands(session.poll(40000)), QByteArray());
    QCOMPARE(session.state(), EtherDreamSession::State::Faulted);
    QCOMPARE(session.fault(), fault);
}

QTEST_GUILESS_MAIN(TestEtherDreamSession)
#include "tst_etherdreamsession.moc"
