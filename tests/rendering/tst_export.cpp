// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Export of several frames: the timing of animations, the number patterns
// of series, and the files --render writes (series, GIF, MP4, WebM), read
// back with giflib and FFmpeg and compared with single renders.
#include "export/animationencoder.h"
#include "export/exporter.h"
#include "export/exportschedule.h"
#include "formats/outputfile.h"
#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/mediadecoding.h"
#include "support/programrun.h"
#include "support/testfiles.h"
#include "ui/infowindow.h"
#include "views/viewstate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <numeric>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Ilda;
using namespace MediaDecoding;

namespace {

QImage readImage(const QString &fileName)
{
    QImage image(fileName);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// A lit frame of `count` points along a horizontal line at height y, in one
// colour, preceded by a blanked move to its start.
QByteArray lineFrame(int count, qint16 y, quint8 red, quint8 green, quint8 blue)
{
    QByteArray bytes = header(5, quint16(count + 1)) + truePoint2(-16000, y, 0x40, 0, 0, 0);
    for (int i = 0; i < count; ++i)
        bytes += truePoint2(qint16(-16000 + 32000 * (i + 1) / count), y, 0, red, green, blue);
    return bytes;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void schedule_data();
    void schedule();
    void scheduleKeepsAbsoluteTime();
    void gifClock_data();
    void gifClock();
    void gifClockKeepsTime();
    void outputKinds_data();
    void outputKinds();
    void outputNames_data();
    void outputNames();
    void namesSayWhatTheyAre();
    void helpStatesLimits();

    void seriesEqualsSingleRenders();
    void errors_data();
    void errors();
    void gif();
    void gifByScanRate();
    void gifAtHighFrameRates_data();
    void gifAtHighFrameRates();
    void beamLookGifKeepsItsColours();
    void video_data();
    void video();
    void videoWithoutItsModule();
    void cancelledOrFailedExportLeavesNothing_data();
    void cancelledOrFailedExportLeavesNothing();
    void interruptedExportLeavesNothing_data();
    void interruptedExportLeavesNothing();
    void killedSeriesLeftoversRemovedByNextExport();
    void runtimeFoldersOfKilledRunsRemoved();
    void seriesReplacedWholeOrNotAtAll_data();
    void seriesReplacedWholeOrNotAtAll();
    void copiesInOtherPidNamespaces();

private:
    void startLongExport(QProcess &process, const QString &folder, const QString &temporary, const QString &output,
                         int handleLimit = 0);
    ProgramRun run(const QStringList &arguments, const QString &program = QString());
    QImage singleRender(int frame, const QStringList &extra = {}, const QString &file = QString());

    TestFiles files;
    QString show;  // three frames, each its own colour and place
    QString timed; // three frames of 3100, 10 and 3000 points
};

void TestExport::initTestCase()
{
    // Frame 1: a red horizontal line; 2: a green vertical line; 3: a blue
    // diagonal, each with a blanked move to its start.
    show = files.write(QStringLiteral("show.ild"),
                       header(5, 2) + truePoint2(-16384, 0, 0x40, 0, 0, 0) + truePoint2(16384, 0, 0, 255, 0, 0)
                           + header(5, 2) + truePoint2(0, -16384, 0x40, 0, 0, 0) + truePoint2(0, 16384, 0, 0, 255, 0)
                           + header(5, 2) + truePoint2(-16384, -16384, 0x40, 0, 0, 0)
                           + truePoint2(16384, 16384, 0, 0, 0, 255) + eofHeader());
    timed = files.write(QStringLiteral("timed.ild"),
                        lineFrame(3099, 8000, 255, 0, 0) + lineFrame(9, 0, 0, 255, 0)
                            + lineFrame(2999, -8000, 0, 0, 255) + eofHeader());
}

ProgramRun TestExport::run(const QStringList &arguments, const QString &program)
{
    return runProgram(arguments, QProcessEnvironment(), false, program);
}

QImage TestExport::singleRender(int frame, const QStringList &extra, const QString &file)
{
    const QString out = files.path(QStringLiteral("single%1.png").arg(frame));
    const ProgramRun result = run(
        QStringList{"--render", file.isEmpty() ? show : file, "-o", out, "--frame", QString::number(frame)} + extra);
    if (result.status != 0)
        return QImage();
    return readImage(out);
}

void TestExport::schedule_data()
{
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("scanRate");
    QTest::addColumn<QList<int>>("shown"); // frame indices, in order
    QTest::addColumn<QList<int>>("ticks"); // output frames each lasts
    QTest::addColumn<int>("total");

    QTest::newRow("by frame rate: one output frame each")
        << QList<int>{5, 0, 32768} << 30 << 0 << QList<int>{0, 1, 2} << QList<int>{1, 1, 1} << 3;
    QTest::newRow("scan rate: 0.1 s frames at 30 fps")
        << QList<int>{3000, 3000} << 30 << 30000 << QList<int>{0, 1} << QList<int>{3, 3} << 6;
    // 3100 / 30000 s = 3.1 output frames: frame 1 (10 points) starts and
    // ends between output frames 3 and 4 and is passed over.
    QTest::newRow("short frame passed over")
        << QList<int>{3100, 10, 3000} << 30 << 30000 << QList<int>{0, 2} << QList<int>{4, 3} << 7;
    // A frame that starts exactly on an output frame is shown there.
    QTest::newRow("short frame on an output frame")
        << QList<int>{3000, 10, 3000} << 30 << 30000 << QList<int>{0, 1, 2} << QList<int>{3, 1, 3} << 7;
    // A frame without points lasts 1 / rate, like one point.
    QTest::newRow("frames without points")
        << QList<int>{0, 0, 0} << 1000 << 1000 << QList<int>{0, 1, 2} << QList<int>{1, 1, 1} << 3;
    QTest::newRow("32768 points at 1000 pps")
        << QList<int>{32768} << 30 << 1000 << QList<int>{0} << QList<int>{984} << 984;
    QTest::newRow("nothing") << QList<int>{} << 30 << 30000 << QList<int>{} << QList<int>{} << 0;
}

void TestExport::schedule()
{
    QFETCH(QList<int>, points);
    QFETCH(int, fps);
    QFETCH(int, scanRate);
    const std::vector<ExportSchedule::Entry> entries = ExportSchedule::schedule(
        std::vector<int>(points.begin(), points.end()), ExportSchedule::Timing{fps, scanRate});
    QList<int> shown;
    QList<int> ticks;
    qint64 next = 0;
    for (const ExportSchedule::Entry &entry : entries) {
        shown << entry.frame;
        ticks << int(entry.ticks);
        QCOMPARE(entry.firstTick, next); // no gaps, no overlaps
        next += entry.ticks;
    }
    QTEST(shown, "shown");
    QTEST(ticks, "ticks");
    QCOMPARE(ExportSchedule::totalTicks(entries), next);
    QTEST(int(next), "total");
}

// Over 10000 frames of varied length the output never drifts from the
// scanner's clock: every shown frame starts at the first output frame at or
// after its true start.
void TestExport::scheduleKeepsAbsoluteTime()
{
    std::vector<int> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back(100 + (i * 7919) % 3000);
    const int fps = 60;
    const int rate = 27000;
    const std::vector<ExportSchedule::Entry> entries = ExportSchedule::schedule(points, {fps, rate});
    qint64 before = 0; // points before the frame
    size_t e = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const qint64 start = (before * fps + rate - 1) / rate;
        before += points[i];
        const qint64 end = (before * fps + rate - 1) / rate;
        if (end > start) {
            QVERIFY(e < entries.size());
            QCOMPARE(entries[e].frame, int(i));
            QCOMPARE(entries[e].firstTick, start);
            QCOMPARE(entries[e].ticks, end - start);
            ++e;
        }
    }
    QCOMPARE(e, entries.size());
    const qint64 total = std::accumulate(points.begin(), points.end(), qint64(0));
    QCOMPARE(ExportSchedule::totalTicks(entries), (total * fps + rate - 1) / rate);
}

void TestExport::gifClock_data()
{
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("scanRate");
    QTest::addColumn<QList<int>>("shown");  // frame indices, in order
    QTest::addColumn<QList<int>>("delays"); // hundredths each lasts

    const QList<int> three{1, 1, 1};
    QTest::newRow("30 fps: 3, 3, 4") << three << 30 << 0 << QList<int>{0, 1, 2} << QList<int>{3, 3, 4};
    QTest::newRow("40 fps: 2, 3, 2") << three << 40 << 0 << QList<int>{0, 1, 2} << QList<int>{2, 3, 2};
    QTest::newRow("50 fps: every frame") << three << 50 << 0 << QList<int>{0, 1, 2} << QList<int>{2, 2, 2};
    // Frames end at 1.7, 3.3, 5, 6.7, 8.3 and 10 hundredths: the fourth
    // starts and ends within the third's two hundredths.
    QTest::newRow("60 fps") << QList<int>(6, 1) << 60 << 0 << QList<int>{0, 1, 2, 4, 5} << QList<int>{2, 2, 2, 2, 2};
    // Too little time after the second frame for the third: the second
    // lasts to the end.
    QTest::newRow("60 fps, short end") << three << 60 << 0 << QList<int>{0, 1} << QList<int>{2, 3};
    QTest::newRow("100 fps: every other frame")
        << QList<int>(6, 1) << 100 << 0 << QList<int>{0, 2, 4} << QList<int>{2, 2, 2};
    QTest::newRow("120 fps") << QList<int>(12, 1) << 120 << 0 << QList<int>{1, 3, 5, 8, 10}
                             << QList<int>{2, 2, 2, 2, 2};
    QTest::newRow("a whole under two hundredths") << QList<int>{1} << 120 << 0 << QList<int>{0} << QList<int>{2};
    // 4 and 3 output frames at 30 fps: 13 and 10 hundredths.
    QTest::newRow("by scan rate") << QList<int>{3100, 10, 3000} << 30 << 30000 << QList<int>{0, 2}
                                  << QList<int>{13, 10};
    QTest::newRow("nothing") << QList<int>{} << 30 << 0 << QList<int>{} << QList<int>{};
}

// The schedule on a GIF's clock of hundredths, of which browsers show no
// fewer than two per image.
void TestExport::gifClock()
{
    QFETCH(QList<int>, points);
    QFETCH(int, fps);
    QFETCH(int, scanRate);
    const std::vector<ExportSchedule::Entry> entries = ExportSchedule::onClock(
        ExportSchedule::schedule(std::vector<int>(points.begin(), points.end()), ExportSchedule::Timing{fps, scanRate}),
        fps, 100, 2);
    QList<int> shown;
    QList<int> delays;
    for (const ExportSchedule::Entry &entry : entries) {
        shown << entry.frame;
        delays << int(entry.ticks);
    }
    QTEST(shown, "shown");
    QTEST(delays, "delays");
}

// At every frame rate and for every length, by frame rate and by scan rate:
// no delay under two hundredths, no gaps, the whole lasts the true time
// rounded down to hundredths, and each image is the frame shown at its
// start, starting at most one hundredth after that frame's own start.
void TestExport::gifClockKeepsTime()
{
    std::vector<int> varied;
    for (int i = 0; i < 500; ++i)
        varied.push_back(10 + (i * 7919) % 2000);
    for (int fps = 1; fps <= 120; ++fps) {
        for (int scanRate : {0, 27000}) {
            for (int count : {1, 2, 3, 7, 60, 500}) {
                const std::vector<int> points(varied.begin(), varied.begin() + count);
                const std::vector<ExportSchedule::Entry> ticks
                    = ExportSchedule::schedule(points, ExportSchedule::Timing{fps, scanRate});
                const std::vector<ExportSchedule::Entry> entries = ExportSchedule::onClock(ticks, fps, 100, 2);
                const QByteArray where = QByteArray::number(fps) + " fps, " + QByteArray::number(scanRate) + " pps, "
                    + QByteArray::number(count) + " frames";
                auto hundredths = [fps](qint64 tick) { return tick * 100 / fps; };
                const qint64 total = hundredths(ExportSchedule::totalTicks(ticks));
                QVERIFY2(!entries.empty(), where);
                qint64 next = 0;
                size_t t = 0; // the output frame schedule's entry of the image
                for (const ExportSchedule::Entry &entry : entries) {
                    QVERIFY2(entry.ticks >= 2, where);
                    QVERIFY2(entry.firstTick == next, where);
                    next += entry.ticks;
                    while (t < ticks.size() && ticks[t].frame != entry.frame)
                        ++t;
                    QVERIFY2(t < ticks.size(), where); // shown in order, each once
                    const qint64 start = hundredths(ticks[t].firstTick);
                    const qint64 end = hundredths(ticks[t].firstTick + ticks[t].ticks);
                    QVERIFY2(start <= entry.firstTick && (entry.firstTick < end || total == 0), where);
                    QVERIFY2(entry.firstTick <= start + 1, where);
                    ++t;
                }
                QVERIFY2(next == std::max<qint64>(total, 2), where);
            }
        }
    }
}

void TestExport::outputKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("frame12");

