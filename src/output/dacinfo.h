// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// One DAC as it was heard on the network or typed in by the user: a value,
// kept in lists and settings and handed to the output engine.
struct DacInfo
{
    QString protocol = QStringLiteral("etherdream");
    QString host; // address as text
    quint16 port = 7765;
    QString name; // "Ether Dream 1a2b3c" (from its hardware address) or the typed address
    // What identifies the unit itself when it was heard on the network, else
    // empty: an Ether Dream's hardware address ("xx:xx:xx:xx:xx:xx"), an IDN
    // unit's ID in hex.
    QString mac;
    int service = 0;        // IDN: the unit's service (1-255), 0 its default one
    QString firmware;       // "hw 2, sw 3", empty when unknown
    quint32 maxRate = 0;    // points per second, 0 unknown
    int bufferCapacity = 0; // points, 0 unknown
    QString
        state; // "idle", "prepared", "playing", "e-stop", "occupied", ...: untranslated, as the command line prints it

    // Whether the device takes output at all: an IDN unit reported offline,
    // occupied, excluded or malfunctioning is listed but not offered.
    bool offersOutput() const;
    // A key that stays the same for one device: its hardware address when
    // known, else its address and port ("etherdream:1a:2b:..." or
    // "etherdream:10.0.0.5:7765"), and an IDN service's number
    // ("idn:10.0.0.5:7255/2").
    QString id() const;
    // "etherdream://HOST:PORT", "idn://HOST:PORT[/SERVICE]" (an IPv6 host
    // in brackets) or "helios://NAME" (host holds a Helios DAC's name).
    QString url() const;

    // "etherdream://HOST[:PORT]", "idn://HOST[:PORT][/SERVICE]",
    // "helios://NAME" (empty: the first Helios plugged in) or "HOST[:PORT]"
    // (an Ether Dream); an empty optional with the reason in
    // error (when given) for anything else.
    static std::optional<DacInfo> fromAddress(const QString &text, QString *error = nullptr);

    friend bool operator==(const DacInfo &a, const DacInfo &b)
    {
        return a.protocol == b.protocol && a.host == b.host && a.port == b.port && a.name == b.name && a.mac == b.mac
            && a.service == b.service && a.firmware == b.firmware && a.maxRate == b.maxRate
            && a.bufferCapacity == b.bufferCapacity && a.state == b.state;
    }
    friend bool operator!=(const DacInfo &a, const DacInfo &b) { return !(a == b); }
};
Q_DECLARE_METATYPE(DacInfo)
