// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacinfo.h"
#include "output/dacpoint.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One connection to one DAC in the protocol the DAC speaks. The engine's
// worker owns it on the streaming thread and keeps what is the same for
// every DAC: the points (sequencing, profile, arming, static beams), the
// frame being scanned and the status. The link owns the rest: its socket or
// device, its protocol state, its timing, and deciding when the DAC is at
// fault.
//
// The worker drives it: open() once, then poll() whenever the link asked to
// be woken, whenever activity() fires, and at other moments of its own (a
// link must accept a poll at any time). A link never blocks except in
// shutdown(), and never waits in a loop.
//
// Safety contract: a link sends only the points the source gives (dark
// unless the user armed), stopNow() ends the light on the wire before it
// returns (a USB link, whose transfers run on a thread of its own, puts the
// stop right behind the transfer under way and lets nothing queued before
// it follow), and a link that faults or ends has already done what it could to
// end the light and has let go of the device.
class DacLink : public QObject
{
    Q_OBJECT

public:
    // Where the link takes its points: the worker's sequenced, profiled
    // stream. Called only from within the link's own calls.
    struct Source
    {
        // Writes up to count next points into out; returns how many, fewer
        // only when the show has ended (0: ended).
        std::function<int(DacPoint *out, int count)> fill;
        // Points left in the scan going out now, 0 only when the show has
        // ended. A DAC that takes whole frames takes this many (or its
        // largest frame, as often as it needs) so that a frame never splits
        // a scan of the show.
        std::function<int()> scanRemaining;
    };

    struct Settings
    {
        quint32 rate = 30000; // points per second, already bounded by the profile and device
        // The user's act of arming: an emergency stop the DAC reports when
        // the link greets it may be cleared. Never set otherwise.
        bool clearEmergencyStop = false;
        // Whether the user armed when the link opens (see setArmed()).
        bool armed = false;
    };

    enum class State {
        Connecting, // nothing of ours plays yet
        Streaming,  // points go out, dark or lit as the source gives them
        Ended,      // the source ended, its last points played and the DAC was stopped
        Faulted,    // fault() says why; the light was ended as far as the DAC still listens
    };

    explicit DacLink(QObject *parent = nullptr) : QObject(parent) { }
    ~DacLink() override = default;

    // Begins connecting (never blocks). Called once, right after construction.
    virtual void open(const DacInfo &device, const Settings &settings, const Source &source, qint64 nowUs) = 0;
    // Does what is due at nowUs: takes what arrived, sends what the DAC can
    // take, notices silence and faults. Returns how long, in microseconds,
    // the link may sleep before its next poll (the worker may poll sooner).
    virtual qint64 poll(qint64 nowUs) = 0;
    // The light ends now: the stop command is on the wire when this returns,
    // or for a USB link next after the transfer under way. Never waits.
    // The link then streams on from the source (dark until armed again).
    virtual void stopNow(qint64 nowUs) = 0;
    // A new scan rate from the next point or frame sent on, without a gap
    // in the stream.
    virtual void setRate(quint32 rate, qint64 nowUs) = 0;
    // Only while Connecting: the user armed, so an emergency stop found on
    // greeting the DAC may be cleared (see Settings).
    virtual void setClearEmergencyStop(bool clear) = 0;
    // The user armed or disarmed. The source already gives dark points while
    // disarmed; a DAC with a shutter of its own also keeps it closed then.
    virtual void setArmed(bool armed) { Q_UNUSED(armed) }
    // Stops the DAC (when anything of ours may play) and lets go of it
    // without waiting; the link may be deleted (later) after this.
    virtual void end() = 0;
    // As end(), but waits (briefly, at most about 100 ms) until the stop has
    // left and the DAC let go: for the program's end, when no event loop
    // will run again.
    virtual void shutdown() = 0;

    virtual State state() const = 0;
    // Why the link is Faulted, translated ("The DAC stopped answering.").
    virtual QString fault() const = 0;
    // The DAC reports its emergency stop: arming clears it by connecting again.
    virtual bool emergencyStopped() const = 0;
    // The rate the DAC plays at now.
    virtual quint32 rate() const = 0;
    // Points sent that the DAC has not scanned yet, as far as the link can
    // tell, and the most it lets wait: the worker derives the frame being
    // scanned and the status bar's buffer fill from them.
    virtual int estimatedFullness(qint64 nowUs) const = 0;
    virtual int bufferCapacity() const = 0;

signals:
    // Something arrived or changed (a reply, the connection, an error):
    // poll now.
    void activity();
};

// The link for device's protocol, or null for a protocol the program does
// not speak.
std::unique_ptr<DacLink> makeDacLink(const DacInfo &device);
