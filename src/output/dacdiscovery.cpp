// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacdiscovery.h"

#include "output/etherdreamprotocol.h"
#include "output/idnprotocol.h"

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

QString plainHost(const QHostAddress &sender)
{
    bool isIpv4 = false;
    const quint32 ipv4 = sender.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : sender.toString();
}

DacInfo infoOf(const EtherDream::Identity &identity, const QHostAddress &sender)
{
    DacInfo info;
    // An IPv4 sender heard on a dual socket comes as ::ffff:a.b.c.d.
    info.host = plainHost(sender);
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

QList<DacInfo> DacDiscovery::fromIdnUnit(const QByteArray &scanResponse, const QByteArray &serviceMap,
                                         const QHostAddress &sender, quint16 port)
{
    const std::optional<Idn::Unit> unit = Idn::parseScanResponse(scanResponse);
    if (!unit)
        return {};
    DacInfo base;
    base.protocol = QStringLiteral("idn");
    base.host = plainHost(sender);
    base.port = port;
    base.mac = Idn::unitIdText(unit->unitId);
    base.firmware = QStringLiteral("IDN %1.%2").arg(unit->version >> 4).arg(unit->version & 0x0F);
    base.state = Idn::statusText(unit->status);
    const QString unitName = unit->hostName.isEmpty() ? base.host : unit->hostName;
    base.name = unitName;
    QList<DacInfo> out;
    if (const std::optional<QList<Idn::Service>> services = Idn::parseServiceMap(serviceMap)) {
        for (const Idn::Service &service : *services) {
            if (service.type != Idn::LaserProjector)
                continue;
            DacInfo info = base;
            info.service = service.id;
            info.name = unitName + QLatin1String(" / ")
                + (service.name.isEmpty() ? QString::number(service.id) : service.name);
            out.append(info);
        }
        return out;
    }
    out.append(base);
    return out;
}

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
    m_idnScan.setInterval(1000);
    connect(&m_idnScan, &QTimer::timeout, this, &DacDiscovery::sendIdnScan);
}

bool DacDiscovery::scanIdn(const QHostAddress &target, quint16 port)
{
    delete m_idnSocket;
    m_idnSocket = new QUdpSocket(this);
    if (!m_idnSocket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        m_error = m_idnSocket->errorString();
        delete m_idnSocket;
        m_idnSocket = nullptr;
        return false;
    }
    m_idnTarget = target;
    m_idnPort = port;
    connect(m_idnSocket, &QUdpSocket::readyRead, this, &DacDiscovery::readIdnAnswers);
    sendIdnScan();
    m_idnScan.start();
    m_forget.start();
    return true;
}

void DacDiscovery::sendIdnScan()
{
    if (!m_idnSocket)
        return;
    // A network without a route for it refuses the datagram: nothing is
    // there to answer, and the next scan tries again.
    m_idnSocket->writeDatagram(Idn::header(Idn::Command::ScanRequest, m_idnSequence++), m_idnTarget, m_idnPort);
}

void DacDiscovery::readIdnAnswers()
{
    bool changed = false;
    while (m_idnSocket && m_idnSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_idnSocket->receiveDatagram();
        const QByteArray bytes = datagram.data();
        const QHostAddress sender = datagram.senderAddress();
        const quint16 port = quint16(datagram.senderPort());
        const std::optional<Idn::Header> head = Idn::parseHeader(bytes);
        if (!head)
            continue;
        auto unit = std::find_if(m_idnUnits.begin(), m_idnUnits.end(), [&](const IdnUnit &u) {
            return u.address.isEqual(sender, QHostAddress::TolerantConversion) && u.port == port;
        });
        if (head->command == Idn::Command::ScanResponse && Idn::parseScanResponse(bytes)) {
            if (unit == m_idnUnits.end())
                unit = m_idnUnits.insert(m_idnUnits.end(), {sender, port, bytes});
            else
                unit->scanResponse = bytes;
            // The unit is listed at once; its services when it names them.
            m_idnSocket->writeDatagram(Idn::header(Idn::Command::ServiceMapRequest, m_idnSequence++), sender, port);
            if (!std::any_of(m_heard.begin(), m_heard.end(), [&](const Heard &h) {
                    return h.info.protocol == QLatin1String("idn") && h.info.host == plainHost(sender)
                        && h.info.port == port;
                })) {
                for (const DacInfo &info : fromIdnUnit(bytes, QByteArray(), sender, port))
                    heard(info, &changed);
            } else {
                // Known services keep their place; a new status reaches them.
                const std::optional<Idn::Unit> parsed = Idn::parseScanResponse(bytes);
                for (Heard &h : m_heard) {
                    if (h.info.protocol == QLatin1String("idn") && h.info.host == plainHost(sender)
                        && h.info.port == port) {
                        const QString state = Idn::statusText(parsed->status);
                        changed = changed || h.info.state != state;
                        h.info.state = state;
                        h.atMs = m_clock.elapsed();
                    }
                }
            }
        } else if (head->command == Idn::Command::ServiceMapResponse && unit != m_idnUnits.end()) {
            const QList<DacInfo> services = fromIdnUnit(unit->scanResponse, bytes, sender, port);
            if (services.isEmpty() || !Idn::parseServiceMap(bytes))
                continue;
            // The unit's own entry gives way to its services.
            const qsizetype before = m_heard.size();
            m_heard.erase(std::remove_if(m_heard.begin(), m_heard.end(),
                                         [&](const Heard &h) {
                                             return h.info.protocol == QLatin1String("idn") && h.info.service == 0
                                                 && h.info.host == plainHost(sender) && h.info.port == port;
                                         }),
                          m_heard.end());
            changed = changed || m_heard.size() != before;
            for (const DacInfo &info : services)
                heard(info, &changed);
        }
    }
    if (changed)
        emit devicesChanged();
}

void DacDiscovery::heard(const DacInfo &info, bool *changed)
{
    auto known = std::find_if(m_heard.begin(), m_heard.end(), [&](const Heard &h) { return h.info.id() == info.id(); });
    if (known == m_heard.end()) {
        m_heard.append({info, m_clock.elapsed()});
        *changed = true;
    } else {
        *changed = *changed || known->info != info;
        known->info = info;
        known->atMs = m_clock.elapsed();
    }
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
        this->heard(*heard, &changed);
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