    const int image = int(AnimationEncoders::Kind::Image);
    const int series = int(AnimationEncoders::Kind::Series);
    const int animation = int(AnimationEncoders::Kind::Animation);
    QTest::newRow("png") << "out.png" << image << "out.png";
    QTest::newRow("%d") << "f%d.png" << series << "f12.png";
    QTest::newRow("%04d") << "f%04d.png" << series << "f0012.png";
    QTest::newRow("%01d") << "f%01d.png" << series << "f12.png";
    QTest::newRow("first pattern only") << "%02d-%03d.png" << series << "12-%03d.png";
    QTest::newRow("%5d is no pattern") << "f%5d.png" << image << "f%5d.png";
    QTest::newRow("%s is no pattern") << "f%s.png" << image << "f%s.png";
    QTest::newRow("gif") << "a.gif" << animation << "a.gif";
    QTest::newRow("GIF") << "a.GIF" << animation << "a.GIF";
    QTest::newRow("mp4") << "dir/a.mp4" << animation << "dir/a.mp4";
    QTest::newRow("webm") << "a.webm" << animation << "a.webm";
    QTest::newRow("mkv") << "a.mkv" << image << "a.mkv";
}

void TestExport::outputKinds()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(AnimationEncoders::kindOf(name)), kind);
    QTEST(AnimationEncoders::numberedName(name, 12), "frame12");
    QCOMPARE(AnimationEncoders::createEncoder(name) != nullptr, kind != int(AnimationEncoders::Kind::Image));
}

