// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/daclink.h"
#include "output/heliossession.h"
#include "output/heliostransport.h"

#include <memory>

// A Helios DAC over USB: the session on a device of the transport. The DAC's
// status is the clock. USB transfers are synchronous here: each returns
// within a few milliseconds, and never later than its timeout (the frame's
// tens of milliseconds at most), so a poll never holds the engine for long.
class HeliosLink : public DacLink
{
    Q_OBJECT

public:
    explicit HeliosLink(std::shared_ptr<HeliosTransport> transport);
    ~HeliosLink() override;

    // device.host: the DAC's name or USB place, as listed; empty for the
    // first Helios plugged in. It is looked for at the first poll.
    void open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs) override;
    qint64 poll(qint64 nowUs) override;
    void stopNow(qint64 nowUs) override;
    void setRate(quint32 rate, qint64 nowUs) override;
    void setClearEmergencyStop(bool) override { }
    void setArmed(bool armed) override;
    void end() override;
    void shutdown() override { end(); }

    State state() const override { return m_state; }
    QString fault() const override { return m_fault; }
    bool emergencyStopped() const override { return false; }
    quint32 rate() const override { return m_session ? m_session->rate() : m_settings.rate; }
    int estimatedFullness(qint64 nowUs) const override;
    // The frame it plays and the one it holds.
    int bufferCapacity() const override { return m_session ? 2 * m_session->framePoints() : 0; }

private:
    void fail(const QString &why);
    void release();

    std::shared_ptr<HeliosTransport> m_transport;
    DacInfo m_info;
    Settings m_settings;
    Source m_source;
    State m_state = State::Connecting;
    QString m_fault;
    std::unique_ptr<HeliosDevice> m_device;
    std::unique_ptr<HeliosSession> m_session;
};
