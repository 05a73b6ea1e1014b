// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// --dacs and --play: the laser output without a window.
#include "app/commandline.h"

#include "app/commandline_render.h"
#include "export/interruption.h"
#include "model/framedocument.h"
#include "model/inforowsink.h"
#include "output/dacdiscovery.h"
#include "output/heliostransport.h"
#include "output/laseroutput.h"
#include "ui/lasercontroller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QSettings>
#include <QTimer>

namespace CommandLine {

namespace {

// How often a run looks whether SIGINT or SIGTERM came: the light ends
// within this, plus the time the stop takes to the DAC.
constexpr int InterruptPollMs = 5;
// The command line plays as asked, up to the fastest rate it accepts; the
// DAC's own maximum still bounds it.
constexpr int MaxPlayScanRate = 100000;

} // namespace

int listDacs(int waitMs, QIODevice &out, QIODevice &err)
{
    DacDiscovery discovery;
    // IDN units answer a scan; Ether Dreams announce themselves.
    if (!discovery.listen() || !discovery.scanIdn()) {
        err.write(
            escapeText(
                QCoreApplication::translate("CommandLine", "Cannot listen for DACs: %1").arg(discovery.errorString()))
            + '\n');
        return 1;
    }
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // USB DACs are asked after the network's wait: they answer at once, and
    // where there is no USB or no access to it there are simply none.
    QList<DacInfo> devices = discovery.devices();
    devices += Helios::listDevices(*Helios::usbTransport());
    out.write(dacsTable(devices));
    return 0;
}

QByteArray dacsTable(const QList<DacInfo> &devices)
{
    // A rate or a buffer the DAC does not report is an empty field, not 0.
    const auto figure = [](qint64 value) { return value > 0 ? QByteArray::number(value) : QByteArray(); };
    QByteArray text = "protocol\taddress\tname\tmax-rate\tbuffer\tstate\n";
    for (const DacInfo &dac : devices) {
        text += escapeText(dac.protocol) + '\t' + escapeText(dac.host) + '\t' + escapeText(dac.name) + '\t'
            + figure(dac.maxRate) + '\t' + figure(dac.bufferCapacity) + '\t' + escapeText(dac.state) + '\n';
    }
    return text;
}

int playFile(const QString &fileName, const PlayRequest &play, QIODevice &err)
{
    const std::optional<DacInfo> dac = DacInfo::fromAddress(play.dac);
    if (!dac)
        return UsageErrorStatus;
    InfoRowList rows;
    if (!loadQuietly(fileName, rows, err))
        return 1;
    const QList<Frame> frames = FrameDocument::instance().frames();
    const int count = int(frames.size());
    if (count == 0) {
        err.write(escapeText(QCoreApplication::translate("CommandLine", "The file has no frames to play.")) + '\n');
        return 1;
    }
    const int last = play.last > 0 ? play.last : count;
    for (int frame : {play.first, last}) {
        if (frame < 1 || frame > count) {
            err.write(escapeText(QCoreApplication::translate("CommandLine",
                                                             "Frame %1 is out of range: the file has %n frame(s).",
                                                             nullptr, count)
                                     .arg(frame))
                      + '\n');
            return UsageErrorStatus;
        }
    }

    ScanPlan plan;
    plan.timing = play.fps > 0 ? ScanPlan::Timing::FrameRate : ScanPlan::Timing::ScanRate;
    if (play.scanRate > 0)
        plan.scanRate = play.scanRate;
    plan.framesPerSecond = play.fps > 0 ? play.fps : plan.framesPerSecond;
    plan.first = play.first - 1;
    plan.last = last - 1;
    plan.start = plan.first;
    plan.passes = play.passes;
    // The projector's geometry, colours and limits as the user set them in
    // the window; a DAC never set up there plays the file as it is.
    ProjectorProfile profile;
    profile.maxScanRate = MaxPlayScanRate;
    if (const std::optional<ProjectorProfile> saved = LaserController::savedProfile(QSettings(), *dac)) {
        profile = *saved;
        if (play.scanRate > profile.maxScanRate)
            err.write(escapeText(QCoreApplication::translate(
                                     "CommandLine",
                                     "The projector profile of this DAC caps the scan rate at %1 points per second.")
                                     .arg(profile.maxScanRate))
                      + '\n');
    }

    LaserOutput output;
    // The one note the output has that is no fault (unless the logging
    // rules silence its category).
    QObject::connect(&output, &LaserOutput::note, [&err](const QString &text) {
        if (laserOutputLog().isInfoEnabled())
            err.write(escapeText(text) + '\n');
    });
    QEventLoop loop;
    QObject::connect(&output, &LaserOutput::finished, &loop, [&loop] { loop.exit(0); });
    QObject::connect(&output, &LaserOutput::faulted, &loop, [&loop, &err](const QString &why) {
        err.write(escapeText(why) + '\n');
        loop.exit(1);
    });
    const Interruption interruption;
    QTimer interrupts;
    QObject::connect(&interrupts, &QTimer::timeout, &loop, [&] {
        if (!interruption.requested())
            return;
        // The light ends first; leaving the loop then closes the connection.
        output.disarm();
        loop.exit(0);
    });
    interrupts.start(InterruptPollMs);
    output.setProfile(profile);
    output.setFrames(frames);
    output.setPlan(plan);
    // With --arm, lit from the first point on.
    output.connectTo(*dac, play.arm);
    // Then the output's end puts the stop command on the wire.
    return loop.exec();
}

} // namespace CommandLine
