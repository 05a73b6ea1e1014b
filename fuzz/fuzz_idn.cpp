// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The IDN reply parsers and the stream session driven by any bytes, taken as
// one datagram from a unit. What must hold: a block is taken only when it
// lies wholly inside the datagram, its fields are read from their own
// bytes, discovery lists services exactly when the parser takes the map,
// and the session, in whatever state the datagram finds it, either takes it
// or ends at fault with a reason, and then sends nothing unforeseen.
#include "fuzzsupport.h"

#include "output/dacdiscovery.h"
#include "output/idnprotocol.h"
#include "output/idnsession.h"

#include <QHostAddress>

namespace {

// A valid scan response and service map with one laser projector.
QByteArray unitAnswer()
{
    Idn::Unit unit;
    unit.status = Idn::UnitStatus::Realtime;
    unit.unitId = QByteArray("\x07\x01\x02", 3);
    return Idn::scanResponse(0, unit);
}

QByteArray serviceAnswer()
{
    Idn::Service service;
    service.id = 1;
    service.type = Idn::LaserProjector;
    service.flags = Idn::DefaultService;
    return Idn::serviceMap(0, {service});
}

// Drives a session to `steps` greeting answers, then gives it the datagram.
void checkSession(const QByteArray &datagram, int steps)
{
    int left = 0;
    DacLink::Source source;
    source.scanRemaining = [&left] { return left == 0 ? (left = 50) : left; };
    source.fill = [&left](DacPoint *out, int count) {
        for (int i = 0; i < count; ++i)
            out[i] = DacPoints::dark(qint16(i), 0);
        left -= count;
        return count;
    };
    IdnSession session(IdnSession::Settings(), source);
    qint64 now = 1000;
    session.poll(now);
    if (steps > 0)
        session.received(unitAnswer(), now);
    session.poll(now);
    if (steps > 1)
        session.received(serviceAnswer(), now);
    session.poll(now);
    const IdnSession::State before = session.state();
    session.received(datagram, now);
    if (session.state() == IdnSession::State::Faulted && session.fault().isEmpty())
        Fuzz::fail("the session faulted without a reason");
    if (session.state() != IdnSession::State::Faulted && session.state() != before
        && !(before == IdnSession::State::Scanning && session.state() == IdnSession::State::Mapping)
        && !(before == IdnSession::State::Mapping && session.state() == IdnSession::State::Streaming))
        Fuzz::fail("the session moved to a state the datagram cannot lead to");
    now += 300000;
    for (const QByteArray &out : session.poll(now)) {
        if (out.size() > Idn::MaxDatagram)
            Fuzz::fail("the session sent a datagram over the limit");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    const QByteArray datagram(reinterpret_cast<const char *>(bytes), qsizetype(length));

    if (const auto unit = Idn::parseScanResponse(datagram)) {
        if (datagram.size() < Idn::HeaderSize + Idn::ScanResponseSize || quint8(datagram.at(0)) != 0x11)
            Fuzz::fail("a scan response was taken from too few bytes or another command");
        if (unit->status != quint8(datagram.at(6)) || unit->unitId.size() > 15
            || unit->unitId != datagram.mid(9, unit->unitId.size()))
            Fuzz::fail("a scan response field was read from the wrong place");
    }
    const auto services = Idn::parseServiceMap(datagram);
    if (services) {
        const int entrySize = quint8(datagram.at(5));
        const qsizetype end = Idn::HeaderSize + quint8(datagram.at(4))
            + qsizetype(quint8(datagram.at(6)) + quint8(datagram.at(7))) * entrySize;
        if (entrySize < Idn::ServiceEntrySize || end > datagram.size() || services->size() != quint8(datagram.at(7)))
            Fuzz::fail("a service map was taken beyond its datagram");
        for (const Idn::Service &service : *services) {
            if (service.id == 0 || service.name.size() > 20)
                Fuzz::fail("a service entry holds what no entry can");
        }
    }
    if (const auto ack = Idn::parseAcknowledgement(datagram)) {
        if (datagram.size() < Idn::HeaderSize + Idn::AcknowledgementSize || ack->result != quint8(datagram.at(5)))
            Fuzz::fail("an acknowledgement was taken from too few bytes or read from the wrong place");
    }
    if (const auto message = Idn::parseChannelMessage(datagram)) {
        if (message->totalSize != datagram.size() - Idn::HeaderSize)
            Fuzz::fail("a channel message was taken whose size is not its datagram's");
    }

    // What discovery makes of the datagram as a service map of a valid unit.
    const QList<DacInfo> devices
        = DacDiscovery::fromIdnUnit(unitAnswer(), datagram, QHostAddress(QHostAddress::LocalHost), Idn::Port);
    if (!services && devices.size() != 1)
        Fuzz::fail("discovery listed services the parser refused");
    if (services) {
        for (const DacInfo &device : devices) {
            if (device.service < 1 || device.service > 255 || device.protocol != QLatin1String("idn"))
                Fuzz::fail("discovery listed a service no map names");
        }
    }
    // And as the unit's own answer, with no map yet: the unit alone.
    const bool unitTaken = bool(Idn::parseScanResponse(datagram));
    if (int(DacDiscovery::fromIdnUnit(datagram, QByteArray(), QHostAddress(QHostAddress::LocalHost), Idn::Port).size())
        != (unitTaken ? 1 : 0))
        Fuzz::fail("discovery listed a unit the parser refused");

    for (int steps = 0; steps <= 2; ++steps)
        checkSession(datagram, steps);
    return 0;
}
