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
    QString name;           // "Ether Dream 1a2b3c" (from its hardware address) or the typed address
    QString mac;            // "xx:xx:xx:xx:xx:xx" when heard in a broadcast, else empty
    QString firmware;       // "hw 2, sw 3", empty when unknown
    quint32 maxRate = 0;    // points per second, 0 unknown
    int bufferCapacity = 0; // points, 0 unknown
    QString state;          // "idle", "prepared", "playing", "e-stop", ...: untranslated, as the command line prints it

    // A key that stays the same for one device: its hardware address when
    // known, else its address and port ("etherdream:1a:2b:..." or
    // "etherdream:10.0.0.5:7765").
    QString id() const;
    // "etherdream://HOST:PORT" (an IPv6 host in brackets).
    QString url() const;

    // "etherdream://HOST[:PORT]" or "HOST[:PORT]"; an empty optional with
    // the reason in error (when given) for anything else.
    static std::optional<DacInfo> fromAddress(const QString &text, QString *error = nullptr);

    friend bool operator==(const DacInfo &a, const DacInfo &b)
    {
        return a.protocol == b.protocol && a.host == b.host && a.port == b.port && a.name == b.name && a.mac == b.mac
            && a.firmware == b.firmware && a.maxRate == b.maxRate && a.bufferCapacity == b.bufferCapacity
            && a.state == b.state;
    }
    friend bool operator!=(const DacInfo &a, const DacInfo &b) { return !(a == b); }
};
Q_DECLARE_METATYPE(DacInfo)