void TestExport::outputNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // of an image or a series
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("frame12");

    QTest::newRow("png") << "out.png" << QByteArray("png") << false << "out.png";
    QTest::newRow("PNG") << "out.PNG" << QByteArray("png") << false << "out.PNG";
    QTest::newRow("jpg") << "out.jpg" << QByteArray("jpg") << false << "out.jpg";
    QTest::newRow("jpeg") << "out.JPEG" << QByteArray("jpg") << false << "out.JPEG";
    QTest::newRow("jpg series") << "f%03d.jpg" << QByteArray("jpg") << false << "f012.jpg";
    QTest::newRow("bmp") << "out.bmp" << QByteArray() << true << "out.bmp";
    QTest::newRow("no ending") << "out" << QByteArray() << true << "out";
    QTest::newRow("bmp series") << "f%d.bmp" << QByteArray() << true << "f12.bmp";
    QTest::newRow("gif") << "a.gif" << QByteArray() << false << "a.gif";
    QTest::newRow("two patterns") << "%02d-%03d.png" << QByteArray("png") << true << "12-%03d.png";
    QTest::newRow("%% is a literal %") << "100%%-%03d.png" << QByteArray("png") << false << "100%-012.png";
    QTest::newRow("%% after a pattern") << "%d%%.png" << QByteArray("png") << false << "12%.png";
    QTest::newRow("%%d is no pattern") << "f%%d.png" << QByteArray("png") << false << "f%%d.png";
    QTest::newRow("%%%d") << "f%%%d.png" << QByteArray("png") << false << "f%12.png";
    QTest::newRow("a literal % and a pattern") << "f%%d-%d.png" << QByteArray("png") << false << "f%d-12.png";
}

// Names say what they are: the ending gives the image format, a name that
// is no kind of output is refused, and a series has one number pattern.
void TestExport::outputNames()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QTEST(AnimationEncoders::imageFormat(name), "format");
    QCOMPARE(!AnimationEncoders::outputNameProblem(name).isEmpty(), refused);
    QTEST(AnimationEncoders::numberedName(name, 12), "frame12");
}

// -o x.jpg writes JPEG, as does a series ending in .jpg; "%%" in a series
// name is a "%".
void TestExport::namesSayWhatTheyAre()
{
    auto formatOf = [](const QString &fileName) { return QImageReader(fileName).format(); };
    const QString folder = files.path(QStringLiteral("names"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString name : {"single.jpg", "single.JPEG"}) {
        const ProgramRun result = run({"--render", show, "-o", folder + QLatin1Char('/') + name});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.standardError, QByteArray());
        QCOMPARE(formatOf(folder + QLatin1Char('/') + name), QByteArray("jpeg"));
    }
    QCOMPARE(run({"--render", show, "-o", folder + QStringLiteral("/single.png")}).status, 0);
    QCOMPARE(formatOf(folder + QStringLiteral("/single.png")), QByteArray("png"));
    QCOMPARE(run({"--render", show, "-o", folder + QStringLiteral("/s%02d.jpg"), "--frames", "1-2"}).status, 0);
    QCOMPARE(run({"--render", show, "-o", folder + QStringLiteral("/50%%-%d.png"), "--frames", "2-3"}).status, 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{"50%-2.png", "50%-3.png", "s01.jpg", "s02.jpg", "single.JPEG", "single.jpg", "single.png"}));
    QCOMPARE(formatOf(folder + QStringLiteral("/s02.jpg")), QByteArray("jpeg"));
    QCOMPARE(formatOf(folder + QStringLiteral("/50%-3.png")), QByteArray("png"));
}

// --help states the widths of number patterns, the image endings and the GIF's
// fastest rate.
void TestExport::helpStatesLimits()
{
    const ProgramRun result = run({"--help"});
    QCOMPARE(result.status, 0);
    const QByteArray help = result.standardOutput.simplified();
    QVERIFY2(help.contains("%d or %0Nd for at least N digits with N from 1 to 9"), help.constData());
    QVERIFY2(help.contains("(.png, .jpg or .jpeg;"), help.constData());
    QVERIFY2(help.contains("A GIF shows at most 50 frames per second"), help.constData());
}

