// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// quorvane-bench SUBCOMMAND ...: one measurement per process, printed as
// "name value unit" lines for bench/run.sh to collect.
#include "generators.h"

#include "app/thumbnail.h"
#include "export/animationencoder.h"
#include "export/exporter.h"
#include "model/framedocument.h"
#include "model/framestats.h"
#include "output/heliosprotocol.h"
#include "output/heliostransport.h"
#include "output/laseroutput.h"
#include "support/etherdreamstandin.h"
#include "support/fakehelios.h"
#include "support/idnstandin.h"
#include "ui/analysiswindow.h"
#include "ui/dialogs.h"
#include "ui/infowindow.h"
#include "ui/lasercontroller.h"
#include "ui/laserdevicesdialog.h"
#include "ui/laserprofiledialog.h"
#include "ui/mainwindow.h"
#include "ui/playback.h"
#include "ui/playbackcontroller.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The most resident memory the process has had (VmHWM).
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

int usage()
{
    std::fputs(
        "usage: quorvane-bench generate-ilda OUT MEGABYTES | generate-catalog OUT PICTURES POINTS\n"
        "       | generate-animation FOLDER REFERENCES PICTURES POINTS | generate-frames OUT FRAMES POINTS\n"
        "       | load FILE [shown] | floor FILE POINTS | paint REPEATS | step FILE | open FILE [analysis]\n"
        "       | analyze FILE REPEATS | play FILE FPS SECONDS | play-path FPS SECONDS\n"
        "       | play-scan FILE POINTS_PER_SECOND | thumbnail FILE OUT.png | process RUNS PROGRAM [ARGUMENTS...]\n"
        "       | beam REPEATS | export FILE OUT [WxH [all]] | gif-colour-error OUT.gif PNG_PATTERN\n"
        "       | laser SECONDS [POINTS_PER_SECOND]\n"
        "       | laser-idn SECONDS [POINTS_PER_SECOND]\n"
        "       | laser-flood SECONDS [DACS] [DATAGRAMS_PER_SECOND]\n"
        "       | laser-helios SECONDS [POINTS_PER_SECOND]\n",
        stderr);
    return 2;
}

// Processor time of the calling thread, in milliseconds: on a busy machine
// it shows what the work itself costs.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Processor time of the whole process (every thread), in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Loads a file through the front end, as the program opens it; with
// shownInformation, into an Information window that is open on the screen.
int load(const QString &fileName, bool shownInformation)
{
    InfoWindow infoWindow;
    if (shownInformation) {
        infoWindow.show();
        QCoreApplication::processEvents();
    }
    FrameDocument::setErrorReporter([](QWidget *, const QString &text) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(text));
        std::exit(1);
    });
    FrameDocument &document = FrameDocument::instance();
    const qint64 residentBefore = residentBytes();
    QElapsedTimer timer;
    timer.start();
    document.load(fileName, infoWindow, nullptr);
    const qint64 nanoseconds = timer.nsecsElapsed();
    const qint64 residentAfter = residentBytes();
    const qint64 peak = peakResidentBytes();
    qint64 points = 0;
    for (const Frame &frame : document.frames())
        points += frame.pointCount();
    std::printf("load_seconds %.6f\n", nanoseconds / 1e9);
    std::printf("load_points %lld\n", points);
    std::printf("load_resident_added %lld\n", residentAfter - residentBefore);
    std::printf("load_frames %d\n", document.frameCount());
    std::printf("load_peak_resident_added %lld\n", std::max<qint64>(0, peak - residentBefore));
    std::printf("load_peak_resident %lld\n", peak);
    return 0;
}

