// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/daclink.h"
#include "output/etherdreamsession.h"

#include <memory>

class QTcpSocket;

// An Ether Dream over TCP: the session's bytes on a socket. The DAC's
// buffer is the clock; the link sleeps until it has room for a batch.
class EtherDreamLink : public DacLink
{
    Q_OBJECT

public:
    EtherDreamLink();
    ~EtherDreamLink() override;

    void open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs) override;
    qint64 poll(qint64 nowUs) override;
    void stopNow(qint64 nowUs) override;
    void setRate(quint32 rate, qint64 nowUs) override;
    void setClearEmergencyStop(bool clear) override { m_clearEmergencyStop = clear; }
    void end() override;
    void shutdown() override;

    State state() const override { return m_state; }
    QString fault() const override { return m_fault; }
    bool emergencyStopped() const override { return m_session && m_session->emergencyStopped(); }
    quint32 rate() const override { return m_session ? m_session->rate() : m_settings.rate; }
    int estimatedFullness(qint64 nowUs) const override;
    int bufferCapacity() const override { return m_session ? m_session->bufferCapacity() : 0; }

private:
    void connected();
    void readReplies();
    void socketFailed();
    void send(const QByteArray &bytes);
    // connectionUsable: the stop command can still be sent.
    void fail(const QString &why, bool connectionUsable);
    void release();

    DacInfo m_device;
    Settings m_settings;
    Source m_source;
    State m_state = State::Connecting;
    QString m_fault;
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<EtherDreamSession> m_session;
    bool m_clearEmergencyStop = false;
    qint64 m_connectingSinceUs = 0;
    qint64 m_lastNowUs = 0;
};