// A series holds exactly the frames asked for, named by their numbers, each
// pixel for pixel the single --render of that frame, also with the beam look.
void TestExport::seriesEqualsSingleRenders()
{
    for (const QStringList &extra : {QStringList{}, QStringList{"--beam", "--view", "all", "--size", "321x257"}}) {
        const QString folder = files.path(QStringLiteral("series%1").arg(extra.size()));
        QVERIFY(QDir().mkpath(folder));
        const ProgramRun result = run(
            QStringList{"--render", show, "-o", folder + QStringLiteral("/f%03d.png"), "--frames", "2-3"} + extra);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.standardError, QByteArray());
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"f002.png", "f003.png"}));
        for (int frame : {2, 3}) {
            const QImage single = singleRender(frame, extra);
            QVERIFY(!single.isNull());
            QCOMPARE(readImage(folder + QStringLiteral("/f%1.png").arg(frame, 3, 10, QLatin1Char('0'))), single);
        }
    }
    // Without a range, a series holds every frame.
    const QString folder = files.path(QStringLiteral("all"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(run({"--render", show, "-o", folder + QStringLiteral("/x%d.png")}).status, 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"x1.png", "x2.png", "x3.png"}));
    QCOMPARE(readImage(folder + QStringLiteral("/x1.png")), singleRender(1));
}

void TestExport::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    const QString png = files.path(QStringLiteral("error.png"));
    const QString gif = files.path(QStringLiteral("error.gif"));
    QTest::newRow("several frames into one PNG")
        << QStringList{"--render", show, "-o", png, "--frames", "1-2"}
        << QString("Several frames need a number pattern in the output name (such as frame%04d.png) or an "
                   "animation (.gif, .mp4, .webm): %1\n")
               .arg(png)
               .toUtf8();
    QTest::newRow("all frames into one PNG")
        << QStringList{"--render", show, "-o", png, "--frames", "all"}
        << QString("Several frames need a number pattern in the output name (such as frame%04d.png) or an "
                   "animation (.gif, .mp4, .webm): %1\n")
               .arg(png)
               .toUtf8();
    QTest::newRow("range beyond the file") << QStringList{"--render", show, "-o", gif, "--frames", "2-4"}
                                           << QByteArray("Frame 4 is out of range: the file has 3 frames.\n");
    QTest::newRow("range backwards") << QStringList{"--render", show, "-o", gif, "--frames", "3-2"}
                                     << QByteArray("Invalid frames: 3-2 (use all, A-B or N)\n");
    QTest::newRow("range from 0") << QStringList{"--render", show, "-o", gif, "--frames", "0-2"}
                                  << QByteArray("Invalid frames: 0-2 (use all, A-B or N)\n");
    QTest::newRow("not a range") << QStringList{"--render", show, "-o", gif, "--frames", "some"}
                                 << QByteArray("Invalid frames: some (use all, A-B or N)\n");
    // A usage error never hands the terminal an escape sequence.
    QTest::newRow("escape sequence as range") << QStringList{"--render", show, "-o", gif, "--frames", "\x1b[2J"}
                                              << QByteArray("Invalid frames: \\x1B[2J (use all, A-B or N)\n");
    QTest::newRow("--frame and --frames") << QStringList{"--render", show, "-o", gif, "--frame", "1", "--frames", "2"}
                                          << QByteArray("Use only one of --frame and --frames.\n");
    QTest::newRow("--fps with an image") << QStringList{"--render", show, "-o", png, "--fps", "10"}
                                         << QByteArray("--fps and --scan-rate go only with an animation (.gif, "
                                                       ".mp4, .webm).\n");
    QTest::newRow("fps 0") << QStringList{"--render", show, "-o", gif, "--fps", "0"}
                           << QByteArray("Invalid frame rate: 0 (use 1 to 120)\n");
    QTest::newRow("fps 121") << QStringList{"--render", show, "-o", gif, "--fps", "121"}
                             << QByteArray("Invalid frame rate: 121 (use 1 to 120)\n");
    QTest::newRow("scan rate 999") << QStringList{"--render", show, "-o", gif, "--scan-rate", "999"}
                                   << QByteArray("Invalid scan rate: 999 (use 1000 to 100000)\n");
    const QString bmp = files.path(QStringLiteral("error.bmp"));
    QTest::newRow("no kind of output") << QStringList{"--render", show, "-o", bmp}
                                       << QString("Cannot write %1: use a name ending in .png, .jpg or .jpeg for an "
                                                  "image, such a name with a number pattern (frame%04d.png) for a "
                                                  "series of images, or a name ending in .gif, .mp4 or .webm for an "
                                                  "animation.\n")
                                              .arg(bmp)
                                              .toUtf8();
    const QString twoPatterns = files.path(QStringLiteral("f%02d-%d.png"));
    QTest::newRow("two number patterns")
        << QStringList{"--render", show, "-o", twoPatterns, "--frames", "1-2"}
        << QString("Cannot write %1: use one number pattern (%d or %04d), and %% for a literal %.\n")
               .arg(twoPatterns)
               .toUtf8();
    QTest::newRow("--beam without --render")
        << QStringList{"--info", show, "--beam"} << QByteArray("--beam goes only with --render.\n");
    QTest::newRow("animation into a missing folder")
        << QStringList{"--render", show, "-o", files.path(QStringLiteral("missing/a.mp4"))}
        << QString("Cannot write '%1': No such file or directory\n")
               .arg(files.path(QStringLiteral("missing/a.mp4")))
               .toUtf8();
}

void TestExport::errors()
{
    QFETCH(QStringList, arguments);
    const QString folder = files.path();
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const ProgramRun result = run(arguments);
    QCOMPARE(result.status, 1);
    QTEST(result.standardError, "message");
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

// Three frames at 30 fps: one image each with its own exact colour map,
// looping forever, delays 3, 3, 4 hundredths (0.10 s in all), pixels as
// the single renders.
void TestExport::gif()
{
    const QString out = files.path(QStringLiteral("three.gif"));
    const ProgramRun result = run({"--render", show, "-o", out});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.standardError, QByteArray());
    const Gif gif = readGif(out);
    QCOMPARE(gif.error, QString());
    QCOMPARE(gif.version, QByteArray("GIF89a"));
    QCOMPARE(QSize(gif.width, gif.height), QSize(650, 650));
    QVERIFY(gif.loopsForever);
    QCOMPARE(gif.delays, (QList<int>{3, 3, 4}));
    QCOMPARE(gif.images.size(), 3);
    for (int frame = 1; frame <= 3; ++frame) {
        const QImage single = singleRender(frame);
        QCOMPARE(gif.images.at(frame - 1), single);
        // Black, the title's grey shades, the frame's colour, the border:
        // far fewer than 256, so the map is the exact one, padded to a power of two.
        QVERIFY(gif.colourMapSizes.at(frame - 1) <= 256);
    }

    // At 40 fps frames last 2.5 hundredths: 2, 3, 2 (0.07 s for 0.075 s,
    // each frame ending on the true time rounded down).
    QCOMPARE(run({"--render", show, "-o", out, "--fps", "40"}).status, 0);
    QCOMPARE(readGif(out).delays, (QList<int>{2, 3, 2}));
}