// The picture of one view drawn literally: one pen change and one call per
// segment and per dot, each pass from the first point to the last, at the
// view's place on the device and clipped to it.
void paintLiteral(QPainter &painter, const IldaView &view, const QRect &cell, const Frame &frame)
{
    const QSize size = cell.size();
    const int n = frame.pointCount();
    std::vector<QPoint> pos(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        pos[size_t(i)] = ViewGeometry::pixelOf(view.viewKind(), viewState(), frame.point(i), size);
    painter.save();
    painter.translate(cell.topLeft());
    painter.setClipRect(0, 0, size.width(), size.height());
    painter.setFont(view.font());
    painter.fillRect(0, 0, size.width(), size.height(), Qt::black);
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(QPointF(6.0, 15.0), view.viewTitle());
    const FramePoint *p = frame.constData();
    auto colour = [&](int i) { return QColor(p[i].red, p[i].green, p[i].blue); };
    auto dot = [&](QPoint c, const QColor &col) {
        painter.setPen(col);
        const QPoint corners[5] = {{c.x() - 1, c.y() - 1},
                                   {c.x() + 1, c.y() - 1},
                                   {c.x() + 1, c.y() + 1},
                                   {c.x() - 1, c.y() + 1},
                                   {c.x() - 1, c.y() - 1}};
        painter.drawPolyline(corners, 5);
    };
    for (int i = 1; i < n; ++i) {
        if (p[i].blanked) {
            painter.setPen(QColor(48, 48, 48));
            painter.drawLine(pos[size_t(i - 1)], pos[size_t(i)]);
        }
    }
    for (int i = 1; i < n; ++i) {
        if (!p[i].blanked) {
            painter.setPen(colour(i));
            painter.drawLine(pos[size_t(i - 1)], pos[size_t(i)]);
        }
    }
    for (int j = 0; j < n; ++j) {
        if (p[j].blanked && (j == n - 1 || p[j + 1].blanked))
            dot(pos[size_t(j)], QColor(48, 48, 48));
    }
    for (int j = 0; j < n; ++j) {
        if (!p[j].blanked)
            dot(pos[size_t(j)], colour(j));
        else if (j + 1 < n && !p[j + 1].blanked)
            dot(pos[size_t(j)], colour(j + 1));
    }
    painter.setPen(view.viewKind() == viewState().activeView ? QColor(60, 140, 240) : QColor(192, 192, 192));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.drawRect(1, 1, size.width() - 3, size.height() - 3);
    painter.restore();
}

// One repaint of the four views at 1300 x 1300 as the main window lays them
// out, blanked moves and dots on, against the literal drawing of the same
// views; medians of repeats, in milliseconds. Then the same repaint zoomed in
// (all four views, about the centre), where most lines leave the views.
int paint(int repeats)
{
    viewState() = ViewState();
    rebuildRotation();
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(true);
    document.setShowDots(true);

    IldaView *views[4];
    std::unique_ptr<QWidget> grid(createViewGrid(views));
    grid->resize(1300, 1300);
    grid->layout()->activate();
    QImage image(grid->size(), QImage::Format_RGB32);

    const struct
    {
        const char *name;
        Frame frame;
    } cases[2] = {{"path", BenchFiles::pathFrame()}, {"lines", BenchFiles::randomLinesFrame()}};
    for (const auto &c : cases) {
        document.clearFrames();
        document.addFrame(c.frame);
        document.setCurrentIndex(0);
        std::vector<double> drawn;
        std::vector<double> literal;
        for (int r = 0; r < repeats + 1; ++r) {
            QElapsedTimer timer;
            timer.start();
            grid->render(&image);
            const double viewMs = timer.nsecsElapsed() / 1e6;
            timer.start();
            {
                QPainter painter(&image);
                for (IldaView *view : views)
                    paintLiteral(painter, *view, view->geometry(), c.frame);
            }
            const double literalMs = timer.nsecsElapsed() / 1e6;
            if (r > 0) { // the first run warms the caches
                drawn.push_back(viewMs);
                literal.push_back(literalMs);
            }
        }
        std::printf("paint_%s_ms %.3f\n", c.name, median(drawn));
        std::printf("paint_%s_literal_ms %.3f\n", c.name, median(literal));

        for (const int zoom : {3, 30}) {
            viewState().zoom = zoom;
            viewState().perspectiveZoom = zoom;
            std::vector<double> zoomed;
            for (int r = 0; r < repeats + 1; ++r) {
                QElapsedTimer timer;
                timer.start();
                grid->render(&image);
                if (r > 0)
                    zoomed.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::printf("paint_%s_zoom%d_ms %.3f\n", c.name, zoom, median(zoomed));
        }
        viewState().zoom = 1;
        viewState().perspectiveZoom = 1;
    }
    return 0;
}

// One repaint of the four views at 1300 x 1300 with the beam look, of the
// 32768-point laser path (blanked moves and dots on), as the window paints
// them while playing: the median of repeats, in milliseconds.
int paintBeam(int repeats)
{
    viewState() = ViewState();
    rebuildRotation();
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(true);
    document.setShowDots(true);
    document.clearFrames();
    document.addFrame(BenchFiles::pathFrame());
    document.setCurrentIndex(0);

    std::unique_ptr<QWidget> grid(createViewGrid());
    grid->resize(1300, 1300);
    grid->layout()->activate();
    for (IldaView *view : grid->findChildren<IldaView *>())
        view->setBeamLook({true});
    QImage image(grid->size(), QImage::Format_RGB32);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int r = 0; r < repeats + 1; ++r) {
        const double cpuBefore = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        grid->render(&image);
        if (r > 0) {
            times.push_back(timer.nsecsElapsed() / 1e6);
            cpuTimes.push_back(threadCpuMs() - cpuBefore);
        }
    }
    std::printf("paint_beam_ms %.3f\n", median(times));
    std::printf("paint_beam_cpu_ms %.3f\n", median(cpuTimes));
    return 0;
}

// Exports every frame of a file as --render does (front view, or the grid),
// timing drawing, encoding and writing together.
int exportFrames(const QString &fileName, const QString &output, QSize size, bool grid)
{
    InfoWindow infoWindow;
    Dialogs::setCriticalHandler([](QWidget *, const QString &, const QString &text) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(text));
        std::exit(1);
    });
    FrameDocument &document = FrameDocument::instance();
    document.load(fileName, infoWindow, nullptr);
    document.setShowBlankedLines(false);
    document.setShowDots(true);
    viewState() = ViewState();
    rebuildRotation();
    Export::Job job;
    job.fileName = output;
    job.first = 0;
    job.last = document.frameCount() - 1;
    job.view.layout = grid ? ViewRenderer::Layout::All : ViewRenderer::Layout::Front;
    job.view.size = size;
    job.view.options.showDots = true;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const Export::Result result = Export::writeFrames(job);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    if (result.outcome != Export::Outcome::Written) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(result.message));
        return 1;
    }
    std::printf("export_frames %d\n", result.imagesWritten);
    std::printf("export_seconds %.6f\n", seconds);
    std::printf("export_frames_per_second %.1f\n", result.imagesWritten / seconds);
    std::printf("export_cpu_seconds %.6f\n", cpuSeconds);
    return 0;
}

// Steps through every frame of a file in the real main window, repainting
// after each step.
int step(const QString &fileName)
{
    MainWindow::setExitHandler([](int) {});
    MainWindow window(fileName);
    QCoreApplication::processEvents();
    window.repaint();
    const int frames = FrameDocument::instance().frameCount();
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i < frames; ++i) {
        QMetaObject::invokeMethod(&window, "frameNext", Qt::DirectConnection);
        window.repaint();
    }
    const qint64 nanoseconds = timer.nsecsElapsed();
    std::printf("step_frames %d\n", frames);
    std::printf("step_index %d\n", FrameDocument::instance().currentIndex());
    std::printf("steps_per_second %.1f\n", (frames - 1) / (nanoseconds / 1e9));
    return 0;
}

// Follows playback in a main window: for each frame shown, when its
// deadline was and when the last of the views finished painting it, on the
// playback's own clock.
class PlayRecorder : public QObject
{
public:
    explicit PlayRecorder(MainWindow &window) : m_playback(window.playback())
    {
        for (IldaView *view : window.centralWidget()->findChildren<IldaView *>())
            view->installEventFilter(this);
        if (auto *view = qobject_cast<IldaView *>(window.centralWidget()))
            view->installEventFilter(this);
    }

    // Frames shown, by the number playback gave them: deadline and the end
    // of their last paint.
    struct Shown
    {
        qint64 deadline = 0;
        qint64 painted = 0;
        qint64 paintCost = 0;
        qint64 started = 0;
    };
    const std::map<int, Shown> &shown() const { return m_shown; }

