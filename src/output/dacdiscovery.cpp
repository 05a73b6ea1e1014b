// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/dacdiscovery.h"

#include "output/etherdreamprotocol.h"
#include "output/idnprotocol.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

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
    // Anyone can send a broadcast: what no DAC could mean is listed as
    // unknown (the connection then goes by its own defaults and checks).
    info.maxRate = identity.maxPointRate >= 1 && identity.maxPointRate <= DacDiscovery::MaxListedRate
        ? identity.maxPointRate
        : 0;
    info.bufferCapacity = identity.bufferCapacity >= DacDiscovery::MinListedBuffer
            && identity.bufferCapacity <= DacDiscovery::MaxListedBuffer
        ? int(identity.bufferCapacity)
        : 0;
    info.state = stateName(identity.status);
    return info;
}

// The devices a unit makes: one per laser projector service when its
// services are known, else the unit alone.
QList<DacInfo> idnDevices(const Idn::Unit &unit, const QList<Idn::Service> *services, const QString &host, quint16 port)
{
    DacInfo base;
    base.protocol = QStringLiteral("idn");
    base.host = host;
    base.port = port;
    base.mac = Idn::unitIdText(unit.unitId);
    base.firmware = QStringLiteral("IDN %1.%2").arg(unit.version >> 4).arg(unit.version & 0x0F);
    base.state = Idn::statusText(unit.status);
    const QString unitName = unit.hostName.isEmpty() ? base.host : unit.hostName;
    base.name = unitName;
    QList<DacInfo> out;
    if (services) {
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

} // namespace

QList<DacInfo> DacDiscovery::fromIdnUnit(const QByteArray &scanResponse, const QByteArray &serviceMap,
                                         const QHostAddress &sender, quint16 port)
{
    const std::optional<Idn::Unit> unit = Idn::parseScanResponse(scanResponse);
    if (!unit)
        return {};
    const std::optional<QList<Idn::Service>> services = Idn::parseServiceMap(serviceMap);
    return idnDevices(*unit, services ? &*services : nullptr, plainHost(sender), port);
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
    m_more.setSingleShot(true);
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, &DacDiscovery::readSockets);
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(ChangeIntervalMs);
    connect(&m_coalesce, &QTimer::timeout, this, &DacDiscovery::emitChanged);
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
    connect(m_socket, &QUdpSocket::readyRead, this, [this] { readDatagrams(MaxDatagramsPerWake); });
    m_forget.start();
    return true;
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
    connect(m_idnSocket, &QUdpSocket::readyRead, this, [this] { readIdnAnswers(MaxDatagramsPerWake); });
    sendIdnScan();
    m_idnScan.start();
    m_forget.start();
    return true;
}

QList<DacInfo> DacDiscovery::devices() const
{
    const qint64 now = nowMs();
    QList<const Heard *> recent;
    recent.reserve(m_heard.size());
    for (const Heard &heard : m_heard) {
        if (now - heard.atMs <= ForgetAfterMs)
            recent.append(&heard);
    }
    std::sort(recent.begin(), recent.end(), [](const Heard *a, const Heard *b) { return a->order < b->order; });
    QList<DacInfo> out;
    out.reserve(recent.size());
    for (const Heard *heard : std::as_const(recent))
        out.append(heard->info);
    return out;
}

void DacDiscovery::sendIdnScan()
{
    if (!m_idnSocket)
        return;
    // A network without a route for it refuses the datagram: nothing is
    // there to answer, and the next scan tries again.
    m_idnSocket->writeDatagram(Idn::header(Idn::Command::ScanRequest, m_idnSequence++), m_idnTarget, m_idnPort);
}

void DacDiscovery::readSockets()
{
    readDatagrams(MaxDatagramsPerWake);
    readIdnAnswers(MaxDatagramsPerWake);
}

int DacDiscovery::readDatagrams(int budget)
{
    int count = 0;
    while (m_socket && count < budget && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(EtherDream::BroadcastSize + 1);
        ++count;
        if (const std::optional<DacInfo> info = fromBroadcast(datagram.data(), datagram.senderAddress()))
            heard(*info);
    }
    m_datagramsRead += count;
    m_largestBatch = std::max(m_largestBatch, count);
    // The rest on the next turn of the event loop, after what else waits.
    if (m_socket && m_socket->hasPendingDatagrams())
        m_more.start();
    return count;
}

