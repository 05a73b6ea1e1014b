// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacdiscovery.h"

#include "output/etherdreamprotocol.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

QString stateName(const EtherDream::Status &status)
{
    if (status.emergencyStopped())
        return QStringLiteral("e-stop");
    switch (status.lightEngine) {
    case EtherDream::LightEngine::WarmUp:
        return QStringLiteral("warm-up");
    case EtherDream::LightEngine::CoolDown:
        return QStringLiteral("cool-down");
    default:
        break;
    }
    switch (status.playback) {
    case EtherDream::Playback::Prepared:
        return QStringLiteral("prepared");
    case EtherDream::Playback::Playing:
        return QStringLiteral("playing");
    default:
        return QStringLiteral("idle");
    }
}

DacInfo infoOf(const EtherDream::Identity &identity, const QHostAddress &sender)
{
    DacInfo info;
    // An IPv4 sender heard on a dual socket comes as ::ffff:a.b.c.d.
    bool isIpv4 = false;
    const quint32 ipv4 = sender.toIPv4Address(&isIpv4);
    info.host = isIpv4 ? QHostAddress(ipv4).toString() : sender.toString();
    info.port = EtherDream::CommandPort;
    info.mac = QString::fromLatin1(identity.macText());
    // The DAC's own name is made of the last three bytes of its address.
    info.name = QStringLiteral("Ether Dream ") + QString::fromLatin1(identity.mac.right(3).toHex());
    info.firmware = QStringLiteral("hw %1, sw %2").arg(identity.hardwareRevision).arg(identity.softwareRevision);
    info.maxRate = identity.maxPointRate;
    info.bufferCapacity = identity.bufferCapacity;
    info.state = stateName(identity.status);
    return info;
}

} // namespace

std::optional<DacInfo> DacDiscovery::fromBroadcast(const QByteArray &datagram, const QHostAddress &sender)
{
    const std::optional<EtherDream::Identity> identity
        = EtherDream::parseBroadcast(datagram.constData(), datagram.size());
    if (!identity)
        return std::nullopt;
    return infoOf(*identity, sender);
}

DacDiscovery::DacDiscovery(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_forget.setInterval(1000);
    connect(&m_forget, &QTimer::timeout, this, &DacDiscovery::forgetSilent);
}

DacDiscovery::~DacDiscovery() = default;

bool DacDiscovery::listen(const QHostAddress &address, quint16 port)
{
    delete m_socket;
    m_socket = new QUdpSocket(this);
    // Other programs listen for the same broadcasts on the same port.
    if (!m_socket->bind(address, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        m_error = m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    m_error.clear();
    connect(m_socket, &QUdpSocket::readyRead, this, &DacDiscovery::readDatagrams);
    m_forget.start();
    return true;
}

QList<DacInfo> DacDiscovery::devices() const
{
    QList<DacInfo> out;
    const qint64 now = m_clock.elapsed();
    for (const Heard &heard : m_heard) {
        if (now - heard.atMs <= ForgetAfterMs)
            out.append(heard.info);
    }
    return out;
}

void DacDiscovery::readDatagrams()
{
    bool changed = false;
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(EtherDream::BroadcastSize + 1);
        const std::optional<DacInfo> heard = fromBroadcast(datagram.data(), datagram.senderAddress());
        if (!heard)
            continue;
        const DacInfo &info = *heard;
        auto known
            = std::find_if(m_heard.begin(), m_heard.end(), [&](const Heard &h) { return h.info.id() == info.id(); });
        if (known == m_heard.end()) {
            m_heard.append({info, m_clock.elapsed()});
            changed = true;
        } else {
            changed = changed || known->info != info;
            known->info = info;
            known->atMs = m_clock.elapsed();
        }
    }
    if (changed)
        emit devicesChanged();
}

void DacDiscovery::forgetSilent()
{
    const qint64 now = m_clock.elapsed();
    const auto silent = [&](const Heard &heard) { return now - heard.atMs > ForgetAfterMs; };
    const qsizetype before = m_heard.size();
    m_heard.erase(std::remove_if(m_heard.begin(), m_heard.end(), silent), m_heard.end());
    if (m_heard.size() != before)
        emit devicesChanged();
}