    std::vector<qint64> errors() const
    {
        std::vector<qint64> values;
        for (const auto &entry : m_shown)
            values.push_back(entry.second.painted - entry.second.deadline);
        return values;
    }
    // When painting began, minus the deadline: the wake-up's lateness and
    // the update of the other displays.
    std::vector<qint64> startDelays() const
    {
        std::vector<qint64> values;
        for (const auto &entry : m_shown)
            values.push_back(entry.second.started - entry.second.deadline);
        return values;
    }
    std::vector<qint64> paintCosts() const
    {
        std::vector<qint64> values;
        for (const auto &entry : m_shown)
            values.push_back(entry.second.paintCost);
        return values;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !m_playback.isPlaying())
            return false;
        const qint64 start = m_playback.clock().now();
        watched->event(event);
        const qint64 end = m_playback.clock().now();
        Shown &frame = m_shown[m_playback.shownFrames()];
        if (frame.paintCost == 0)
            frame.started = start;
        frame.deadline = m_playback.positionDeadline();
        frame.painted = end;
        frame.paintCost += end - start;
        return true;
    }

private:
    Playback &m_playback;
    std::map<int, Shown> m_shown;
};

double percentile(std::vector<qint64> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size() - 1) + 0.5));
    return double(values[at]);
}

void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Plays for seconds at fps in the window as it stands, then prints the
// frames shown whose deadline fell within those seconds, those skipped, and
// the pacing error (painted minus due).
int playFor(MainWindow &window, int fps, int seconds)
{
    Playback &playback = window.playback();
    playback.setTiming(Playback::Timing::FrameRate);
    playback.setFrameRate(fps);
    playback.setEndMode(Playback::EndMode::Loop);
    QCoreApplication::processEvents();
    window.repaint();
    PlayRecorder recorder(window);
    window.playbackController().playPause();
    const qint64 start = playback.positionDeadline();
    runEventLoopFor(seconds * 1000 + 200);
    const qint64 end = start + qint64(seconds) * 1'000'000'000;
    int shown = 0;
    for (const auto &entry : recorder.shown())
        shown += entry.second.deadline < end;
    const int due = int((qint64(seconds) * fps));
    window.playbackController().playPause();
    std::printf("play_fps %d\n", fps);
    std::printf("play_shown %d\n", shown);
    std::printf("play_due %d\n", due);
    // Counted by playback (until it stopped, a little after the time), and
    // those due in the time that were not shown.
    std::printf("play_skipped %d\n", playback.skippedFrames());
    std::printf("play_skipped_in_time %d\n", due - shown);
    std::printf("play_passed_over %d\n", playback.passedOverFrames());
    std::printf("play_pacing_median_ms %.3f\n", percentile(recorder.errors(), 50) / 1e6);
    std::printf("play_pacing_p99_ms %.3f\n", percentile(recorder.errors(), 99) / 1e6);
    std::printf("play_pacing_max_ms %.3f\n", percentile(recorder.errors(), 100) / 1e6);
    std::printf("play_paint_start_median_ms %.3f\n", percentile(recorder.startDelays(), 50) / 1e6);
    std::printf("play_paint_start_p99_ms %.3f\n", percentile(recorder.startDelays(), 99) / 1e6);
    std::printf("play_paint_median_ms %.3f\n", percentile(recorder.paintCosts(), 50) / 1e6);
    std::printf("play_paint_p99_ms %.3f\n", percentile(recorder.paintCosts(), 99) / 1e6);
    return 0;
}

// Playback alone, without a window: how late its wake-ups come (the timer
// and the system's scheduling, nothing painted).
int playClock(int fps, int seconds)
{
    Playback playback;
    playback.setFrames([]() { return 1000; }, [](int) { return 1000; });
    playback.setFrameRate(fps);
    std::vector<qint64> late;
    QObject::connect(&playback, &Playback::frameDue,
                     [&](int) { late.push_back(playback.clock().now() - playback.positionDeadline()); });
    playback.play(0);
    runEventLoopFor(seconds * 1000);
    std::printf("wake_frames %zu\n", late.size());
    std::printf("wake_late_median_ms %.3f\n", percentile(late, 50) / 1e6);
    std::printf("wake_late_p99_ms %.3f\n", percentile(late, 99) / 1e6);
    std::printf("wake_skipped %d\n", playback.skippedFrames());
    return 0;
}

int play(const QString &fileName, int fps, int seconds)
{
    MainWindow::setExitHandler([](int) {});
    MainWindow window(fileName);
    if (FrameDocument::instance().frameCount() < 2)
        return 1;
    return playFor(window, fps, seconds);
}

// Laser-path frames of 32768 points in the four-view grid at 1300 x 1300.
int playPath(int fps, int seconds)
{
    MainWindow::setExitHandler([](int) {});
    MainWindow window{QString()};
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(true);
    document.setShowDots(true);
    for (quint32 seed = 0; seed < 30; ++seed)
        document.addFrame(BenchFiles::pathFrame(100 + seed));
    QMetaObject::invokeMethod(&window, "frameFirst", Qt::DirectConnection);
    window.resize(1300, 1300);
    QCoreApplication::processEvents();
    const QSize extra = QSize(1300, 1300) - window.centralWidget()->size();
    window.resize(window.size() + extra);
    QCoreApplication::processEvents();
    const QSize grid = window.centralWidget()->size();
    std::printf("play_grid %dx%d\n", grid.width(), grid.height());
    return playFor(window, fps, seconds);
}

// Processor time of this process's thread of that name, in nanoseconds; -1
// when there is none. A thread's processor clock is reachable through its
// id (the kernel's encoding of a per-thread scheduler clock).
qint64 threadCpuNs(const QByteArray &name)
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        const clockid_t clock = clockid_t((~unsigned(task.toInt()) << 3) | 6);
        timespec time = {};
        if (clock_gettime(clock, &time) != 0)
            return -1;
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    }
    return -1;
}

