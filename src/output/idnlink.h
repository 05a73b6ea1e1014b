// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/daclink.h"
#include "output/idnsession.h"

#include <QList>

#include <memory>

class QUdpSocket;

// An IDN unit over UDP: the session's datagrams on a socket connected to
// the unit, so that the system reports a unit that is not there (ICMP port
// unreachable) as an error on it. The clock paces the frames.
class IdnLink : public DacLink
{
    Q_OBJECT

public:
    IdnLink();
    ~IdnLink() override;

    void open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs) override;
    qint64 poll(qint64 nowUs) override;
    void stopNow(qint64 nowUs) override;
    void setRate(quint32 rate, qint64 nowUs) override;
    void setClearEmergencyStop(bool) override { }
    void end() override;
    void shutdown() override { end(); }

    State state() const override { return m_state; }
    QString fault() const override { return m_fault; }
    bool emergencyStopped() const override { return false; }
    quint32 rate() const override { return m_session ? m_session->rate() : m_settings.rate; }
    int estimatedFullness(qint64 nowUs) const override;
    int bufferCapacity() const override { return m_session ? m_session->bufferCapacity() : 0; }

private:
    void connected();
    void readDatagrams();
    void socketFailed();
    void send(const QList<QByteArray> &datagrams);
    void fail(const QString &why);
    void release();

    DacInfo m_device;
    Settings m_settings;
    Source m_source;
    State m_state = State::Connecting;
    QString m_fault;
    QUdpSocket *m_socket = nullptr;
    std::unique_ptr<IdnSession> m_session;
    QList<QByteArray> m_arrived;
    qint64 m_openedUs = 0;
    qint64 m_lastNowUs = 0;
};