// By scan rate the 10-point frame is passed over; the others last 4 and 3
// output frames at 30 fps: 13 and 10 hundredths, 0.23 s for the true 0.2037 s
// rounded up to whole output frames (7 / 30 s).
void TestExport::gifByScanRate()
{
    const QString out = files.path(QStringLiteral("timed.gif"));
    const ProgramRun result = run({"--render", timed, "-o", out, "--scan-rate", "30000", "--no-dots"});
    QCOMPARE(result.status, 0);
    const Gif gif = readGif(out);
    QCOMPARE(gif.error, QString());
    QCOMPARE(gif.delays, (QList<int>{13, 10}));
    // The shown frames are the first and the last: red, then blue.
    auto hasColour = [](const QImage &image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    };
    QVERIFY(hasColour(gif.images.at(0), qRgb(255, 0, 0)));
    QVERIFY(hasColour(gif.images.at(1), qRgb(0, 0, 255)));
    QVERIFY(!hasColour(gif.images.at(1), qRgb(0, 255, 0)));
}

void TestExport::gifAtHighFrameRates_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<QList<int>>("delays");

    QTest::newRow("50") << 50 << QList<int>{2, 2, 2};
    QTest::newRow("60") << 60 << QList<int>{2, 3};
    QTest::newRow("100") << 100 << QList<int>{3};
    QTest::newRow("120") << 120 << QList<int>{2};
}

// Browsers and FFmpeg play a delay under two hundredths as ten: above 50 fps
// frames are passed over instead, and the GIF still ends at its true time
// (rounded down to hundredths).
void TestExport::gifAtHighFrameRates()
{
    QFETCH(int, fps);
    const QString out = files.path(QStringLiteral("fast.gif"));
    const ProgramRun result = run({"--render", show, "-o", out, "--fps", QString::number(fps)});
    QCOMPARE(result.status, 0);
    const Gif gif = readGif(out);
    QCOMPARE(gif.error, QString());
    QTEST(gif.delays, "delays");
    QCOMPARE(gif.images.size(), gif.delays.size());
}

// The beam look's glow has far more than 256 colours: the GIF's reduced
// colours stay close to the image, and dim glow keeps its hue (a median cut
// turned most of it into grey rings).
void TestExport::beamLookGifKeepsItsColours()
{
    // A hexagon of six colours, each side lit from corner to corner.
    const QList<QRgb> colours{qRgb(255, 0, 0),   qRgb(255, 255, 0), qRgb(0, 255, 0),
                              qRgb(0, 255, 255), qRgb(0, 0, 255),   qRgb(255, 0, 255)};
    QByteArray frame = header(5, 7) + truePoint2(20000, 0, 0x40, 0, 0, 0);
    for (int i = 1; i <= 6; ++i) {
        const double angle = i * M_PI / 3;
        const QRgb c = colours.at(i - 1);
        frame += truePoint2(qint16(20000 * std::cos(angle)), qint16(20000 * std::sin(angle)), 0, quint8(qRed(c)),
                            quint8(qGreen(c)), quint8(qBlue(c)));
    }
    const QString hexagon = files.write(QStringLiteral("hexagon.ild"), frame + eofHeader());
    const QString out = files.path(QStringLiteral("hexagon.gif"));
    QCOMPARE(run({"--render", hexagon, "-o", out, "--beam"}).status, 0);
    const Gif gif = readGif(out);
    QCOMPARE(gif.error, QString());
    QCOMPARE(gif.images.size(), 1);
    const QImage png = singleRender(1, {"--beam"}, hexagon);
    QVERIFY(!png.isNull());

    // Hue in degrees and spread (largest minus smallest channel).
    auto hue = [](QRgb c, int &spread) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        const int high = std::max({r, g, b});
        spread = high - std::min({r, g, b});
        if (spread == 0)
            return 0.0;
        const double sector = high == r ? double(g - b) / spread
            : high == g                 ? 2.0 + double(b - r) / spread
                                        : 4.0 + double(r - g) / spread;
        return std::fmod(sector * 60.0 + 360.0, 360.0);
    };
    QSet<QRgb> distinct;
    double distance = 0;
    int lit = 0;
    int coloured = 0; // channels at least 8 apart, dim glow included
    int hueLost = 0;  // less than half that spread in the GIF, or a hue over 30 degrees away
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const QRgb a = png.pixel(x, y);
            const QRgb b = gif.images.at(0).pixel(x, y);
            distinct.insert(a);
            if ((a & 0xffffffu) == 0)
                continue;
            ++lit;
            distance += std::hypot(qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b));
            int spread = 0;
            int shownSpread = 0;
            const double apart = std::abs(hue(a, spread) - hue(b, shownSpread));
            if (spread >= 8) {
                ++coloured;
                if (2 * shownSpread < spread || std::min(apart, 360 - apart) > 30)
                    ++hueLost;
            }
        }
    }
    QVERIFY2(distinct.size() > 256, QByteArray::number(distinct.size()));
    QVERIFY(coloured > 1000);
    qDebug("mean error of lit pixels %.2f, hue lost by %.1f %% of coloured pixels", distance / lit,
           100.0 * hueLost / coloured);
    QVERIFY(distance / lit < 8);
    QVERIFY(hueLost < 0.1 * coloured);
}