// The laser output at pointsPerSecond to a DAC stand-in, driven by the
// window's own Laser menu side while the window plays the 32768-point laser
// path at 60 fps in the beam look at 1300 x 1300. With the Ether Dream
// stand-in (the original's buffer of 1,799 points: 18 ms at 100,000 points
// per second) the stop is its stop command, and the underflows count; with
// the IDN stand-in the stop is the message closing the channel, and the
// frames lost (begun and never finished, or a gap in the sequence numbers)
// count.
//
// For the first half the output stays armed, and every few milliseconds the
// frame the views show is set against the frame the Ether Dream stand-in
// scans (each frame's blue channel names it). For the second half it is
// armed and stopped by Esc twice a second: the time from the key to the
// stop's arrival. Prints those, and the engine thread's processor time per
// 10,000 points per second.
int laser(int seconds, int pointsPerSecond, bool idn)
{
    // The window keeps the device and its profile in the settings: a folder
    // of this run's own, never the user's.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());

    constexpr int FrameCount = 30;
    auto blueOf = [](int frame) { return 100 + 5 * frame; };
    MainWindow::setExitHandler([](int) {});
    MainWindow window{QString()};
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(true);
    document.setShowDots(true);
    for (int frame = 0; frame < FrameCount; ++frame) {
        const Frame path = BenchFiles::pathFrame(quint32(100 + frame));
        Frame named(path.name(), path.company(), frame, FrameCount);
        FramePoint *points = named.allocatePoints(path.pointCount());
        std::copy_n(path.constData(), path.pointCount(), points);
        for (int i = 0; i < path.pointCount(); ++i)
            points[i].blue = quint8(blueOf(frame));
        document.addFrame(named);
    }
    QMetaObject::invokeMethod(&window, "frameFirst", Qt::DirectConnection);
    window.resize(1300, 1300);
    // The window's own beam look, as the user turns it on.
    if (auto *beamLook = window.findChild<QAction *>(QStringLiteral("viewBeamLookAction")); !beamLook->isChecked())
        beamLook->trigger();
    window.playback().setScanRate(pointsPerSecond);
    QCoreApplication::processEvents();

    std::unique_ptr<EtherDreamStandIn> etherDream;
    std::unique_ptr<IdnStandIn> idnUnit;
    if (idn)
        idnUnit = std::make_unique<IdnStandIn>();
    else
        etherDream = std::make_unique<EtherDreamStandIn>();
    DacInfo dac = *DacInfo::fromAddress(idn ? idnUnit->url() : etherDream->url());
    dac.maxRate = quint32(pointsPerSecond);
    {
        ProjectorProfile profile;
        profile.maxScanRate = pointsPerSecond;
        QSettings settings;
        LaserProfiles::write(settings, dac.id(), profile);
    }
    LaserController &laser = window.laser();
    // As a loaded file's frames would.
    laser.setFrames(document.frames());
    laser.useDevice(dac);
    runEventLoopFor(300);
    laser.arm();
    LaserOutput *output = laser.output();
    int faults = 0;
    QElapsedTimer sinceArmed;
    sinceArmed.start();
    QObject::connect(output, &LaserOutput::faulted, [&faults, &sinceArmed](const QString &why) {
        ++faults;
        // When, to tell the steady half from the stops and arms of the second.
        std::printf("laser_fault %.3f s %s\n", sinceArmed.nsecsElapsed() / 1e9, qUtf8Printable(why));
    });
    runEventLoopFor(500);

    // Frames apart, both ways round the loop.
    std::vector<qint64> apart;
    QTimer sample;
    sample.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        // Back at most a frame and the dark move to it: the scan now.
        const std::optional<EtherDreamStandIn::Point> point = etherDream->lastLitPlayed(Frame::MaxPoints + 100);
        if (!point || !output->isArmed())
            return;
        const int scanned = (point->blue / 257 - blueOf(0)) / 5;
        const int shown = document.currentIndex();
        const int ahead = ((shown - scanned) % FrameCount + FrameCount) % FrameCount;
        apart.push_back(std::min(ahead, FrameCount - ahead));
    });
    if (etherDream) {
        sample.start(10);
        QTimer::singleShot(seconds * 500, [&] { sample.stop(); });
    }

    std::vector<qint64> disarmedAt;
    QTimer toggle;
    QObject::connect(&toggle, &QTimer::timeout, [&] {
        if (laser.isArmed()) {
            // The user's Esc, as the window gets it from the system.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            disarmedAt.push_back(EtherDreamStandIn::nowNs());
            QCoreApplication::sendEvent(&window, &escape);
        } else {
            laser.arm();
        }
    });
    QTimer::singleShot(seconds * 500, [&] { toggle.start(500); });
    const auto pointsPlayed = [&] {
        if (!idn)
            return etherDream->pointsPlayed();
        qint64 samples = 0;
        for (const IdnStandIn::Frame &frame : idnUnit->frames())
            samples += qint64(frame.samples.size());
        return samples;
    };
    const qint64 playedBefore = pointsPlayed();
    const qint64 cpuBefore = threadCpuNs("Laser output");
    QElapsedTimer wall;
    wall.start();
    playFor(window, 60, seconds);
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const qint64 cpu = threadCpuNs("Laser output") - cpuBefore;
    toggle.stop();
    const qint64 played = pointsPlayed() - playedBefore;
    laser.shutdown();

    // When each stop arrived: the stop command, or the channel's close.
    std::vector<qint64> stopsAt;
    if (idn) {
        for (const IdnStandIn::Datagram &datagram : idnUnit->datagrams()) {
            const QByteArray &b = datagram.bytes;
            if (b.size() >= 16 && quint8(b.at(0)) == 0x40 && (quint8(b.at(6)) & 0x40) && (quint8(b.at(13)) & 0x02))
                stopsAt.push_back(datagram.atNs);
        }
    } else {
        for (const EtherDreamStandIn::Command &command : etherDream->commands()) {
            if (command.byte == 's')
                stopsAt.push_back(command.atNs);
        }
    }
    std::vector<qint64> latencies;
    for (const qint64 at : disarmedAt) {
        const auto stop = std::lower_bound(stopsAt.begin(), stopsAt.end(), at);
        if (stop != stopsAt.end())
            latencies.push_back(*stop - at);
    }
    const double loadPer10k = double(cpu) / 1e9 / wallSeconds / (pointsPerSecond / 10000.0);
    const auto within = std::count_if(apart.begin(), apart.end(), [](qint64 frames) { return frames <= 1; });
    std::printf("laser_protocol %s\n", idn ? "idn" : "etherdream");
    std::printf("laser_points_per_second %d\n", pointsPerSecond);
    std::printf("laser_seconds %.1f\n", wallSeconds);
    std::printf("laser_points_played %lld\n", played);
    if (idn) {
        std::printf("laser_frames %lld\n", qint64(idnUnit->frames().size()));
        std::printf("laser_lost_frames %d\n", idnUnit->lostFrames() + idnUnit->sequenceGaps());
    } else {
        std::printf("laser_underflows %d\n", etherDream->underflows());
        std::printf("laser_follow_samples %zu\n", apart.size());
        std::printf("laser_follow_within_one_frame_percent %.2f\n",
                    apart.empty() ? 0.0 : 100.0 * within / apart.size());
        std::printf("laser_follow_max_frames %.0f\n", percentile(apart, 100));
    }
    std::printf("laser_faults %d\n", faults);
    std::printf("laser_engine_cpu_percent_per_10k_pps %.3f\n", loadPer10k * 100);
    std::printf("laser_stops %zu of %zu\n", latencies.size(), disarmedAt.size());
    std::printf("laser_stop_median_ms %.3f\n", percentile(latencies, 50) / 1e6);
    std::printf("laser_stop_max_ms %.3f\n", percentile(latencies, 100) / 1e6);
    return 0;
}

