// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// How one USB transfer ended.
struct HeliosTransfer
{
    enum class Outcome {
        Done,
        TimedOut,
        Gone,   // the device is no longer there (unplugged)
        Failed, // anything else; error says what
    };
    Outcome outcome = Outcome::Done;
    QString error;

    bool done() const { return outcome == Outcome::Done; }
    static HeliosTransfer failed(const QString &why) { return {Outcome::Failed, why}; }
};

// One opened Helios DAC: its frame, control and answer endpoints. Every
// call returns within its timeout, whatever the device does. Closed when
// destroyed.
class HeliosDevice
{
public:
    virtual ~HeliosDevice();

    virtual HeliosTransfer writeFrame(const QByteArray &bytes, int timeoutMs) = 0;
    virtual HeliosTransfer writeControl(const QByteArray &bytes, int timeoutMs) = 0;
    // One answer of up to Helios::ControlSize bytes into answer.
    virtual HeliosTransfer readAnswer(QByteArray &answer, int timeoutMs) = 0;
};

// The USB as far as Helios DACs go: which are plugged in, and opening one.
// Everything above it (sessions, listing, the engine) is tested with a stand-in.
class HeliosTransport
{
public:
    virtual ~HeliosTransport();

    // Where the Helios DACs are plugged in, as "BUS-PORT[.PORT...]": stays
    // the same for a device as long as it stays in its socket. Empty where
    // there is no USB or no access to it.
    virtual QStringList devices() = 0;
    // Opens the DAC at a place devices() gave; nothing, with the reason in
    // error, when it cannot.
    virtual std::unique_ptr<HeliosDevice> open(const QString &place, QString *error) = 0;
};

namespace Helios {

// What a DAC says of itself.
struct Identity
{
    quint32 firmware = 0; // 0 unknown
    QString name;         // empty when it gave none
};

// Asks an opened DAC for its firmware version and its name, first passing
// over answers left from an earlier user. A question unanswered is left
// empty; never waits longer than a few tenths of a second in all.
Identity identify(HeliosDevice &device);

// The name a DAC at place is listed under when it keeps none.
QString fallbackName(const QString &place);

// The Helios DACs plugged in, each opened briefly to ask its name and
// firmware: protocol "helios", host the name it is addressed by. One that
// cannot be opened is listed with the state "no access" (another program
// holds it, or the user may not use it).
QList<DacInfo> listDevices(HeliosTransport &transport);

// Opens the DAC addressed as listDevices() lists it: by the USB place, by
// its name, or by the name it is listed under when it keeps none; the first
// one plugged in when address is empty. Nothing, with the reason for the
// user in error, when there is none or it cannot be opened.
std::unique_ptr<HeliosDevice> openDevice(HeliosTransport &transport, const QString &address, QString *error);

// The transport of the running program: libusb. Lists nothing where USB
// cannot be read.
std::unique_ptr<HeliosTransport> usbTransport();
// From now on usbTransport() gives what make gives instead: for the
// benchmark, which plays to a stand-in through the window. Call before
// anything asks for the transport.
void replaceUsbTransport(std::function<std::unique_ptr<HeliosTransport>()> make);

} // namespace Helios
