// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacinfo.h"

#include "output/etherdreamprotocol.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

QString DacInfo::id() const
{
    return protocol + QLatin1Char(':') + (mac.isEmpty() ? host + QLatin1Char(':') + QString::number(port) : mac);
}

QString DacInfo::url() const
{
    const bool ipv6 = host.contains(QLatin1Char(':'));
    return protocol + QLatin1String("://") + (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host)
        + QLatin1Char(':') + QString::number(port);
}

std::optional<DacInfo> DacInfo::fromAddress(const QString &text, QString *error)
{
    const auto refuse = [&](const QString &why) -> std::optional<DacInfo> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QString rest = text.trimmed();
    const QString scheme = QStringLiteral("etherdream://");
    if (rest.startsWith(scheme, Qt::CaseInsensitive))
        rest = rest.mid(scheme.size());
    else if (rest.contains(QLatin1String("://")))
        return refuse(
            QCoreApplication::translate("DacInfo", "Unknown kind of DAC: %1 (use etherdream://HOST[:PORT])").arg(text));
    // HOST, HOST:PORT, [IPV6] or [IPV6]:PORT; a host name of letters,
    // digits, dots and hyphens, or an address.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9.-]+))(?::(\\d{1,5}))?$"));
    const QRegularExpressionMatch match = pattern.match(rest);
    const QString host
        = match.hasMatch() ? (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)) : QString();
    const int port = match.captured(3).isEmpty() ? EtherDream::CommandPort : match.captured(3).toInt();
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')) || port < 1 || port > 65535
        || (!match.captured(1).isEmpty() && QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol))
        return refuse(
            QCoreApplication::translate("DacInfo", "Invalid DAC address: %1 (use etherdream://HOST[:PORT])").arg(text));
    DacInfo info;
    info.host = host;
    info.port = quint16(port);
    info.name = port == EtherDream::CommandPort ? host : host + QLatin1Char(':') + QString::number(port);
    return info;
}