// Esc to the stop on the wire with the Devices dialog open while made-up
// Ether Dreams flood the discovery port: dacs of them announcing at
// datagramsPerSecond in all, from loopback addresses to 127.0.0.1 only (the
// dialog listens there on a port of its own, not on the broadcast port).
// Armed at the window's scan rate to the Ether Dream stand-in and stopped by
// an Esc posted to the window twice a second, as the system delivers a key:
// it waits its turn in the event loop behind the datagrams. Prints the time
// from the key to the stop's arrival, and the devices the dialog lists.
int laserFlood(int seconds, int dacs, int datagramsPerSecond)
{
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    MainWindow::setExitHandler([](int) {});
    MainWindow window{QString()};
    FrameDocument &document = FrameDocument::instance();
    for (int frame = 0; frame < 10; ++frame)
        document.addFrame(BenchFiles::pathFrame(quint32(100 + frame)));
    QMetaObject::invokeMethod(&window, "frameFirst", Qt::DirectConnection);
    window.show();
    QCoreApplication::processEvents();

    EtherDreamStandIn etherDream;
    const DacInfo dac = *DacInfo::fromAddress(etherDream.url());
    LaserController &laser = window.laser();
    laser.setFrames(document.frames());
    quint16 floodPort = 0;
    quint16 idnPort = 0;
    {
        // Free ports on 127.0.0.1, read back from the system.
        QUdpSocket a;
        QUdpSocket b;
        a.bind(QHostAddress::LocalHost, 0);
        b.bind(QHostAddress::LocalHost, 0);
        floodPort = a.localPort();
        idnPort = b.localPort();
    }
    laser.setDiscoveryAddress(QHostAddress::LocalHost, floodPort, idnPort);
    laser.showDevicesDialog();
    laser.useDevice(dac);
    runEventLoopFor(300);

    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    const QByteArray real = etherDream.broadcastPacket();
    std::thread flood([&] {
        // From many loopback addresses (127.1.x.y), so that the made-up
        // DACs are told apart by address too, as they would be on a network.
        std::vector<int> sockets;
        for (int i = 0; i < std::min(dacs, 500); ++i) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in from = {};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | (quint32(i / 250) << 8) | quint32(i % 250 + 1));
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0) {
                if (fd >= 0)
                    ::close(fd);
                break;
            }
            sockets.push_back(fd);
        }
        if (sockets.empty())
            sockets.push_back(::socket(AF_INET, SOCK_DGRAM, 0));
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(floodPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QElapsedTimer clock;
        clock.start();
        quint32 n = 0;
        while (!stop.load()) {
            // Paced by the millisecond: as many as are due by now.
            const qint64 due = clock.nsecsElapsed() * datagramsPerSecond / 1000000000;
            for (; n < due; ++n) {
                QByteArray packet = real;
                const quint32 id = n % quint32(dacs);
                packet[3] = char(id >> 16);
                packet[4] = char(id >> 8);
                packet[5] = char(id);
                ::sendto(sockets[id % sockets.size()], packet.constData(), size_t(packet.size()), 0,
                         reinterpret_cast<const sockaddr *>(&to), sizeof to);
            }
            sent.store(n);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (const int fd : sockets)
            ::close(fd);
    });

    laser.arm();
    std::vector<qint64> keyAt;
    QTimer toggle;
    QObject::connect(&toggle, &QTimer::timeout, [&] {
        if (laser.isArmed()) {
            keyAt.push_back(EtherDreamStandIn::nowNs());
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        } else {
            laser.arm();
        }
    });
    toggle.start(250);
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(seconds * 1000);
    toggle.stop();
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    stop.store(true);
    flood.join();
    const int listed = laser.devicesDialog() ? laser.devicesDialog()->table()->rowCount() : -1;
    laser.shutdown();

    std::vector<qint64> stopsAt;
    for (const EtherDreamStandIn::Command &command : etherDream.commands()) {
        if (command.byte == 's')
            stopsAt.push_back(command.atNs);
    }
    std::vector<qint64> latencies;
    for (const qint64 at : keyAt) {
        const auto stopped = std::lower_bound(stopsAt.begin(), stopsAt.end(), at);
        if (stopped != stopsAt.end())
            latencies.push_back(*stopped - at);
    }
    std::printf("flood_dacs %d\n", dacs);
    std::printf("flood_datagrams_per_second %.0f\n", sent.load() / wallSeconds);
    std::printf("flood_seconds %.1f\n", wallSeconds);
    std::printf("flood_devices_listed %d\n", listed);
    std::printf("flood_stops %zu of %zu\n", latencies.size(), keyAt.size());
    std::printf("flood_stop_median_ms %.3f\n", percentile(latencies, 50) / 1e6);
    std::printf("flood_stop_max_ms %.3f\n", percentile(latencies, 100) / 1e6);
    return 0;
}

