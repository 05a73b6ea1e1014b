// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The DAC reply parsers driven by any bytes: the input is read as a TCP
// stream of 22-byte responses would be, and every prefix length is tried as
// a broadcast, a status and a version reply. What must hold: a block is taken
// only at its exact size, and what is taken holds only values the protocol
// allows, with every field read from its own bytes; discovery takes exactly
// the broadcasts the parser takes.
#include "fuzzsupport.h"

#include "output/dacdiscovery.h"
#include "output/etherdreamprotocol.h"

#include <QHostAddress>

#include <QtEndian>

namespace {

void checkResponse(const char *data, qsizetype size)
{
    const std::optional<EtherDream::Response> response = EtherDream::parseResponse(data, size);
    if (!response)
        return;
    if (size != EtherDream::ResponseSize)
        Fuzz::fail("a response of the wrong size was taken");
    const char reply = char(response->reply);
    if (reply != 'a' && reply != 'F' && reply != 'I' && reply != '!')
        Fuzz::fail("a response with an unknown reply byte was taken");
    if (reply != data[0] || response->command != data[1])
        Fuzz::fail("the reply or command byte was read from the wrong place");
    if (response->status.bufferFullness != qFromLittleEndian<quint16>(data + 2 + 10)
        || response->status.pointCount != qFromLittleEndian<quint32>(data + 2 + 16))
        Fuzz::fail("a status field was read from the wrong place");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    const char *data = reinterpret_cast<const char *>(bytes);
    const qsizetype size = qsizetype(length);
    for (qsizetype at = 0; at < size; at += EtherDream::ResponseSize)
        checkResponse(data + at, std::min<qsizetype>(EtherDream::ResponseSize, size - at));
    for (qsizetype prefix = 0; prefix <= std::min<qsizetype>(size, 40); ++prefix) {
        const auto status = EtherDream::parseStatus(data, prefix);
        const auto identity = EtherDream::parseBroadcast(data, prefix);
        const auto version = EtherDream::parseVersion(data, prefix);
        if ((status && prefix != EtherDream::StatusSize) || (identity && prefix != EtherDream::BroadcastSize)
            || (version && prefix != EtherDream::VersionSize))
            Fuzz::fail("a block of the wrong size was taken");
        if (identity && identity->mac != QByteArray(data, 6))
            Fuzz::fail("the broadcast's address was read from the wrong place");
        if (identity
            && (identity->bufferCapacity != qFromLittleEndian<quint16>(data + 10)
                || identity->maxPointRate != qFromLittleEndian<quint32>(data + 12)))
            Fuzz::fail("a broadcast field was read from the wrong place");
        // What discovery makes of it: a DAC exactly when the broadcast is valid.
        const auto dac = DacDiscovery::fromBroadcast(QByteArray(data, prefix), QHostAddress(QHostAddress::LocalHost));
        if (bool(dac) != bool(identity))
            Fuzz::fail("discovery took a datagram the parser refused, or the other way round");
        // A rate or buffer no DAC could have is listed as unknown (0).
        if (dac) {
            const quint32 rate = identity->maxPointRate;
            const int buffer = identity->bufferCapacity;
            const bool rateBelieved = rate >= 1 && rate <= DacDiscovery::MaxListedRate;
            const bool bufferBelieved
                = buffer >= DacDiscovery::MinListedBuffer && buffer <= DacDiscovery::MaxListedBuffer;
            if (dac->bufferCapacity != (bufferBelieved ? buffer : 0) || dac->maxRate != (rateBelieved ? rate : 0u)
                || dac->mac.size() != 17 || dac->state.isEmpty())
                Fuzz::fail("discovery's DAC differs from the broadcast");
        }
        if (version && (version->size() > EtherDream::VersionSize || version->contains('\0')))
            Fuzz::fail("a version reply ran past its block or kept a zero byte");
    }
    return 0;
}
