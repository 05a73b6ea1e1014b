// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacinfo.h"

#include "output/etherdreamprotocol.h"
#include "output/heliosprotocol.h"
#include "output/idnprotocol.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

namespace {

QString serviceSuffix(int service)
{
    return service > 0 ? QLatin1Char('/') + QString::number(service) : QString();
}

} // namespace

QString DacInfo::id() const
{
    if (protocol == QLatin1String("helios"))
        return protocol + QLatin1Char(':') + host;
    return protocol + QLatin1Char(':') + (mac.isEmpty() ? host + QLatin1Char(':') + QString::number(port) : mac)
        + serviceSuffix(service);
}

QString DacInfo::url() const
{
    if (protocol == QLatin1String("helios"))
        return protocol + QLatin1String("://") + host;
    const bool ipv6 = host.contains(QLatin1Char(':'));
    return protocol + QLatin1String("://") + (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host)
        + QLatin1Char(':') + QString::number(port) + serviceSuffix(service);
}

bool DacInfo::offersOutput() const
{
    for (const char *refusing : {"offline", "occupied", "excluded", "malfunction"}) {
        if (state.split(QLatin1String(", ")).contains(QLatin1String(refusing)))
            return false;
    }
    return true;
}

std::optional<DacInfo> DacInfo::fromAddress(const QString &text, QString *error)
{
    const auto refuse = [&](const QString &why) -> std::optional<DacInfo> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QString rest = text.trimmed();
    const QString etherDream = QStringLiteral("etherdream://");
    const QString idn = QStringLiteral("idn://");
    const QString helios = QStringLiteral("helios://");
    DacInfo info;
    if (rest.startsWith(helios, Qt::CaseInsensitive)) {
        // A USB DAC, by the name it is listed under (any text), or the
        // first one plugged in.
        const QString name = rest.mid(helios.size()).trimmed();
        for (const QChar c : name) {
            if (!c.isPrint())
                return refuse(
                    QCoreApplication::translate("DacInfo", "Invalid DAC address: %1 (use helios://NAME)").arg(text));
        }
        info.protocol = QStringLiteral("helios");
        info.host = name;
        info.port = 0;
        info.name = name.isEmpty() ? QStringLiteral("Helios") : name;
        info.maxRate = Helios::MaxRate;
        return info;
    }
    int defaultPort = EtherDream::CommandPort;
    if (rest.startsWith(etherDream, Qt::CaseInsensitive)) {
        rest = rest.mid(etherDream.size());
    } else if (rest.startsWith(idn, Qt::CaseInsensitive)) {
        rest = rest.mid(idn.size());
        info.protocol = QStringLiteral("idn");
        defaultPort = Idn::Port;
    } else if (rest.contains(QLatin1String("://"))) {
        return refuse(
            QCoreApplication::translate(
                "DacInfo",
                "Unknown kind of DAC: %1 (use etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME)")
                .arg(text));
    }
    // HOST, HOST:PORT, [IPV6] or [IPV6]:PORT; a host name of letters,
    // digits, dots and hyphens, or an address; an IDN service's number
    // after a slash.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9.-]+))(?::(\\d{1,5}))?(?:/(\\d{1,3}))?$"));
    const QRegularExpressionMatch match = pattern.match(rest);
    const QString host
        = match.hasMatch() ? (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)) : QString();
    const int port = match.captured(3).isEmpty() ? defaultPort : match.captured(3).toInt();
    const bool hasService = !match.captured(4).isEmpty();
    const int service = hasService ? match.captured(4).toInt() : 0;
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')) || port < 1 || port > 65535
        || (!match.captured(1).isEmpty() && QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
        || (hasService && (info.protocol != QLatin1String("idn") || service < 1 || service > 255)))
        return refuse(
            QCoreApplication::translate(
                "DacInfo", "Invalid DAC address: %1 (use etherdream://HOST[:PORT] or idn://HOST[:PORT][/SERVICE])")
                .arg(text));
    info.host = host;
    info.port = quint16(port);
    info.service = service;
    info.name = port == defaultPort ? host : host + QLatin1Char(':') + QString::number(port);
    if (service > 0)
        info.name += QLatin1Char('/') + QString::number(service);
    return info;
}
