// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacinfo.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class QUdpSocket;

// Listens for the broadcast every Ether Dream sends once a second (UDP port
// 7654) and keeps the DACs heard recently; that side only listens. IDN units
// say nothing unasked: scanIdn() sends a scan request once a second (to the
// network's broadcast address, or to one address) and asks each unit that
// answers for its service map; every laser projector service is a device,
// with the unit's status as its state. Datagrams that are no valid
// broadcast or answer are passed over.
class DacDiscovery : public QObject
{
    Q_OBJECT

public:
    // A DAC not heard for this long is taken as gone.
    static constexpr int ForgetAfterMs = 5000;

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
    void readDatagrams();
    void readIdnAnswers();
    void sendIdnScan();
    void heard(const DacInfo &info, bool *changed);
    void forgetSilent();

    struct Heard
    {
        DacInfo info;
        qint64 atMs = 0;
    };
    QUdpSocket *m_socket = nullptr;
    QUdpSocket *m_idnSocket = nullptr;
    QHostAddress m_idnTarget;
    quint16 m_idnPort = 0;
    quint16 m_idnSequence = 0;
    QTimer m_idnScan;
    struct IdnUnit
    {
        QHostAddress address;
        quint16 port = 0;
        QByteArray scanResponse;
    };
    QList<IdnUnit> m_idnUnits;
    QList<Heard> m_heard;
    QElapsedTimer m_clock;
    QTimer m_forget;
    QString m_error;
};
