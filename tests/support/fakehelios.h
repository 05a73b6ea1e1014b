// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/heliostransport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>

// A Helios DAC as a test scripts it, written from the protocol: it answers
// the control messages, takes frames, and can be slow, silent, confused or
// unplugged on command. Everything sent to it is logged.
//
// Its transfers may take time as the USB's do: a frame write blocks its
// caller for frameWriteMs plus its bytes at frameBytesPerMs (the whole
// transfer, as libusb's synchronous calls do), a control message for
// controlWriteUs. It may then be used from another thread than the test's:
// set it up before, and read what it logged through logged() while it is in
// use (the members themselves only once nothing uses it any more).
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
    // How long transfers take (0: at once). A frame's time is frameWriteMs
    // plus its bytes at frameBytesPerMs (a full-speed USB bulk endpoint
    // moves about 1,200 bytes a millisecond).
    int frameWriteMs = 0;
    int frameBytesPerMs = 0;
    int controlWriteUs = 0;

    // What was sent: "frame N" (N points), "status", "shutter 0", "shutter 1",
    // "stop", "firmware?", "name?", or the hex of anything else.
    QStringList log;
    QList<QByteArray> frames;
    // When each log entry arrived (the end of its transfer), in monotonic
    // nanoseconds (EtherDreamStandIn::nowNs()'s clock).
    QList<qint64> loggedAtNs;
    bool gone = false;

    // The log entries of one kind dropped, to compare what is left.
    QStringList logWithout(const QString &entry) const;

    // Safe while another thread uses the DAC: copies of the log and the
    // frames, and whether a frame write is under way now.
    QStringList logged() const;
    QList<QByteArray> framesTaken() const;
    QList<qint64> loggedTimes() const;
    bool writingFrame() const;
    // Ends every transfer under way, and those to come, at once, as if
    // their time had passed.
    void hurry();

    // Held while the DAC's state changes; never during a transfer's time.
    mutable std::mutex mutex;
    std::condition_variable finished;
    bool frameUnderWay = false;
    bool hurried = false;

    void record(const QString &entry);
    // Waits us microseconds, or less once hurry() was called.
    void take(qint64 us);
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