// The laser output at pointsPerSecond to a Helios DAC stand-in through its
// USB transport's timing, from the window's own Laser side while the window
// plays the 32768-point laser path at 60 fps in the beam look. The stand-in
// takes the time a full-speed USB bus does: a frame's bytes at 1,200 bytes a
// millisecond (under 4 ms for the largest frame the link sends, 655 points
// at 65,535 points per second) and a millisecond for each control message (an
// interrupt endpoint is served once per USB frame). Armed, then stopped by
// Esc twice a second: the time from the key to the stop's arrival (the end
// of its transfer), and the lit points that arrived after a stop before the
// next arming (goal 0).
int laserHelios(int seconds, int pointsPerSecond)
{
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());

    FakeHelios helios;
    helios.frameBytesPerMs = 1200;
    helios.controlWriteUs = 1000;
    Helios::replaceUsbTransport([&helios] {
        auto transport = std::make_unique<FakeHeliosTransport>();
        transport->plugged = {{QStringLiteral("1-1"), &helios}};
        return transport;
    });

    constexpr int FrameCount = 30;
    MainWindow::setExitHandler([](int) {});
    MainWindow window{QString()};
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(true);
    document.setShowDots(true);
    for (int frame = 0; frame < FrameCount; ++frame)
        document.addFrame(BenchFiles::pathFrame(quint32(100 + frame)));
    QMetaObject::invokeMethod(&window, "frameFirst", Qt::DirectConnection);
    window.resize(1300, 1300);
    if (auto *beamLook = window.findChild<QAction *>(QStringLiteral("viewBeamLookAction")); !beamLook->isChecked())
        beamLook->trigger();
    window.playback().setScanRate(pointsPerSecond);
    QCoreApplication::processEvents();

    DacInfo dac = *DacInfo::fromAddress(QStringLiteral("helios://"));
    dac.maxRate = quint32(pointsPerSecond);
    {
        ProjectorProfile profile;
        profile.maxScanRate = pointsPerSecond;
        QSettings settings;
        LaserProfiles::write(settings, dac.id(), profile);
    }
    LaserController &laser = window.laser();
    laser.setFrames(document.frames());
    laser.useDevice(dac);
    runEventLoopFor(300);
    std::vector<qint64> armedAt{EtherDreamStandIn::nowNs()};
    laser.arm();
    int faults = 0;
    QObject::connect(laser.output(), &LaserOutput::faulted, [&faults](const QString &why) {
        ++faults;
        std::printf("laser_fault %s\n", qUtf8Printable(why));
    });
    runEventLoopFor(500);

    std::vector<qint64> disarmedAt;
    QTimer toggle;
    QObject::connect(&toggle, &QTimer::timeout, [&] {
        if (laser.isArmed()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            disarmedAt.push_back(EtherDreamStandIn::nowNs());
            QCoreApplication::sendEvent(&window, &escape);
        } else {
            armedAt.push_back(EtherDreamStandIn::nowNs());
            laser.arm();
        }
    });
    toggle.start(500);
    QElapsedTimer wall;
    wall.start();
    playFor(window, 60, seconds);
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    toggle.stop();
    laser.shutdown();

    const QStringList log = helios.logged();
    const QList<qint64> times = helios.loggedTimes();
    const QList<QByteArray> frames = helios.framesTaken();
    std::vector<qint64> stopsAt;
    std::vector<qint64> framesAt;
    qint64 played = 0;
    qint64 litAfterStop = 0;
    qsizetype frame = 0;
    for (qsizetype i = 0; i < log.size() && i < times.size(); ++i) {
        if (log[i] == QLatin1String("stop"))
            stopsAt.push_back(times[i]);
        if (!log[i].startsWith(QLatin1String("frame")) || frame >= frames.size())
            continue;
        framesAt.push_back(times[i]);
        const QByteArray &bytes = frames[frame++];
        const qsizetype count = (bytes.size() - Helios::FrameTrailerSize) / Helios::PointSize;
        played += count;
        // After a stop that followed an Esc, before the next arming: dark.
        const auto key = std::upper_bound(disarmedAt.begin(), disarmedAt.end(), times[i]);
        if (key == disarmedAt.begin() || stopsAt.empty() || stopsAt.back() < *(key - 1))
            continue;
        const auto arm = std::upper_bound(armedAt.begin(), armedAt.end(), *(key - 1));
        if (arm != armedAt.end() && times[i] >= *arm)
            continue;
        for (qsizetype p = 0; p < count; ++p) {
            if (bytes.mid(p * Helios::PointSize + 3, 4) != QByteArray(4, '\0'))
                ++litAfterStop;
        }
    }
    std::vector<qint64> latencies;
    // The stops that waited for a frame's transfer (a frame arrived between
    // the key and the stop), and the others.
    std::vector<qint64> behindFrame;
    std::vector<qint64> notBehindFrame;
    for (const qint64 at : disarmedAt) {
        const auto stop = std::lower_bound(stopsAt.begin(), stopsAt.end(), at);
        if (stop == stopsAt.end())
            continue;
        latencies.push_back(*stop - at);
        const auto frameAfterKey = std::lower_bound(framesAt.begin(), framesAt.end(), at);
        (frameAfterKey != framesAt.end() && *frameAfterKey <= *stop ? behindFrame : notBehindFrame)
            .push_back(*stop - at);
    }
    std::printf("laser_protocol helios\n");
    std::printf("laser_points_per_second %d\n", pointsPerSecond);
    std::printf("laser_seconds %.1f\n", wallSeconds);
    std::printf("laser_points_played %lld\n", played);
    std::printf("laser_faults %d\n", faults);
    std::printf("laser_lit_after_stop %lld\n", litAfterStop);
    std::printf("laser_stops %zu of %zu\n", latencies.size(), disarmedAt.size());
    std::printf("laser_stop_median_ms %.3f\n", percentile(latencies, 50) / 1e6);
    std::printf("laser_stop_max_ms %.3f\n", percentile(latencies, 100) / 1e6);
    std::printf("laser_stops_behind_a_frame %zu\n", behindFrame.size());
    std::printf("laser_stop_behind_a_frame_max_ms %.3f\n", percentile(behindFrame, 100) / 1e6);
    std::printf("laser_stop_other_max_ms %.3f\n", percentile(notBehindFrame, 100) / 1e6);
    return 0;
}

// Plays the whole file once by scan rate and compares the time it took with
// the sum of the frame durations.
int playScan(const QString &fileName, int pointsPerSecond)
{
    MainWindow::setExitHandler([](int) {});
    MainWindow window(fileName);
    Playback &playback = window.playback();
    playback.setTiming(Playback::Timing::ScanRate);
    playback.setScanRate(pointsPerSecond);
    playback.setEndMode(Playback::EndMode::Once);
    QMetaObject::invokeMethod(&window, "frameFirst", Qt::DirectConnection);
    QCoreApplication::processEvents();
    qint64 points = 0;
    for (const Frame &frame : FrameDocument::instance().frames())
        points += std::max(1, frame.pointCount());
    const double expected = double(points) / pointsPerSecond;
    QEventLoop loop;
    qint64 stopped = 0;
    QObject::connect(&playback, &Playback::playingChanged, &loop, [&](bool playing) {
        if (!playing) {
            stopped = playback.clock().now();
            loop.quit();
        }
    });
    window.playbackController().playPause();
    const qint64 start = playback.positionDeadline(); // when the first frame began
    loop.exec();
    const double elapsed = (stopped - start) / 1e9;
    std::printf("scan_frames %d\n", FrameDocument::instance().frameCount());
    std::printf("scan_expected_seconds %.6f\n", expected);
    std::printf("scan_elapsed_seconds %.6f\n", elapsed);
    std::printf("scan_error_percent %.4f\n", (elapsed - expected) / expected * 100);
    std::printf("scan_shown %d\n", playback.shownFrames());
    std::printf("scan_skipped %d\n", playback.skippedFrames());
    return 0;
}