int DacDiscovery::readIdnAnswers(int budget)
{
    int count = 0;
    while (m_idnSocket && count < budget && m_idnSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_idnSocket->receiveDatagram();
        ++count;
        const QByteArray bytes = datagram.data();
        const QHostAddress sender = datagram.senderAddress();
        const quint16 port = quint16(datagram.senderPort());
        const std::optional<Idn::Header> head = Idn::parseHeader(bytes);
        if (!head)
            continue;
        const qint64 now = nowMs();
        const QString host = plainHost(sender);
        const QString key = host + QLatin1Char(':') + QString::number(port);
        auto unit = m_idnUnits.find(key);
        if (head->command == Idn::Command::ScanResponse) {
            const std::optional<Idn::Unit> parsed = Idn::parseScanResponse(bytes);
            if (!parsed)
                continue;
            if (unit == m_idnUnits.end()) {
                if (m_idnUnits.size() >= MaxIdnUnits)
                    continue; // full: heard once one falls silent
                IdnUnit fresh;
                fresh.address = sender;
                fresh.port = port;
                unit = m_idnUnits.insert(key, fresh);
            }
            unit->unit = *parsed;
            unit->atMs = now;
            // Its services, asked once a scan (answers to a scan never
            // asked for are no reason to send more).
            if (unit->mapAskedAtMs < 0 || now - unit->mapAskedAtMs >= m_idnScan.interval() / 2) {
                unit->mapAskedAtMs = now;
                m_idnSocket->writeDatagram(Idn::header(Idn::Command::ServiceMapRequest, m_idnSequence++), sender, port);
            }
            // Known services keep their place; a new status reaches them.
            bool listed = false;
            const QString state = Idn::statusText(parsed->status);
            for (const QString &id : std::as_const(unit->deviceIds)) {
                const auto known = m_heard.find(id);
                if (known == m_heard.end())
                    continue;
                listed = true;
                known->atMs = now;
                if (known->info.state != state) {
                    known->info.state = state;
                    changed();
                }
            }
            // The unit is listed at once; its services when it names them.
            if (!listed && !unit->mapped) {
                unit->deviceIds.clear();
                for (const DacInfo &info : idnDevices(*parsed, nullptr, host, port)) {
                    unit->deviceIds.append(info.id());
                    heard(info);
                }
            }
        } else if (head->command == Idn::Command::ServiceMapResponse && unit != m_idnUnits.end()) {
            const std::optional<QList<Idn::Service>> services = Idn::parseServiceMap(bytes);
            if (!services)
                continue;
            unit->mapped = true;
            unit->atMs = now;
            const QList<DacInfo> devices = idnDevices(unit->unit, &*services, host, port);
            QStringList ids;
            for (const DacInfo &info : devices)
                ids.append(info.id());
            // The unit's own entry, and services it no longer has, give way
            // to its services (none: a unit without a laser projector is no
            // DAC).
            for (const QString &id : std::as_const(unit->deviceIds)) {
                if (!ids.contains(id))
                    forget(id);
            }
            unit->deviceIds = ids;
            for (const DacInfo &info : devices)
                heard(info);
        }
    }
    m_datagramsRead += count;
    m_largestBatch = std::max(m_largestBatch, count);
    if (m_idnSocket && m_idnSocket->hasPendingDatagrams())
        m_more.start();
    return count;
}

void DacDiscovery::heard(const DacInfo &info)
{
    const QString id = info.id();
    const qint64 now = nowMs();
    const auto known = m_heard.find(id);
    if (known == m_heard.end()) {
        int &listed = m_perKind[info.protocol];
        if (listed >= MaxDevicesPerKind)
            return; // full: heard once a listed one falls silent
        ++listed;
        m_heard.insert(id, Heard{info, now, m_nextOrder++});
        changed();
        return;
    }
    known->atMs = now;
    if (known->info != info) {
        known->info = info;
        changed();
    }
}

void DacDiscovery::forget(const QString &id)
{
    const auto known = m_heard.find(id);
    if (known == m_heard.end())
        return;
    --m_perKind[known->info.protocol];
    m_heard.erase(known);
    changed();
}

void DacDiscovery::forgetSilent()
{
    const qint64 now = nowMs();
    // A full list makes room sooner: a device that missed its
    // announcements gives way to those that keep announcing.
    const auto limit = [this](const QString &protocol) {
        return m_perKind.value(protocol) >= MaxDevicesPerKind ? GiveWayAfterMs : ForgetAfterMs;
    };
    QStringList silent;
    for (auto it = m_heard.cbegin(); it != m_heard.cend(); ++it) {
        if (now - it->atMs > limit(it->info.protocol))
            silent.append(it.key());
    }
    for (const QString &id : std::as_const(silent))
        forget(id);
    const int unitLimit = m_idnUnits.size() >= MaxIdnUnits ? GiveWayAfterMs : ForgetAfterMs;
    for (auto it = m_idnUnits.begin(); it != m_idnUnits.end();) {
        if (now - it->atMs > unitLimit)
            it = m_idnUnits.erase(it);
        else
            ++it;
    }
}

void DacDiscovery::changed()
{
    // The first change is told at once, those that follow together at the
    // end of a quiet time.
    if (m_coalesce.isActive()) {
        m_pendingChange = true;
        return;
    }
    m_pendingChange = false;
    m_coalesce.start();
    emit devicesChanged();
}

void DacDiscovery::emitChanged()
{
    if (!m_pendingChange)
        return;
    m_pendingChange = false;
    m_coalesce.start();
    emit devicesChanged();
}