void TestExport::video_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<double>("minimumPsnr");

    // The codecs' own loss: 4:2:0 colour and the quality settings of the
    // exporter (x264 CRF 23, VP9 CRF 32 in real-time mode) keep these
    // mostly black pictures of thin lines above these ratios.
    QTest::newRow("mp4") << "mp4" << QByteArray("h264") << 30.0;
    QTest::newRow("webm") << "webm" << QByteArray("vp9") << 30.0;
}

// Frame rate and duration as asked, one video frame per output frame, and
// every frame close to the render of its own frame (closer than to the
// other frames' renders).
void TestExport::video()
{
    QFETCH(QString, suffix);
    QFETCH(double, minimumPsnr);
    const QString out = files.path(QStringLiteral("three.") + suffix);
    ProgramRun result = run({"--render", show, "-o", out, "--fps", "10"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.standardError, QByteArray());
    Video video = readVideo(out);
    QCOMPARE(video.error, QString());
    QTEST(video.codec, "codec");
    QCOMPARE(QSize(video.width, video.height), QSize(650, 650));
    QCOMPARE(video.frameRate, 10.0);
    QCOMPARE(video.frames.size(), 3);
    QVERIFY2(qAbs(video.duration - 0.3) < 0.0015, qPrintable(QString::number(video.duration)));
    QList<QImage> singles;
    for (int frame = 1; frame <= 3; ++frame)
        singles << singleRender(frame);
    for (int i = 0; i < 3; ++i) {
        const double own = psnr(singles.at(i), video.frames.at(i));
        QVERIFY2(own >= minimumPsnr, qPrintable(QStringLiteral("frame %1: %2 dB").arg(i + 1).arg(own)));
        for (int j = 0; j < 3; ++j) {
            if (j != i)
                QVERIFY(psnr(singles.at(j), video.frames.at(i)) < own);
        }
    }

    // By scan rate at 30 fps: 7 video frames, 4 of the first frame, 3 of the
    // last, none of the 10-point frame in between; an odd size is padded to
    // an even one with black.
    result = run({"--render", timed, "-o", out, "--scan-rate", "30000", "--size", "201x151"});
    QCOMPARE(result.status, 0);
    video = readVideo(out);
    QCOMPARE(QSize(video.width, video.height), QSize(202, 152));
    QCOMPARE(video.frames.size(), 7);
    QVERIFY2(qAbs(video.duration - 7 / 30.0) < 0.0015, qPrintable(QString::number(video.duration)));
    const QImage first = singleRender(1, {"--size", "201x151"}, timed);
    const QImage last = singleRender(3, {"--size", "201x151"}, timed);
    for (int i = 0; i < 7; ++i) {
        const QImage shown = video.frames.at(i).copy(0, 0, 201, 151);
        QCOMPARE(psnr(first, shown) > psnr(last, shown), i < 4);
    }
}

// Video export lives in a module of its own in the library folder (so that
// other runs need not load FFmpeg's libraries). A program without it still
// writes everything else, and a video export fails with the reason, leaving
// nothing behind; QUORVANE_PLUGIN_PATH names another folder to find it in.
void TestExport::videoWithoutItsModule()
{
    QVERIFY(QDir().mkpath(files.path(QStringLiteral("alone/bin"))));
    const QString program = files.path(QStringLiteral("alone/bin/quorvane"));
    QVERIFY(QFile::copy(QStringLiteral(QUORVANE_BINARY), program));

    const QString video = files.path(QStringLiteral("alone/show.mp4"));
    const ProgramRun failed = run({QStringLiteral("--render"), show, QStringLiteral("-o"), video}, program);
    QCOMPARE(failed.status, 1);
    QVERIFY2(failed.standardError.startsWith("Video export is not available: "), failed.standardError.constData());
    QVERIFY(failed.standardError.contains("libquorvane_video.so"));
    QVERIFY(!QFile::exists(video));

    const QString gif = files.path(QStringLiteral("alone/show.gif"));
    QCOMPARE(run({QStringLiteral("--render"), show, QStringLiteral("-o"), gif}, program).status, 0);
    QVERIFY(QFile::exists(gif));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVANE_PLUGIN_PATH"), QStringLiteral(QUORVANE_PLUGIN_DIR));
    const ProgramRun found
        = runProgram({QStringLiteral("--render"), show, QStringLiteral("-o"), video}, environment, false, program);
    QCOMPARE(found.status, 0);
    QCOMPARE(readVideo(video).frames.size(), 3);
}

void TestExport::cancelledOrFailedExportLeavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("gif") << "out.gif";
    QTest::newRow("mp4") << "out.mp4";
    QTest::newRow("webm") << "out.webm";
    QTest::newRow("series") << "out%02d.png";
}

// Cancelled after two frames: nothing under the name, no temporary file
// left, an older file of that name as it was; a failed export likewise.
void TestExport::cancelledOrFailedExportLeavesNothing()
{
    QFETCH(QString, name);
    InfoWindow infoWindow;
    FrameDocument &document = FrameDocument::instance();
    QCOMPARE(loadReportingMessage(document, show, infoWindow), QString());
    viewState() = ViewState();

    TestFiles folder;
    Export::Job job;
    job.fileName = folder.path(name);
    job.first = 0;
    job.last = 2;
    job.view.size = QSize(64, 48);
    int calls = 0;
    Export::Result result = Export::writeFrames(job, [&](int done, int total) {
        ++calls;
        return !(done == 2 && total == 3);
    });
    QCOMPARE(int(result.outcome), int(Export::Outcome::Cancelled));
    QCOMPARE(calls, 3);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // An older file of the same name survives the cancel.
    const QString older = AnimationEncoders::numberedName(job.fileName, 1);
    folder.write(QFileInfo(older).fileName(), "older");
    result = Export::writeFrames(job, [&](int done, int) { return done < 2; });
    QCOMPARE(int(result.outcome), int(Export::Outcome::Cancelled));
    QFile file(older);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("older"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(older).fileName()});

    // Written in full, then the same export into a folder that is gone.
    QFile::remove(older);
    result = Export::writeFrames(job);
    QCOMPARE(int(result.outcome), int(Export::Outcome::Written));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), name.contains(QLatin1Char('%')) ? 3 : 1);
    job.fileName = folder.path(QStringLiteral("gone/") + name);
    result = Export::writeFrames(job);
    QCOMPARE(int(result.outcome), int(Export::Outcome::Failed));
    QVERIFY(result.message.startsWith(QStringLiteral("Cannot write ")));
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("gone"))));
}