// The analysis of every frame of a loaded file, on its own: medians of
// repeats, in seconds and nanoseconds per point.
int analyze(const QString &fileName, int repeats)
{
    InfoWindow infoWindow;
    FrameDocument &document = FrameDocument::instance();
    document.load(fileName, infoWindow, nullptr);
    qint64 points = 0;
    for (const Frame &frame : document.frames())
        points += frame.pointCount();
    std::vector<double> seconds;
    std::vector<double> cpuSeconds; // of this thread alone: what a busy machine does not inflate
    qint64 check = 0;
    for (int r = 0; r < repeats; ++r) {
        timespec cpuStart;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
        QElapsedTimer timer;
        timer.start();
        const std::vector<FrameStats::Figures> figures = FrameStats::analyzeAll(document.frames());
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        timespec cpuEnd;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
        cpuSeconds.push_back(double(cpuEnd.tv_sec - cpuStart.tv_sec) + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9);
        check += figures.empty() ? 0 : figures.back().litPath;
    }
    const double s = median(seconds);
    std::printf("analyze_points %lld\n", points);
    std::printf("analyze_seconds %.6f\n", s);
    std::printf("analyze_cpu_seconds %.6f\n", median(cpuSeconds));
    std::printf("analyze_ns_per_point %.3f\n", median(cpuSeconds) * 1e9 / double(std::max<qint64>(points, 1)));
    std::printf("analyze_check %lld\n", check);
    return 0;
}

// Notes when any view of the window receives a paint event.
class PaintWatcher : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<IldaView *>(watched))
            painted = true;
        return false;
    }
};

// Opens a file in the real main window, with the Analysis window shown or
// not, and times it until the first frame is on the screen (its paint done)
// and until the Analysis window's table is filled.
int open(const QString &fileName, bool analysisShown)
{
    MainWindow::setExitHandler([](int) {});
    Dialogs::setCriticalHandler([](QWidget *, const QString &, const QString &text) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(text));
        std::exit(1);
    });
    MainWindow window{QString()};
    if (analysisShown)
        window.findChild<QAction *>(QStringLiteral("optionsShowAnalysisAction"))->trigger();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents();
    PaintWatcher watcher;
    for (IldaView *view : window.findChildren<IldaView *>())
        view->installEventFilter(&watcher);

    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(&window, "openFile", Qt::DirectConnection, Q_ARG(QString, fileName));
    while (!watcher.painted)
        QCoreApplication::processEvents();
    const qint64 firstFrame = timer.nsecsElapsed();
    while (!window.analysis().hasFigures())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 figures = timer.nsecsElapsed();
    std::printf("open_frames %d\n", FrameDocument::instance().frameCount());
    std::printf("open_first_frame_seconds %.6f\n", firstFrame / 1e9);
    std::printf("open_analysis_seconds %.6f\n", figures / 1e9);
    return 0;
}

// The work of one thumbnail inside the process: loading as far as the first
// lit frame, drawing it at 256 x 256 and writing the PNG.
// Hue in degrees (0 to 360) and spread (largest minus smallest channel) of
// a colour.
struct Hue
{
    double degrees = 0;
    int spread = 0;
};

Hue hueOf(QRgb colour)
{
    const int r = qRed(colour);
    const int g = qGreen(colour);
    const int b = qBlue(colour);
    const int high = std::max({r, g, b});
    Hue hue;
    hue.spread = high - std::min({r, g, b});
    if (hue.spread == 0)
        return hue;
    double sector;
    if (high == r)
        sector = double(g - b) / hue.spread;
    else if (high == g)
        sector = 2.0 + double(b - r) / hue.spread;
    else
        sector = 4.0 + double(r - g) / hue.spread;
    hue.degrees = std::fmod(sector * 60.0 + 360.0, 360.0);
    return hue;
}

// How far a GIF's colours are from the images it was made from: every image
// of the GIF against the image of the PNG series (a number pattern) of the
// same place, as the Euclidean distance of the red, green and blue values
// (0 to 441), averaged over all pixels and over the pixels that are not
// black in the PNG; and the share of the coloured pixels (their channels at
// least 8 apart, dim glow included) that lose their hue in the GIF: less
// than half of that spread, or a hue more than 30 degrees away.
int gifColourError(const QString &gifName, const QString &pngPattern)
{
    QImageReader gif(gifName);
    double allSum = 0;
    double litSum = 0;
    qint64 pixels = 0;
    qint64 lit = 0;
    qint64 coloured = 0;
    qint64 hueLost = 0;
    int images = 0;
    while (gif.canRead()) {
        const QImage shown = gif.read().convertToFormat(QImage::Format_RGB32);
        const QImage source
            = QImage(AnimationEncoders::numberedName(pngPattern, images + 1)).convertToFormat(QImage::Format_RGB32);
        if (shown.isNull() || source.size() != shown.size()) {
            std::fprintf(stderr, "image %d: no PNG of its size\n", images + 1);
            return 1;
        }
        ++images;
        for (int y = 0; y < shown.height(); ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                const int dr = qRed(a[x]) - qRed(b[x]);
                const int dg = qGreen(a[x]) - qGreen(b[x]);
                const int db = qBlue(a[x]) - qBlue(b[x]);
                const double distance = std::sqrt(double(dr * dr + dg * dg + db * db));
                allSum += distance;
                ++pixels;
                if ((a[x] & 0xffffffu) == 0)
                    continue;
                litSum += distance;
                ++lit;
                const Hue wanted = hueOf(a[x]);
                if (wanted.spread < 8)
                    continue;
                ++coloured;
                const Hue got = hueOf(b[x]);
                const double apart = std::abs(got.degrees - wanted.degrees);
                if (2 * got.spread < wanted.spread || std::min(apart, 360.0 - apart) > 30.0)
                    ++hueLost;
            }
        }
    }
    if (images == 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(gifName), qPrintable(gif.errorString()));
        return 1;
    }
    std::printf("gif_images %d\n", images);
    std::printf("gif_colour_error %.3f\n", pixels ? allSum / double(pixels) : 0.0);
    std::printf("gif_colour_error_lit %.3f\n", lit ? litSum / double(lit) : 0.0);
    std::printf("gif_hue_lost_percent %.2f\n", coloured ? 100.0 * double(hueLost) / double(coloured) : 0.0);
    return 0;
}

