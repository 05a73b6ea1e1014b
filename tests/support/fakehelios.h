// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/heliostransport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <deque>

// A Helios DAC as a test scripts it, written from the protocol: it answers
// the control messages, takes frames, and can be slow, silent, confused or
// unplugged on command. Everything sent to it is logged.
struct FakeHelios
{
    QString name = QStringLiteral("Helios DAC");
    quint32 firmware = 7;
    // Status answers, in order; when they run out, `ready` answers.
    std::deque<bool> readiness;
    bool ready = true;
    // Answers waiting before anything is asked (left by an earlier user).
    std::deque<QByteArray> waiting;
    // Busy for ever once this many frames came (-1: never).
    int busyAfterFrames = -1;
    // No answers at all: every read times out.
    bool silent = false;
    // Answers garbage instead of the status.
    bool garbage = false;
    // Unplugged at this write (counting every frame and control message
    // from 1), or at this frame; -1: never.
    int goneAtWrite = -1;
    int goneAtFrame = -1;
    // How frames fare from this one on (counting from 1); -1: they all arrive.
    int frameTroubleFrom = -1;
    HeliosTransfer frameTrouble;
    // Opening fails with this when set.
    QString openError;

    // What was sent: "frame N" (N points), "status", "shutter 0", "shutter 1",
    // "stop", "firmware?", "name?", or the hex of anything else.
    QStringList log;
    QList<QByteArray> frames;
    bool gone = false;

    // The log entries of one kind dropped, to compare what is left.
    QStringList logWithout(const QString &entry) const;
};

class FakeHeliosDevice : public HeliosDevice
{
public:
    explicit FakeHeliosDevice(FakeHelios &dac) : m_dac(dac) { }

    HeliosTransfer writeFrame(const QByteArray &bytes, int timeoutMs) override;
    HeliosTransfer writeControl(const QByteArray &bytes, int timeoutMs) override;
    HeliosTransfer readAnswer(QByteArray &answer, int timeoutMs) override;

private:
    bool unplugsAt(bool frame);

    FakeHelios &m_dac;
    int m_writes = 0;
    int m_frames = 0;
    std::deque<QByteArray> m_answers;
};

// DACs plugged in at places of the test's choosing.
class FakeHeliosTransport : public HeliosTransport
{
public:
    QList<QPair<QString, FakeHelios *>> plugged;

    QStringList devices() override;
    std::unique_ptr<HeliosDevice> open(const QString &place, QString *error) override;
};