void TestExport::interruptedExportLeavesNothing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("signal");
    QTest::newRow("series, SIGINT") << "frame%04d.png" << int(SIGINT);
    QTest::newRow("series, SIGTERM") << "frame%04d.png" << int(SIGTERM);
    QTest::newRow("mp4, SIGTERM") << "movie.mp4" << int(SIGTERM);
    QTest::newRow("webm, SIGINT") << "movie.webm" << int(SIGINT);
    // Killed: what it writes has no name to leave behind.
    QTest::newRow("mp4, SIGKILL") << "movie.mp4" << int(SIGKILL);
    QTest::newRow("webm, SIGKILL") << "movie.webm" << int(SIGKILL);
    QTest::newRow("gif, SIGKILL") << "movie.gif" << int(SIGKILL);
    QTest::newRow("series, SIGKILL") << "frame%04d.png" << int(SIGKILL);
}

// A long export of 2,000 frames of 800 x 800 into folder, started with
// TMPDIR at temporary and no runtime folder; handleLimit: its limit of open
// handles, 0 for the usual.
void TestExport::startLongExport(QProcess &process, const QString &folder, const QString &temporary,
                                 const QString &output, int handleLimit)
{
    QByteArray frames;
    for (int i = 0; i < 2000; ++i)
        frames += header(5, 2) + truePoint2(-16000, qint16(i), 0x40, 0, 0, 0)
            + truePoint2(16000, qint16(-i), 0, 255, 0, 0);
    QFile input(folder + QStringLiteral("/long.ild"));
    QVERIFY(input.open(QIODevice::WriteOnly));
    QVERIFY(input.write(frames + eofHeader()) > 0);
    input.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process.setProcessEnvironment(environment);
    if (handleLimit > 0) {
        process.setChildProcessModifier([handleLimit] {
            struct rlimit limit;
            if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
                limit.rlim_cur = rlim_t(handleLimit);
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
        });
    }
    process.start(QStringLiteral(QUORVANE_BINARY),
                  {QStringLiteral("--render"), input.fileName(), QStringLiteral("-o"),
                   folder + QLatin1Char('/') + output, QStringLiteral("--size"), QStringLiteral("800x800")});
    QVERIFY(process.waitForStarted());
    // Interrupted once it writes: a file in the folder, or one open there
    // that has no name yet.
    const auto writing = [&] {
        if (QDir(folder).entryList(QDir::Files | QDir::Hidden).size() > 1)
            return true;
        const QString handles = QStringLiteral("/proc/%1/fd").arg(process.processId());
        for (const QString &handle : QDir(handles).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char link[4096];
            const QByteArray path = QFile::encodeName(handles + QLatin1Char('/') + handle);
            const ssize_t length = ::readlink(path.constData(), link, sizeof link);
            const QString target = length > 0 ? QFile::decodeName(QByteArray(link, int(length))) : QString();
            if (target.startsWith(folder + QLatin1Char('/')) && target != input.fileName())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(writing(), 60000);
}

// Ctrl+C, or the system ending the program, while it exports: the export
// ends as a cancelled one, with nothing of it left, nor the runtime folder
// made for the run. Killed, it leaves no file, nor a runtime folder.
void TestExport::interruptedExportLeavesNothing()
{
    QFETCH(QString, output);
    QFETCH(int, signal);
    TestFiles folder;
    TestFiles temporary;
    QProcess process;
    startLongExport(process, folder.path(), temporary.path(), output);
    if (QTest::currentTestFailed())
        return;
    // Well into a series: several images written.
    if (output.contains(QLatin1Char('%')))
        QTest::qWait(1500);
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(60000));
    if (signal == SIGKILL) {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"long.ild"});
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        return;
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardError(), QByteArray("Export cancelled.\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"long.ild"});
    QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Killed while it has no handles to spare for images without a name, a
// series leaves them under names that say whose they are; the next export
// into the folder removes them, and nothing of a process still alive.
void TestExport::killedSeriesLeftoversRemovedByNextExport()
{
    TestFiles folder;
    TestFiles temporary;
    QProcess process;
    startLongExport(process, folder.path(), temporary.path(), QStringLiteral("frame%04d.png"), 64);
    if (QTest::currentTestFailed())
        return;
    const QRegularExpression leftover(
        QStringLiteral("^\\.frame\\d{4}\\.png\\.quorvane-%1-[A-Za-z0-9]{6}$").arg(process.processId()));
    const auto leftovers = [&] { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(leftover); };
    QTRY_VERIFY_WITH_TIMEOUT(leftovers().size() >= 3, 60000);
    QCOMPARE(::kill(pid_t(process.processId()), SIGKILL), 0);
    QVERIFY(process.waitForFinished(60000));
    const QStringList left = leftovers();
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList(left) << QStringLiteral("long.ild"));
    // One of a live process: this one's parent.
    const QString alive = QStringLiteral(".frame0001.png.quorvane-%1-abcdef").arg(::getppid());
    folder.write(alive, "alive");

    QCOMPARE(
        run({QStringLiteral("--render"), show, QStringLiteral("-o"), folder.path(QStringLiteral("next.png"))}).status,
        0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{alive, "long.ild", "next.png"}));
}

// Where the session has no runtime folder, a render makes a private one for
// Qt's start-up alone: none is left while it draws, and those of runs killed
// while they started are removed, but not a live run's, nor one holding
// anything.
void TestExport::runtimeFoldersOfKilledRunsRemoved()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 dead = ended.processId();
    QVERIFY(ended.waitForFinished());
    TestFiles temporary;
    const QStringList kept{QStringLiteral("quorvane-runtime-%1-aB3xYz").arg(::getppid()),
                           QStringLiteral("quorvane-runtime-%1-notEmp").arg(dead), QStringLiteral("runtime-other")};
    for (const QString &name : kept)
        QVERIFY(QDir().mkpath(temporary.path(name)));
    temporary.write(kept.at(1) + QStringLiteral("/file"), "kept");
    QVERIFY(QDir().mkpath(temporary.path(QStringLiteral("quorvane-runtime-%1-aB3xYz").arg(dead))));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    const ProgramRun result = runProgram(
        {QStringLiteral("--render"), show, QStringLiteral("-o"), files.path(QStringLiteral("runtime.png"))},
        environment);
    QCOMPARE(result.status, 0);
    QStringList left = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
}