int thumbnail(const QString &fileName, const QString &output)
{
    QFile err;
    err.open(stderr, QIODevice::WriteOnly);
    QElapsedTimer timer;
    timer.start();
    const int status = Thumbnail::write(fileName, 256, output, err);
    const qint64 nanoseconds = timer.nsecsElapsed();
    std::printf("thumbnail_ms %.3f\n", nanoseconds / 1e6);
    std::printf("thumbnail_frames_read %d\n", FrameDocument::instance().frameCount());
    return status;
}

// Runs a program RUNS times, one process after the other, and prints the
// medians of its wall time and of the processor time it used (user and
// system): the second is what the machine's other work changes least.
int processRuns(int runs, char **command)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        const pid_t child = fork();
        if (child == 0) {
            execv(command[0], command);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", command[0]);
            return 1;
        }
        wall.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                      + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    }
    std::printf("process_wall_ms %.3f\n", median(wall));
    std::printf("process_cpu_ms %.3f\n", median(cpu));
    return 0;
}

// The floor a load is measured against: stream the file through one small
// buffer and fill fresh memory of the size the decoded points need.
int floorRun(const char *fileName, long long points)
{
    QElapsedTimer timer;
    timer.start();
    FILE *file = std::fopen(fileName, "rb");
    if (!file)
        return 1;
    char buffer[65536];
    unsigned long long sum = 0;
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        sum += static_cast<unsigned char>(buffer[got - 1]);
    std::fclose(file);
    const size_t bytes = size_t(points) * 10;
    char *memory = static_cast<char *>(std::malloc(bytes));
    std::memset(memory, int(sum & 1) + 1, bytes);
    const qint64 nanoseconds = timer.nsecsElapsed();
    std::printf("floor_seconds %.6f\n", nanoseconds / 1e9);
    std::printf("floor_check %d\n", memory[bytes / 2]);
    std::free(memory);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return usage();
    const QByteArray command = argv[1];
    if (command == "floor" && argc == 4)
        return floorRun(argv[2], std::atoll(argv[3]));
    if (command == "generate-ilda" && argc == 4) {
        const qint64 points = BenchFiles::writeIlda(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]) << 20);
        std::printf("points %lld\n", points);
        return 0;
    }
    if (command == "generate-catalog" && argc == 5) {
        std::printf("pictures %d\n",
                    BenchFiles::writeCatalog(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])));
        return 0;
    }
    if (command == "generate-animation" && argc == 6) {
        std::printf("animation %s\n",
                    qPrintable(BenchFiles::writeAnimation(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                                                          std::atoi(argv[4]), std::atoi(argv[5]))));
        return 0;
    }
    if (command == "process" && argc >= 4)
        return processRuns(std::max(1, std::atoi(argv[2])), argv + 3);
    if (command == "generate-frames" && argc == 5) {
        BenchFiles::writeIldaFrames(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
        return 0;
    }

    // Thumbnails are made without any graphical platform, as the program
    // makes them.
    if (command == "gif-colour-error" && argc == 4) {
        QCoreApplication app(argc, argv);
        return gifColourError(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (command == "thumbnail" && argc == 4) {
        QCoreApplication app(argc, argv);
        return thumbnail(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (command == "load" && argc == 3)
        return load(QString::fromLocal8Bit(argv[2]), false);
    if (command == "load" && argc == 4 && QByteArray(argv[3]) == "shown")
        return load(QString::fromLocal8Bit(argv[2]), true);
    if (command == "paint" && argc == 3)
        return paint(std::max(1, std::atoi(argv[2])));
    if (command == "analyze" && argc == 4)
        return analyze(QString::fromLocal8Bit(argv[2]), std::max(1, std::atoi(argv[3])));
    if (command == "open" && argc == 3)
        return open(QString::fromLocal8Bit(argv[2]), false);
    if (command == "open" && argc == 4 && QByteArray(argv[3]) == "analysis")
        return open(QString::fromLocal8Bit(argv[2]), true);
    if (command == "step" && argc == 3)
        return step(QString::fromLocal8Bit(argv[2]));
    if (command == "play" && argc == 5)
        return play(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "play-clock" && argc == 4)
        return playClock(std::atoi(argv[2]), std::atoi(argv[3]));
    if (command == "play-path" && argc == 4)
        return playPath(std::atoi(argv[2]), std::atoi(argv[3]));
    if (command == "play-scan" && argc == 4)
        return playScan(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (command == "laser-flood" && argc >= 3 && argc <= 5)
        return laserFlood(std::max(1, std::atoi(argv[2])), argc >= 4 ? std::max(1, std::atoi(argv[3])) : 1000,
                          argc == 5 ? std::max(1, std::atoi(argv[4])) : 20000);
    if ((command == "laser" || command == "laser-idn") && (argc == 3 || argc == 4))
        return laser(std::max(1, std::atoi(argv[2])), argc == 4 ? std::atoi(argv[3]) : 100000, command == "laser-idn");
    if (command == "laser-helios" && (argc == 3 || argc == 4))
        return laserHelios(std::max(1, std::atoi(argv[2])), argc == 4 ? std::atoi(argv[3]) : int(Helios::MaxRate));
    if (command == "beam" && argc == 3)
        return paintBeam(std::max(1, std::atoi(argv[2])));
    if (command == "export" && argc >= 4 && argc <= 6) {
        int width = 650;
        int height = 650;
        if (argc >= 5 && std::sscanf(argv[4], "%dx%d", &width, &height) != 2)
            return usage();
        return exportFrames(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QSize(width, height),
                            argc == 6 && QByteArray(argv[5]) == "all");
    }
    return usage();
}
