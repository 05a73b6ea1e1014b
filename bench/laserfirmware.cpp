// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The Ether Dream link streaming to a stand-in whose replies are held back
// as the DAC's firmware holds them (Nagle's algorithm on: a reply after an
// unacknowledged one leaves only with the next acknowledgement), with the
// original's buffer of 1,799 points (18 ms at 100,000 points per second),
// while two processes beside it keep the processors busy.
//
// The stand-in stands for a device of its own, which takes what arrives
// whatever it plays: time its thread was not given by the busy machine is
// not played (and is printed), unless STANDIN_STARVES is set.
//
// With RAISED_PRIORITY set, the thread that drives the link runs at a
// real-time priority where the system allows it (as a streaming thread
// should on a busy machine); the busy processes keep the ordinary one.
//
// Usage: quorvane-bench-laserfirmware SECONDS [POINTS_PER_SECOND] [BUSY_PROCESSES]
// Prints the underflows, the points lost (of a numbered stream, every point
// given to the link that never arrived; those doubled or out of order too),
// the points refused for
// want of room (and sent again), and the faults.
#include "output/etherdreamlink.h"
#include "support/etherdreamstandin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points numbered along x and y (x the low 15 bits), lit.
struct NumberedSource
{
    qint64 given = 0;
    qint64 total = 0;
    int operator()(DacPoint *out, int count)
    {
        count = int(std::min<qint64>(count, total - given));
        for (int i = 0; i < count; ++i) {
            const qint64 n = given + i;
            out[i] = DacPoint{qint16(n & 0x7FFF), qint16(n >> 15), 65535, 65535, 65535, 65535};
        }
        given += count;
        return count;
    }
};

// A process doing nothing but use a processor, until killed.
pid_t startBusyProcess()
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", "while :; do :; done", static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: quorvane-bench-laserfirmware SECONDS [POINTS_PER_SECOND] [BUSY_PROCESSES]\n", stderr);
        return 2;
    }
    const int seconds = std::max(1, std::atoi(argv[1]));
    const int rate = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100000) : 100000;
    const int busy = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, 16) : 2;

    EtherDreamStandIn::Options options;
    options.firmwareDelays = true;
    options.pausesWhenStarved = !qEnvironmentVariableIsSet("STANDIN_STARVES");
    EtherDreamStandIn standIn(options);
    DacInfo device = *DacInfo::fromAddress(standIn.url());
    device.bufferCapacity = options.bufferCapacity;
    device.maxRate = options.maxRate;

    std::vector<pid_t> children;
    for (int i = 0; i < busy; ++i)
        children.push_back(startBusyProcess());

    // After the busy processes were started: they do not inherit it.
    bool raised = false;
    if (qEnvironmentVariableIsSet("RAISED_PRIORITY")) {
        sched_param param{};
        param.sched_priority = 10;
        raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    }

    NumberedSource numbered;
    numbered.total = qint64(seconds) * rate;
    QElapsedTimer clock;
    clock.start();
    const auto now = [&clock] { return clock.nsecsElapsed() / 1000; };
    EtherDreamLink link;
    bool activity = false;
    QObject::connect(&link, &DacLink::activity, &link, [&activity] { activity = true; });
    DacLink::Source source;
    source.fill = [&numbered](DacPoint *out, int count) { return numbered(out, count); };
    source.scanRemaining = [] { return 1; };
    DacLink::Settings settings;
    settings.rate = quint32(rate);
    link.open(device, settings, source, now());

    // Polled as the engine polls it: when it asked to be woken, and on activity.
    const qint64 limitUs = qint64(seconds + 10) * 1000000;
    // The stream's own end runs the DAC dry: what counts came before it.
    int underflows = -1;
    while (link.state() == DacLink::State::Connecting || link.state() == DacLink::State::Streaming) {
        if (now() > limitUs)
            break;
        activity = false;
        const qint64 sleepUs = link.poll(now());
        if (underflows < 0 && numbered.given == numbered.total)
            underflows = standIn.underflows();
        if (activity)
            continue;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&link, &DacLink::activity, &loop, &QEventLoop::quit);
        timer.start(int(std::clamp<qint64>(sleepUs / 1000, 0, 50)));
        loop.exec();
    }
    const double wallSeconds = clock.nsecsElapsed() / 1e9;
    for (const pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }

    const std::vector<EtherDreamStandIn::Point> points = standIn.points();
    // Lost: never arrived; doubled: arrived again; out of order: arrived
    // other than right after the one before.
    std::vector<bool> seen(size_t(numbered.total), false);
    qint64 arrivedOnce = 0, doubled = 0, outOfOrder = 0, previous = -1;
    for (const EtherDreamStandIn::Point &p : points) {
        const qint64 n = qint64(quint16(p.x) & 0x7FFF) + (qint64(p.y) << 15);
        if (n != previous + 1)
            ++outOfOrder;
        previous = n;
        if (n < 0 || n >= numbered.total || seen[size_t(n)]) {
            ++doubled;
            continue;
        }
        seen[size_t(n)] = true;
        ++arrivedOnce;
    }
    qint64 refused = 0;
    int refusals = 0;
    for (const EtherDreamStandIn::Command &command : standIn.commands()) {
        if (command.byte == 'd' && command.reply != 'a') {
            refused += command.count;
            ++refusals;
        }
    }
    const bool ended = link.state() == DacLink::State::Ended;
    std::printf("laserfirmware_points_per_second %d\n", rate);
    std::printf("laserfirmware_busy_processes %d\n", busy);
    std::printf("laserfirmware_raised_priority %d\n", raised ? 1 : 0);
    std::printf("laserfirmware_seconds %.1f\n", wallSeconds);
    std::printf("laserfirmware_points_sent %lld\n", numbered.total);
    std::printf("laserfirmware_points_arrived %lld\n", qint64(points.size()));
    std::printf("laserfirmware_underflows %d\n", underflows < 0 ? standIn.underflows() : underflows);
    std::printf("laserfirmware_underflows_with_the_end %d\n", standIn.underflows());
    // Lost: given to the link and never arrived. After a fault the rest of
    // the stream is not sent at all; that is counted apart.
    std::printf("laserfirmware_points_lost %lld\n", numbered.given - arrivedOnce);
    std::printf("laserfirmware_points_not_sent %lld\n", numbered.total - numbered.given);
    std::printf("laserfirmware_points_doubled %lld\n", doubled);
    std::printf("laserfirmware_points_out_of_order %lld\n", outOfOrder);
    std::printf("laserfirmware_refused_commands %d\n", refusals);
    std::printf("laserfirmware_refused_points %lld\n", refused);
    std::printf("laserfirmware_standin_starved_ms %.1f\n", standIn.starvedNs() / 1e6);
    std::printf("laserfirmware_faults %d\n", ended ? 0 : 1);
    if (!ended)
        std::printf("laserfirmware_fault %s\n", qUtf8Printable(link.fault()));
    return ended ? 0 : 1;
}
