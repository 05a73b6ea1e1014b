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
// 7654) and keeps the DACs heard recently. It only listens: nothing is ever
// sent, so it may run on any network. Datagrams that are no valid broadcast
// are passed over.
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

    // The DACs heard within the last ForgetAfterMs, in the order first heard.
    QList<DacInfo> devices() const;

    // The DAC a datagram from sender announces; empty for anything that is
    // no valid broadcast.
    static std::optional<DacInfo> fromBroadcast(const QByteArray &datagram, const QHostAddress &sender);

signals:
    // A DAC appeared, went, or changed what it says of itself.
    void devicesChanged();

private:
    void readDatagrams();
    void forgetSilent();

    struct Heard
    {
        DacInfo info;
        qint64 atMs = 0;
    };
    QUdpSocket *m_socket = nullptr;
    QList<Heard> m_heard;
    QElapsedTimer m_clock;
    QTimer m_forget;
    QString m_error;
};
