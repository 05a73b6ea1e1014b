// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The IDN session driven through any sequence of datagrams, moments, stops
// and rate changes. The input is a list of operations (see below); answers
// are built for the request the session sent last (so that it gets as far
// as streaming) or taken as raw bytes. What must hold after every step:
// every datagram within the size the network carries and of a kind a client
// sends, nothing but the close once it faulted or ended, a reason for every
// fault, and an estimate within the buffer.
#include "fuzzsupport.h"

#include "output/idnprotocol.h"
#include "output/idnsession.h"

namespace {

using Fuzz::Input;

} // namespace

// Operations, each a byte and its operands:
//   0 poll after a moment (u16 × 10 µs)     1 a scan response: status (u8)
//   2 a service map: up to 3 services (count u8, then id, type, flags u8 each)
//   3 an acknowledgement: result (u8)       4 raw datagram (u8 length, bytes)
//   5 stop now                              6 a new rate (u32)
//   7 end
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::initialize();
    Input in(data, size);
    IdnSession::Settings settings;
    settings.rate = 1 + in.u32() % 120000;
    settings.serviceId = in.u8() % 4;
    settings.address = QStringLiteral("idn://127.0.0.1");
    qint64 given = 0;
    DacLink::Source source;
    source.fill = [&given](DacPoint *out, int count) {
        for (int i = 0; i < count; ++i)
            out[i] = DacPoint{qint16(given + i), 0, 65535, 0, 0, 65535};
        given += count;
        return count;
    };
    source.scanRemaining = [&given] { return int(1 + given % 5000); };
    IdnSession session(settings, source);
    qint64 now = 0;
    quint16 lastSequence = 0;

    while (!in.atEnd()) {
        const bool finished =
            session.state() == IdnSession::State::Faulted || session.state() == IdnSession::State::Ended;
        QList<QByteArray> out;
        bool closing = false;
        switch (in.u8() % 8) {
        case 0:
            now += qint64(in.u16()) * 10;
            out = session.poll(now);
            break;
        case 1: {
            Idn::Unit unit;
            unit.version = 0x10;
            unit.status = in.u8();
            unit.unitId = QByteArray::fromHex("0702005e4a5b");
            unit.hostName = QStringLiteral("unit");
            session.received(Idn::scanResponse(lastSequence, unit), now);
            break;
        }
        case 2: {
            QList<Idn::Service> services;
            const int count = in.u8() % 4;
            for (int i = 0; i < count; ++i) {
                Idn::Service service;
                service.id = in.u8();
                service.type = in.u8();
                service.flags = in.u8();
                service.name = QStringLiteral("laser");
                services.append(service);
            }
            session.received(Idn::serviceMap(lastSequence, services), now);
            break;
        }
        case 3:
            session.received(Idn::acknowledgement(lastSequence, in.u8()), now);
            break;
        case 4:
            session.received(in.bytes(in.u8()), now);
            break;
        case 5:
            out = session.stopNow(now);
            closing = true;
            break;
        case 6:
            session.setRate(in.u32());
            break;
        case 7:
            out = session.end(now);
            closing = true;
            break;
        }
        for (const QByteArray &datagram : out) {
            if (datagram.size() > settings.maxDatagram || datagram.size() < Idn::HeaderSize)
                Fuzz::fail("a datagram larger than the network carries, or without its header");
            const auto header = Idn::parseHeader(datagram);
            if (!header)
                Fuzz::fail("a datagram the protocol does not allow");
            const quint8 command = quint8(datagram.at(0));
            using namespace Idn::Command;
            if (command != ScanRequest && command != ServiceMapRequest && command != ChannelMessage
                && command != ChannelMessageAckRequest && command != Close && command != CloseAckRequest
                && command != PingRequest)
                Fuzz::fail("a datagram of a kind a client does not send");
            if (finished && !closing)
                Fuzz::fail("a faulted or ended session sent something other than its close");
            lastSequence = header->sequence;
        }
        if (session.state() == IdnSession::State::Faulted && session.fault().isEmpty())
            Fuzz::fail("a fault without a reason");
        const int fullness = session.estimatedFullness(now);
        if (fullness < 0 || (session.bufferCapacity() > 0 && fullness > session.bufferCapacity()))
            Fuzz::fail("the estimate left the buffer");
    }
    return 0;
}
