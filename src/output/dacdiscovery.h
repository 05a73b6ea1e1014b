// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacinfo.h"
#include "output/idnprotocol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QUdpSocket;

// Listens for the broadcast every Ether Dream sends once a second (UDP port
// 7654) and keeps the DACs heard recently; that side only listens. IDN units
// say nothing unasked: scanIdn() sends a scan request once a second (to the
// network's broadcast address, or to one address) and asks each unit that
// answers for its service map; every laser projector service is a device,
// with the unit's status as its state. Datagrams that are no valid
// broadcast or answer are passed over.
//
// Anyone on the network can send such datagrams, as many as they like: the
// work is bounded. Each wake-up reads at most MaxDatagramsPerWake datagrams
// and leaves the rest to the next turn of the event loop, so that keys (Esc)
// and timers are handled in between; the devices are indexed by their key;
// at most MaxDevicesPerKind devices of a kind (and MaxIdnUnits IDN units)
// are kept, and while a kind is full a new device is heard only once a
// listed one has missed its announcements (the devices that keep
// announcing stay); devicesChanged() comes at most once per
// ChangeIntervalMs.
class DacDiscovery : public QObject
{
    Q_OBJECT

public:
    // A DAC not heard for this long is taken as gone.
    static constexpr int ForgetAfterMs = 5000;
    // While a kind's list is full, a device not heard for this long (two
    // announcements missed: they come once a second) gives way to a new one.
    static constexpr int GiveWayAfterMs = 2500;
    static constexpr int MaxDatagramsPerWake = 64;
    // Far more than any network has; the window lists each one, and its
    // list is made again with every change of the output's state.
    static constexpr int MaxDevicesPerKind = 64;
    static constexpr int MaxIdnUnits = 256;
    static constexpr int ChangeIntervalMs = 200;
    // What a broadcast may claim and be believed when listed; outside, the
    // value is taken as unknown (0).
    static constexpr quint32 MaxListedRate = 100000;
    static constexpr int MinListedBuffer = 64;
    static constexpr int MaxListedBuffer = 32768;

    explicit DacDiscovery(QObject *parent = nullptr);
    ~DacDiscovery() override;

    // Starts listening; false (with errorString()) when the port cannot be
    // bound. Tests listen on 127.0.0.1 on a port of their own.
    bool listen(const QHostAddress &address = QHostAddress::AnyIPv4, quint16 port = 7654);
    QString errorString() const { return m_error; }
    // Starts asking IDN units at target:port once a second. False (with
    // errorString()) when no socket can be had; a network that cannot carry
    // the request is no error (nothing answers).
    bool scanIdn(const QHostAddress &target = QHostAddress::Broadcast, quint16 port = 7255);

    // The DACs heard within the last ForgetAfterMs, in the order first heard.
    QList<DacInfo> devices() const;
    // The IDN units known (answered within the last ForgetAfterMs).
    int idnUnitCount() const { return int(m_idnUnits.size()); }
    // Forgets the devices and units not heard for long; runs once a second.
    void forgetSilent();
    // The clock in milliseconds that says when a device was heard (tests
    // move it by hand); a steady clock unless set.
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    // Whether a change waits to be told (at the end of a quiet time).
    bool hasUntoldChanges() const { return m_pendingChange; }
    // The datagrams read so far, and the most read in one wake-up.
    qint64 datagramsRead() const { return m_datagramsRead; }
    int largestBatch() const { return m_largestBatch; }

    // The DAC a datagram from sender announces; empty for anything that is
    // no valid broadcast.
    static std::optional<DacInfo> fromBroadcast(const QByteArray &datagram, const QHostAddress &sender);
    // The devices an IDN unit's scan response and service map make: one per
    // laser projector service, or the unit alone (service 0) before its
    // service map is known.
    static QList<DacInfo> fromIdnUnit(const QByteArray &scanResponse, const QByteArray &serviceMap,
                                      const QHostAddress &sender, quint16 port);

signals:
    // A DAC appeared, went, or changed what it says of itself.
    void devicesChanged();

private:
    void readSockets();
    int readDatagrams(int budget);
    int readIdnAnswers(int budget);
    void sendIdnScan();
    void heard(const DacInfo &info);
    void forget(const QString &id);
    qint64 nowMs() const { return m_now ? m_now() : m_clock.elapsed(); }
    void changed();
    void emitChanged();

    struct Heard
    {
        DacInfo info;
        qint64 atMs = 0;
        quint64 order = 0; // when first heard, for the list's order
    };
    QUdpSocket *m_socket = nullptr;
    QUdpSocket *m_idnSocket = nullptr;
    QHostAddress m_idnTarget;
    quint16 m_idnPort = 0;
    quint16 m_idnSequence = 0;
    QTimer m_idnScan;
    // What is kept of an IDN unit: what it said of itself, parsed, and the
    // devices it makes.
    struct IdnUnit
    {
        QHostAddress address;
        quint16 port = 0;
        Idn::Unit unit;
        bool mapped = false; // its service map has come
        qint64 atMs = 0;
        qint64 mapAskedAtMs = -1;
        QStringList deviceIds;
    };
    QHash<QString, IdnUnit> m_idnUnits; // by "host:port"
    QHash<QString, Heard> m_heard;      // by DacInfo::id()
    QHash<QString, int> m_perKind;      // devices listed per protocol
    quint64 m_nextOrder = 0;
    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
    QTimer m_forget;
    QTimer m_more;     // more datagrams are waiting: read them on the next turn
    QTimer m_coalesce; // the quiet time after a devicesChanged()
    bool m_pendingChange = false;
    qint64 m_datagramsRead = 0;
    int m_largestBatch = 0;
    QString m_error;
};
