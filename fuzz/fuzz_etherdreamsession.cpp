// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The Ether Dream session driven through any sequence of replies, moments,
// stops and rate changes. The input is a list of operations (see below);
// replies are built to answer what the session sent (so that it gets deep
// into a stream) or taken as raw bytes. What must hold after every step:
// what the session sends is well-formed commands, never more points
// unanswered than the buffer holds, an estimate within the buffer, nothing
// at all once it faulted or ended, a reason for every fault, and no point
// taken before a stop sent after it.
#include "fuzzsupport.h"

#include "output/etherdreamsession.h"

#include <QtEndian>

#include <deque>

namespace {

using Fuzz::Input;

// A status: playback state, flags, fullness and rate as given, the rest zero.
QByteArray status(quint8 lightEngine, quint8 playback, quint16 flags, quint16 fullness, quint32 rate)
{
    QByteArray out(20, '\0');
    out[1] = char(lightEngine);
    out[2] = char(playback);
    qToLittleEndian(flags, out.data() + 6);
    qToLittleEndian(fullness, out.data() + 10);
    qToLittleEndian(rate, out.data() + 12);
    return out;
}

struct Run
{
    EtherDreamSession *session = nullptr;
    int capacity = 0;
    qint64 given = 0;           // points the source gave, numbered from 0
    qint64 takenBeforeStop = 0; // points given before the last stop
    bool stopped = false;
    std::deque<char> awaiting; // what was sent, oldest first, as far as the fuzzer knows

    // Checks what the session sent and notes the commands awaiting replies.
    void sent(const QByteArray &bytes, bool mayQueueData)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const char c = bytes[at];
            qsizetype size = 1;
            if (c == 'b')
                size = 7;
            else if (c == 'q')
                size = 5;
            else if (c == 'd') {
                if (bytes.size() - at < 3)
                    Fuzz::fail("a data command was cut short");
                const int count = qFromLittleEndian<quint16>(bytes.constData() + at + 1);
                if (count < 1 || count > capacity)
                    Fuzz::fail("a data command larger than the buffer, or empty");
                if (!mayQueueData)
                    Fuzz::fail("points went out while the write queue was full");
                size = 3 + qsizetype(count) * EtherDream::PointSize;
                if (bytes.size() - at < size)
                    Fuzz::fail("a data command was cut short");
                for (int i = 0; i < count; ++i) {
                    const char *p = bytes.constData() + at + 3 + i * EtherDream::PointSize;
                    const qint64 n = qint64(qFromLittleEndian<quint16>(p + 2))
                        | (qint64(qFromLittleEndian<quint16>(p + 4)) << 16);
                    if (stopped && n < takenBeforeStop)
                        Fuzz::fail("a point from before a stop was sent after it");
                }
            } else if (!QByteArray("ps?cv").contains(c)) {
                Fuzz::fail("an unknown command was sent");
            }
            if (bytes.size() - at < size)
                Fuzz::fail("a command was cut short");
            awaiting.push_back(c);
            at += size;
        }
    }
};

} // namespace

// Operations, each a byte and its operands:
//   0 poll after a moment (u8 × 100 µs)       1 a reply to the oldest command: kind (u8), raw status (20 bytes)
//   2 raw bytes (u8 length, then the bytes)   3 stop now
//   4 a new rate (u32)                        5 a playing DAC's ack: fullness (u16), state (u8)
//   6 poll with the write queue full          7 end
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    EtherDreamSession::Settings settings;
    settings.bufferCapacity = 1 + in.u16() % 4000;
    settings.maxRate = in.u8() & 1 ? 100000 : 0;
    settings.rate = 1 + in.u32() % 120000;
    settings.clearEmergencyStop = in.u8() & 1;
    Run run;
    EtherDreamSession session(settings, [&run](DacPoint *out, int count) {
        for (int i = 0; i < count; ++i) {
            const qint64 n = run.given + i;
            out[i] = DacPoint{qint16(n & 0xFFFF), qint16(n >> 16), 65535, 0, 0, 65535};
        }
        run.given += count;
        return count;
    });
    run.session = &session;
    run.capacity = session.bufferCapacity();
    qint64 now = 0;
    // The greeting comes first, as from the DAC.
    run.awaiting.push_back('?');

    while (!in.atEnd()) {
        const bool finished = session.state() == EtherDreamSession::State::Faulted
            || session.state() == EtherDreamSession::State::Ended;
        QByteArray out;
        bool mayQueue = true;
        switch (in.u8() % 8) {
        case 0:
            now += qint64(in.u8()) * 100;
            out = session.poll(now);
            break;
        case 1: {
            static const char kinds[] = {'a', 'F', 'I', '!'};
            const char command = run.awaiting.empty() ? '?' : run.awaiting.front();
            if (!run.awaiting.empty())
                run.awaiting.pop_front();
            session.received(QByteArray(1, kinds[in.u8() % 4]) + command + in.bytes(20), now);
            break;
        }
        case 2:
            session.received(in.bytes(in.u8()), now);
            break;
        case 3:
            out = session.stopNow(now);
            if (!out.isEmpty()) {
                run.stopped = true;
                run.takenBeforeStop = run.given;
            }
            break;
        case 4:
            session.setRate(in.u32());
            break;
        case 5: {
            const char command = run.awaiting.empty() ? '?' : run.awaiting.front();
            if (!run.awaiting.empty())
                run.awaiting.pop_front();
            const quint16 fullness = in.u16();
            const quint8 playback = in.u8() % 3;
            session.received(QByteArray("a") + command
                                 + status(0, playback, 0, quint16(fullness % (run.capacity + 1)), session.rate()),
                             now);
            break;
        }
        case 6:
            now += 100;
            mayQueue = false;
            out = session.poll(now, false);
            break;
        case 7:
            if (finished)
                break;
            out = session.end();
            if (session.state() != EtherDreamSession::State::Ended || out != EtherDream::stop())
                Fuzz::fail("the end is not a stop");
            continue;
        }
        if (finished && !out.isEmpty())
            Fuzz::fail("a faulted or ended session sent something");
        run.sent(out, mayQueue);
        if (session.pointsInFlight() > session.bufferCapacity() || session.pointsInFlight() < 0)
            Fuzz::fail("more points unanswered than the buffer holds");
        if (session.bufferCapacity() > run.capacity || session.bufferCapacity() < 1)
            Fuzz::fail("the capacity grew beyond what the DAC advertised");
        const int fullness = session.estimatedFullness(now);
        if (fullness < 0 || fullness > session.bufferCapacity())
            Fuzz::fail("the estimate left the buffer");
        if (session.state() == EtherDreamSession::State::Faulted && session.fault().isEmpty())
            Fuzz::fail("a fault without a reason");
    }
    return 0;
}