// A series moves its images into place one after another: a rename that
// fails, at the first, a middle or the last image, puts every older image
// back and removes every new one, so that the folder is as it was.
void TestExport::seriesReplacedWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("failingRename"); // 0: none

    QTest::newRow("all renamed") << 0;
    QTest::newRow("fails at the first rename") << 1;
    QTest::newRow("fails at a middle rename") << 3;
    QTest::newRow("fails at the last rename") << 5;
}

void TestExport::seriesReplacedWholeOrNotAtAll()
{
    QFETCH(int, failingRename);
    TestFiles folder;
    // Frames 1 to 3 replace older images, 4 and 5 are new; an image of
    // another series stays in any case.
    for (int frame = 1; frame <= 3; ++frame)
        folder.write(QStringLiteral("frame%1.png").arg(frame), "older" + QByteArray::number(frame));
    folder.write(QStringLiteral("frame9.png"), "another");
    const auto entries = [&] {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QStringList before = entries();
    const auto contentOf = [&](const QString &name) {
        QFile file(folder.path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    std::unique_ptr<AnimationEncoder> encoder
        = AnimationEncoders::createEncoder(folder.path(QStringLiteral("frame%d.png")));
    QVERIFY(encoder);
    AnimationEncoder::Settings settings;
    settings.fileName = folder.path(QStringLiteral("frame%d.png"));
    settings.size = QSize(16, 16);
    QVERIFY(encoder->open(settings));
    for (int frame = 1; frame <= 5; ++frame) {
        QImage image(settings.size, QImage::Format_RGB32);
        image.fill(qRgb(frame * 40, 0, 0));
        QVERIFY2(encoder->addFrame(image, frame, 1), qPrintable(encoder->errorString()));
    }
    OutputFile::injectRenameFault(failingRename);
    const bool finished = encoder->finish();
    OutputFile::injectRenameFault(0);

    if (failingRename == 0) {
        QVERIFY2(finished, qPrintable(encoder->errorString()));
        QCOMPARE(entries(),
                 (QStringList{"frame1.png", "frame2.png", "frame3.png", "frame4.png", "frame5.png", "frame9.png"}));
        for (int frame = 1; frame <= 5; ++frame)
            QCOMPARE(readImage(folder.path(QStringLiteral("frame%1.png").arg(frame))).pixel(0, 0),
                     qRgb(frame * 40, 0, 0));
        return;
    }
    QVERIFY(!finished);
    QVERIFY2(
        encoder->errorString().startsWith(
            QStringLiteral("Cannot write '%1': ").arg(folder.path(QStringLiteral("frame%1.png").arg(failingRename)))),
        qPrintable(encoder->errorString()));
    QCOMPARE(entries(), before);
    for (int frame = 1; frame <= 3; ++frame)
        QCOMPARE(contentOf(QStringLiteral("frame%1.png").arg(frame)), "older" + QByteArray::number(frame));
    QCOMPARE(contentOf(QStringLiteral("frame9.png")), QByteArray("another"));
}

// Two copies of the program, each in a process-id namespace of its own (as
// in a container or a sandbox), write series into one folder at once: the
// second sees no process with the id in the first one's temporary names,
// and yet leaves them, so both complete. The first is held (SIGSTOP) with
// named images waiting, while the second runs from start to end.
void TestExport::copiesInOtherPidNamespaces()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--mount-proc"), QStringLiteral("true")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("This system does not let the test make process-id namespaces (unshare -p needs privileges).");

    TestFiles folder;
    QByteArray frames;
    for (int i = 0; i < 300; ++i)
        frames += header(5, 2) + truePoint2(-16000, qint16(i * 50), 0x40, 0, 0, 0)
            + truePoint2(16000, qint16(-i * 50), 0, 255, 0, 0);
    const QString input = folder.write(QStringLiteral("many.ild"), frames + eofHeader());
    // In the namespace, `sh` is process 1; what it starts before the program
    // gives the two copies different ids: the first is 2, the second 3.
    const auto copy = [&](QProcess &process, const QString &pattern, const QString &before) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([] {
            ::setpgid(0, 0); // held and let go as a group
            struct rlimit limit;
            if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
                limit.rlim_cur = 64; // no handles to spare: every image waits under a name
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
        });
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--mount-proc"), QStringLiteral("sh"),
                       QStringLiteral("-c"), before + QStringLiteral(" \"$@\"; exit $?"), QStringLiteral("sh"),
                       QStringLiteral(QUORVANE_BINARY), QStringLiteral("--render"), input, QStringLiteral("-o"),
                       folder.path(pattern), QStringLiteral("--size"), QStringLiteral("64x64")});
        return process.waitForStarted();
    };
    QProcess first;
    QVERIFY(copy(first, QStringLiteral("a%03d.png"), QString()));
    const QRegularExpression waiting(QStringLiteral("^\\.a\\d{3}\\.png\\.quorvane-\\d+-[A-Za-z0-9]{6}$"));
    const auto waitingImages
        = [&] { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(waiting); };
    // Looked at often, not slept on: held with its first images waiting.
    const QDeadlineTimer deadline(60000);
    while (waitingImages().isEmpty() && !deadline.hasExpired() && !first.waitForFinished(1)) { }
    QCOMPARE(::kill(-pid_t(first.processId()), SIGSTOP), 0);
    const QStringList held = waitingImages();
    QVERIFY2(!held.isEmpty(), "the first copy ended before it could be held");

    QProcess second;
    QVERIFY(copy(second, QStringLiteral("b%03d.png"), QStringLiteral("/bin/true;")));
    const bool secondEnded = second.waitForFinished(120000);
    const QStringList afterSecond = waitingImages();
    QCOMPARE(::kill(-pid_t(first.processId()), SIGCONT), 0);
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(secondEnded);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardError(), QByteArray());
    for (const QString &image : held)
        QVERIFY2(afterSecond.contains(image), qPrintable(image + QStringLiteral(" was removed")));
    QCOMPARE(first.readAllStandardError(), QByteArray());
    QCOMPARE(first.exitCode(), 0);
    const QStringList all = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^a\\d{3}\\.png$"))).size(), 300);
    QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^b\\d{3}\\.png$"))).size(), 300);
    QCOMPARE(all.size(), 601);
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
