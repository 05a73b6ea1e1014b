// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/commandline.h"
#include "output/dacinfo.h"
#include "output/projectorprofile.h"
#include "support/controllerwriter.h"
#include "support/etherdreamstandin.h"
#include "support/idnstandin.h"
#include "support/ildawriter.h"
#include "support/programrun.h"
#include "support/testfiles.h"
#include "ui/laserprofiledialog.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Ilda;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void infoPrintsRowsAndTotals();
    void dumpPrintsEveryPoint();
    void failurePrintsMessageOnly();
    void infoOfControllerFiles();
    void statsThroughTheBinary_data();
    void statsThroughTheBinary();
    void exampleHasNoWarnings();
    void escapeText_data();
    void escapeText();
    void infoKeepsOneLinePerRow();
    void binaryExitStatus_data();
    void binaryExitStatus();
    void toolsNeedNoDisplay_data();
    void toolsNeedNoDisplay();
    void runningOutOfMemoryIsAMessage();
    void specialFilesFailAtOnce_data();
    void specialFilesFailAtOnce();
    void convertEndsOnSignals_data();
    void convertEndsOnSignals();
    void renderLeavesIgnoredInterruptIgnored();
    void corpus_data();
    void corpus();
    void playsOnTheStandIn_data();
    void playsOnTheStandIn();
    void aLongPlayKeepsItsLight();
    void playUsesTheSavedProfile_data();
    void playUsesTheSavedProfile();
    void playsOnTheIdnStandIn_data();
    void playsOnTheIdnStandIn();
    void idnFaultEndsThePlay();
    void playFaults_data();
    void playFaults();
    void playRefusesAFileWithoutFrames();
    void playUsageErrors_data();
    void playUsageErrors();
    void playTimesFramesAtTheScanRate_data();
    void playTimesFramesAtTheScanRate();
    void dacsTable_data();
    void dacsTable();
    void interruptEndsTheLightFirst_data();
    void interruptEndsTheLightFirst();
    void dacsListsWhatItHears_data();
    void dacsListsWhatItHears();

private:
    // Two frames: lit, blanked and dim points, and a move between them.
    QString twoFrames();

    TestFiles files;
};

void TestCommandLine::infoPrintsRowsAndTotals()
{
    HeaderFields named;
    named.name = "caf\xe9";
    named.company = "Co";
    named.projector = 12;
    const QString path = files.write(QStringLiteral("info.ild"),
                                     header(0, 40000, named) + points3(40000) + header(2, 1) + colour(1, 2, 3)
                                         + header(5, 2) + QByteArray(16, '\0') + eofHeader());
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(CommandLine::printInfo(path, out, err), 0);
    QCOMPARE(QString::fromUtf8(out.data()),
             QString::fromUtf8("Format\tName\tCompany\tRecords\tProjector\n"
                               "0 = 3D Coordinates with Indexed Color\tcafé\tCo\t40000\t12\n"
                               "2 = Color Palette for Indexed Color Frames\t\t\t1\t0\n"
                               "5 = 2D Coordinates with True Color\t\t\t2\t0\n"
                               "2 frames, 32770 points\n"));
    QVERIFY(err.data().isEmpty());
}

void TestCommandLine::dumpPrintsEveryPoint()
{
    const QString path = files.write(QStringLiteral("dump.ild"),
                                     header(0, 2) + point3(-32768, 32767, 5, 0x40, 24) + point3(1, 2, 3, 0, 0)
                                         + header(4, 1) + truePoint3(7, -8, 9, 0, 30, 20, 10) + eofHeader());
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(CommandLine::printDump(path, out, err), 0);
    QCOMPARE(out.data(),
             QByteArray("1\t-32768\t32767\t5\t1\t0\t255\t0\n"
                        "1\t1\t2\t3\t0\t255\t0\t0\n"
                        "2\t7\t-8\t9\t0\t30\t20\t10\n"));
}

void TestCommandLine::failurePrintsMessageOnly()
{
    const QString path = files.write(QStringLiteral("bad.ild"), header(7, 1));
    for (auto print : {&CommandLine::printInfo, &CommandLine::printDump}) {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        QCOMPARE(print(path, out, err), 1);
        QVERIFY(out.data().isEmpty());
        QCOMPARE(err.data(), QByteArray("Unknown format (7)!\n"));
    }
}

// Pictures, catalogs and animations list one row per picture.
void TestCommandLine::infoOfControllerFiles()
{
    using namespace Controller;
    files.write(QStringLiteral("show/Main.catl/intro.pic"), picture(3, points(3)));
    files.write(QStringLiteral("show/Main.catl/outro.pic"), trueColorPicture(2, points(2), colours(2)));
    const QString animation = files.write(QStringLiteral("show/demo.ani"),
                                          animationHead(3) + reference("Main", "intro") + reference("Main", "outro")
                                              + reference("Main", "intro") + trailer("xyz"));
    const QString catalog = files.write(QStringLiteral("lib.CCAT"),
                                        catalogHeader(22, 1) + groupRecord(2) + pictureRecord("star", 2, 0x08)
                                            + points(2) + colours(2) + pictureRecord("caf\x82", 1) + points(1));
    const QString single = files.path(QStringLiteral("show/Main.catl/intro.pic"));

    const QByteArray head = "Format\tName\tCompany\tRecords\tProjector\n";
    const QByteArray indexed = "Brennix Picture (Indexed Color)";
    const QByteArray trueColour = "Brennix Picture (True Color)";
    const struct
    {
        QString file;
        QByteArray text;
    } cases[] = {
        {single, head + indexed + "\tintro\t\t3\t\n1 frames, 3 points\n"},
        {animation,
         head + indexed + "\tintro\t\t3\t\n" + trueColour + "\toutro\t\t2\t\n" + indexed
             + "\tintro\t\t3\t\n3 frames, 8 points\n"},
        {catalog, head + trueColour + "\tstar\t\t2\t\n" + indexed + "\tcaf\xc3\xa9\t\t1\t\n2 frames, 3 points\n"},
    };
    for (const auto &c : cases) {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        QCOMPARE(CommandLine::printInfo(c.file, out, err), 0);
        QCOMPARE(QString::fromUtf8(out.data()), QString::fromUtf8(c.text));
    }
}

// 3D and 2D sections of both colour kinds, a palette section that makes
// colour 0 black (and adds no line), figures worked out by hand.
void TestCommandLine::statsThroughTheBinary_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray head = "frame\tpoints\tlit\tblanked\tlit_black\tmin_x\tmax_x\tmin_y\tmax_y\tmin_z\tmax_z\t"
                            "lit_path\tblanked_path\tlongest_move\tlongest_dwell\tscan_ms\trefresh_hz\twarnings\n";
    // 1: two lit points on one spot (z differs) and a 3-4-5 move of 5000 to a blanked one.
    // 2: lit black at 0, lit red 30000 away.
    // 3: true colour, corner to corner of a 40000 square: 56568.5.
    // 4: one blanked point.  5: 41 blanked points at the origin.
    const QByteArray common = "1\t3\t2\t1\t0\t-1000\t2000\t-2000\t2000\t-300\t300\t0\t5000\t5000\t2\t"
                              "%1\n"
                              "2\t2\t2\t0\t1\t0\t30000\t0\t0\t0\t0\t30000\t0\t30000\t1\t%2\n"
                              "3\t2\t2\t0\t0\t-20000\t20000\t-20000\t20000\t-5\t5\t56569\t0\t56569\t1\t%3\n"
                              "4\t1\t0\t1\t0\t100\t100\t100\t100\t0\t0\t0\t0\t0\t1\t%4\n"
                              "5\t41\t0\t41\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t41\t%5\n";
    auto lines = [&](const char *a, const char *b, const char *c, const char *d, const char *e) {
        return head
            + QString::fromLatin1(common)
                  .arg(QLatin1String(a), QLatin1String(b), QLatin1String(c), QLatin1String(d), QLatin1String(e))
                  .toLatin1();
    };
    QTest::newRow("default 30000 pps") << QStringList()
                                       << lines("0.100\t10000.0\tstatic-beam", "0.067\t15000.0\tlit-black",
                                                "0.067\t15000.0\tlong-jump", "0.033\t30000.0\t-", "1.367\t731.7\t-");
    QTest::newRow("1000 pps") << QStringList{"--scan-rate", "1000"}
                              << lines("3.000\t333.3\tstatic-beam", "2.000\t500.0\tlit-black",
                                       "2.000\t500.0\tlong-jump", "1.000\t1000.0\t-", "41.000\t24.4\tflicker");
    QTest::newRow("100000 pps, option after the file")
        << QStringList{"--scan-rate=100000"}
        << lines("0.030\t33333.3\tstatic-beam", "0.020\t50000.0\tlit-black", "0.020\t50000.0\tlong-jump",
                 "0.010\t100000.0\t-", "0.410\t2439.0\t-");
}

void TestCommandLine::statsThroughTheBinary()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    QByteArray blankedSpot;
    for (int i = 0; i < 41; ++i)
        blankedSpot += point2(0, 0, 0x40, 0);
    const QString path = files.write(
        QStringLiteral("stats.ild"),
        header(0, 3) + point3(-1000, 2000, 300, 0, 0) + point3(-1000, 2000, -300, 0, 0)
            + point3(2000, -2000, 0, 0x40, 0) + header(2, 1) + colour(0, 0, 0) + header(1, 2) + point2(0, 0, 0, 0)
            + point2(30000, 0, 0, 1) + header(4, 2) + truePoint3(-20000, -20000, 5, 0, 255, 255, 255)
            + truePoint3(20000, 20000, -5, 0, 0, 0, 255) + header(5, 1) + truePoint2(100, 100, 0x40, 255, 0, 0)
            + header(1, 41) + blankedSpot + eofHeader());
    const ProgramRun run = runProgram(QStringList{"--stats", path} + options);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.standardOutput, expected);
}

// The bundled example is the first file a newcomer opens: every frame of it
// passes the analysis at the default scan rate.
void TestCommandLine::exampleHasNoWarnings()
{
    const ProgramRun run = runProgram({"--stats", QStringLiteral(QUORVANE_EXAMPLE_FILE)});
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
    QCOMPARE(lines.size(), 61);
    for (const QByteArray &line : lines.mid(1)) {
        const QByteArray warnings = line.split('\t').last();
        QVERIFY2(warnings == "-", line.constData());
    }
}

void TestCommandLine::escapeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("printable ASCII") << QStringLiteral("Laser 1 (x) ~ 'a' \"b\"")
                                     << QByteArray("Laser 1 (x) ~ 'a' \"b\"");
    QTest::newRow("Latin-1 and beyond") << QStringLiteral("caf\u00e9 \u00a0\u20ac \U0001F3B5")
                                        << QByteArray("caf\xc3\xa9 \xc2\xa0\xe2\x82\xac \xf0\x9f\x8e\xb5");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tb");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QByteArray("a\\nb");
    QTest::newRow("backslash") << QStringLiteral("a\\tb") << QByteArray("a\\\\tb");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("a\\x0Db");
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[31mred") << QByteArray("\\x1B[31mred");
    QTest::newRow("zero character") << QString(QChar(0)) << QByteArray("\\x00");
    QTest::newRow("unit separator") << QStringLiteral("\x1f") << QByteArray("\\x1F");
    QTest::newRow("delete") << QStringLiteral("\x7f") << QByteArray("\\x7F");
    QTest::newRow("C1 controls") << QStringLiteral("\u0080\u0085\u009b\u009f") << QByteArray("\\x80\\x85\\x9B\\x9F");
    QTest::newRow("space stays") << QStringLiteral(" ") << QByteArray(" ");
}

void TestCommandLine::escapeText()
{
    QFETCH(QString, text);
    QTEST(CommandLine::escapeText(text), "written");
}

// Names in ILDA headers may hold any byte: each row stays one line of five
// fields.
void TestCommandLine::infoKeepsOneLinePerRow()
{
    HeaderFields forged;
    forged.name = "a\tb\nc";
    forged.company = "\x1b]0;\x85\\";
    const QString path = files.write(QStringLiteral("forged.ild"), header(1, 1, forged) + point2(0, 0, 0, 0));
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(CommandLine::printInfo(path, out, err), 0);
    QCOMPARE(out.data(),
             QByteArray("Format\tName\tCompany\tRecords\tProjector\n"
                        "1 = 2D Coordinates with Indexed Color\ta\\tb\\nc\t\\x1B]0;\\x85\\\\\t1\t0\n"
                        "1 frames, 1 points\n"));
}

void TestCommandLine::binaryExitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("stdoutStart");
    QTest::addColumn<QByteArray>("stderrText");

    const QString good = files.write(QStringLiteral("good.ild"), header(1, 1) + point2(1, 1, 0, 0));
    const QString bad = files.write(QStringLiteral("bad.ild"), QByteArray("nothing"));
    QTest::newRow("info") << QStringList{"--info", good} << 0 << QByteArray("Format\tName") << QByteArray();
    QTest::newRow("info failure") << QStringList{"--info", bad} << 1 << QByteArray()
                                  << QByteArray("No ILDA header found!\n");
    QTest::newRow("dump") << QStringList{"--dump", good} << 0 << QByteArray("1\t1\t1\t0\t0\t255\t0\t0\n")
                          << QByteArray();
    QTest::newRow("dump missing") << QStringList{"--dump", good + "x"} << 1 << QByteArray()
                                  << QString("Cannot open '%1x'!\n").arg(good).toUtf8();
    const QByteArray head("frame\tpoints\tlit\t");
    QTest::newRow("stats") << QStringList{"--stats", good} << 0 << head << QByteArray();
    QTest::newRow("stats at 1000 pps") << QStringList{"--stats", good, "--scan-rate", "1000"} << 0 << head
                                       << QByteArray();
    QTest::newRow("stats failure") << QStringList{"--stats", bad} << 1 << QByteArray()
                                   << QByteArray("No ILDA header found!\n");
    QTest::newRow("stats missing") << QStringList{"--stats", good + "x"} << 1 << QByteArray()
                                   << QString("Cannot open '%1x'!\n").arg(good).toUtf8();
    const QByteArray badRate = "(use 1000 to 100000 points per second)\n";
    QTest::newRow("scan rate too low") << QStringList{"--stats", good, "--scan-rate", "999"} << 1 << QByteArray()
                                       << "Invalid scan rate: 999 " + badRate;
    QTest::newRow("scan rate too high") << QStringList{"--stats", good, "--scan-rate", "100001"} << 1 << QByteArray()
                                        << "Invalid scan rate: 100001 " + badRate;
    QTest::newRow("scan rate not a number") << QStringList{"--stats", good, "--scan-rate", "30k"} << 1 << QByteArray()
                                            << "Invalid scan rate: 30k " + badRate;
    QTest::newRow("scan rate without stats") << QStringList{"--info", good, "--scan-rate", "1000"} << 1 << QByteArray()
                                             << QByteArray("--scan-rate goes only with --stats.\n");
    QTest::newRow("stats with info") << QStringList{"--stats", "--info", good} << 1 << QByteArray()
                                     << QByteArray("Use --stats alone, without --info, --dump or --render.\n");
    QTest::newRow("stats without file") << QStringList{"--stats"} << 1 << QByteArray()
                                        << QByteArray("No file given.\n");
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Quorvane") << QByteArray();
    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("Usage:") << QByteArray();
}

void TestCommandLine::binaryExitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, stdoutStart);
    QFETCH(QByteArray, stderrText);
    // The tools must not need a display.
    const ProgramRun run = runProgram(arguments);
    QTEST(run.status, "status");
    QVERIFY2(run.standardOutput.startsWith(stdoutStart), "standard output");
    QCOMPARE(run.standardError, stderrText);
}

// --info, --dump and --version make no GUI application object at all, so no
// display and no platform plugin is ever asked for; --render paints off
// screen.
void TestCommandLine::toolsNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QByteArray>("stdoutStart");

    const QString good = files.write(QStringLiteral("nodisplay.ild"), header(1, 1) + point2(1, 1, 0, 0));
    const QString image = files.path(QStringLiteral("nodisplay.png"));
    const struct
    {
        const char *name;
        QStringList arguments;
        QByteArray stdoutStart;
    } modes[] = {
        {"info", {"--info", good}, "Format\tName"},
        {"dump", {"--dump", good}, "1\t1\t1\t0\t0\t255\t0\t0\n"},
        {"render", {"--render", good, "-o", image}, ""},
        {"version", {"--version"}, "Quorvane"},
    };
    const struct
    {
        const char *name;
        const char *platform;
        const char *display;
    } environments[] = {
        {"xcb without display", "xcb", nullptr},
        {"xcb with a display that is not there", "xcb", ":4711"},
        {"wayland without display", "wayland", nullptr},
        {"an unknown platform", "no-such-platform", nullptr},
    };
    for (const auto &mode : modes) {
        for (const auto &environment : environments) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(mode.name), QLatin1String(environment.name))))
                << mode.arguments << QString::fromLatin1(environment.platform)
                << QString::fromLatin1(environment.display) << mode.stdoutStart;
        }
    }
}

void TestCommandLine::toolsNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QByteArray, stdoutStart);
    const QString image = files.path(QStringLiteral("nodisplay.png"));
    QFile::remove(image);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty())
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.insert(QStringLiteral("DISPLAY"), display);
    const ProgramRun run = runProgram(arguments, environment, true);
    const QByteArray &errors = run.standardError;
    QVERIFY2(run.status == 0, errors.constData());
    QVERIFY2(run.standardOutput.startsWith(stdoutStart), "standard output");
    QCOMPARE(errors, QByteArray());
    if (arguments.contains(QStringLiteral("--render")))
        QVERIFY(!QImage(image).isNull());
}

// A program whose address space is too small for the file: the load fails
// with a message instead of an abort. (The sanitizers reserve more address
// space than any such limit allows; their builds skip this.)
void TestCommandLine::runningOutOfMemoryIsAMessage()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer needs more address space than the limit");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
    QSKIP("the sanitizer needs more address space than the limit");
#endif
#endif
    using namespace Controller;
    // Three million references to one picture: a frame and a row each, far
    // more than 256 MiB.
    files.write(QStringLiteral("huge/C.catl/a.pic"), picture(1, points(1)));
    const int references = 3000000;
    const QString animation
        = files.write(QStringLiteral("huge/show.ani"),
                      animationHead(references) + reference("C", "a").repeated(references) + trailer());
    QProcess process;
    process.setChildProcessModifier([] {
        const rlimit limit{rlim_t(256) << 20, rlim_t(256) << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--info"), animation});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("Not enough memory to load '%1'!\n").arg(animation));
}

// A pipe without writer would block the open, /dev/zero named as an ILDA
// file would be searched for a header forever, /dev/urandom named as a
// catalog would be read until memory runs out: only regular files open.
void TestCommandLine::specialFilesFailAtOnce_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("ending");
    for (const char *target : {"pipe", "/dev/zero", "/dev/urandom", "folder"}) {
        for (const char *ending : {".ild", ".pic", ".ccat", ".ani"})
            QTest::newRow(qPrintable(QFileInfo(QLatin1String(target)).fileName() + QLatin1String(ending)))
                << target << ending;
    }
}

void TestCommandLine::specialFilesFailAtOnce()
{
    QFETCH(QString, target);
    QFETCH(QString, ending);
    const QString name = files.path(QStringLiteral("special-%1%2").arg(QFileInfo(target).fileName(), ending));
    QFile::remove(name);
    if (target == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (target == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(name));
    else
        QVERIFY(QFile::link(target, name));

    // A run that does not end is stopped after two minutes, with status -1.
    const ProgramRun run = runProgram({QStringLiteral("--info"), name});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.standardOutput, QByteArray());
    QCOMPARE(QString::fromUtf8(run.standardError), QStringLiteral("Cannot open '%1'!\n").arg(name));
}

// Real files made by other programs, each with what --info must print.
namespace {

// Whether process pid catches signal (its handler is installed).
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// Waits, looking often, until process catches signal or ends; then holds it
// (SIGSTOP). False when it ended first.
bool holdOnceItCatches(QProcess &process, int signal)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (catches(process.processId(), signal))
            return ::kill(pid_t(process.processId()), SIGSTOP) == 0;
        if (process.waitForFinished(1))
            return false;
    }
    return false;
}

// The command line's environment: no display.
QProcessEnvironment commandLineEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

// A show of `count` frames of `points` points each.
QByteArray manyFrames(int count, int points)
{
    QByteArray bytes;
    for (int f = 0; f < count; ++f) {
        bytes += header(5, quint16(points));
        for (int i = 0; i < points; ++i)
            bytes += truePoint2(qint16(-16000 + 32000 * i / points), qint16(f % 1000), i == points - 1 ? 0x80 : 0, 255,
                                128, 0);
    }
    return bytes + eofHeader(5);
}

} // namespace

// SIGINT or SIGTERM while --convert runs: it ends as an export does, with
// nothing written (an older file as it was, no temporary file) and
// "Conversion cancelled.", status 1. The run is held while the signal comes,
// so that it comes before the file is in place.
void TestCommandLine::convertEndsOnSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("SIGINT") << int(SIGINT) << QByteArray("Conversion cancelled.\n");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("Conversion cancelled.\n");
}

void TestCommandLine::convertEndsOnSignals()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, message);
    TestFiles folder;
    const QString input = folder.write(QStringLiteral("big.ild"), manyFrames(400, 2000));
    const QString output = folder.write(QStringLiteral("out.ild"), "older");
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QProcess process;
    process.setProcessEnvironment(commandLineEnvironment());
    process.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--convert"), input, QStringLiteral("-o"), output});
    QVERIFY(process.waitForStarted());
    QVERIFY2(holdOnceItCatches(process, signal), "the conversion ended before it could be held");
    QFile older(output);
    QVERIFY(older.open(QIODevice::ReadOnly));
    if (older.readAll() != "older") {
        ::kill(pid_t(process.processId()), SIGCONT);
        process.waitForFinished(60000);
        QSKIP("The conversion was complete before it could be held.");
    }
    older.close();
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QCOMPARE(::kill(pid_t(process.processId()), SIGCONT), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), message);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// A --render started with SIGINT ignored, as a background job of a script
// is, leaves it ignored: SIGINT while it exports changes nothing, and the
// export completes.
void TestCommandLine::renderLeavesIgnoredInterruptIgnored()
{
    TestFiles folder;
    const QString input = folder.write(QStringLiteral("many.ild"), manyFrames(200, 2));
    QProcess process;
    process.setProcessEnvironment(commandLineEnvironment());
    process.setChildProcessModifier([] { std::signal(SIGINT, SIG_IGN); });
    process.start(QStringLiteral(QUORVANE_BINARY),
                  {QStringLiteral("--render"), input, QStringLiteral("-o"), folder.path(QStringLiteral("f%03d.png")),
                   QStringLiteral("--size"), QStringLiteral("64x64")});
    QVERIFY(process.waitForStarted());
    // Exporting: SIGTERM is caught from then on.
    QVERIFY2(holdOnceItCatches(process, SIGTERM), "the export ended before it could be held");
    QVERIFY(!catches(process.processId(), SIGINT));
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QCOMPARE(::kill(pid_t(process.processId()), SIGCONT), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("f*.png")}, QDir::Files).size(), 200);
}

void TestCommandLine::corpus_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");

    const QDir corpus(QStringLiteral(QUORVANE_CORPUS_DIR));
    const QString filesDir = corpus.filePath(QStringLiteral("files"));
    if (!QFileInfo(filesDir).isDir()) {
        // A test function with a data function needs a row, or QtTest aborts.
        QTest::newRow("no corpus") << QString() << QString();
        return;
    }
    QDirIterator it(filesDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(filesDir).relativeFilePath(file);
        QTest::newRow(qPrintable(relative)) << file << corpus.filePath(QStringLiteral("expected/") + relative);
    }
}

void TestCommandLine::corpus()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    if (file.isEmpty())
        QSKIP("the corpus folder is not there");

    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status = CommandLine::printInfo(file, out, err);

    QFile outFile(expected + QStringLiteral(".out"));
    QFile errFile(expected + QStringLiteral(".err"));
    if (outFile.open(QIODevice::ReadOnly)) {
        QCOMPARE(status, 0);
        QCOMPARE(QString::fromUtf8(out.data()), QString::fromUtf8(outFile.readAll()));
    } else {
        QVERIFY2(errFile.open(QIODevice::ReadOnly), "no expected output for this file");
        QCOMPARE(status, 1);
        QCOMPARE(err.data().trimmed(), errFile.readAll().trimmed());
    }
}

QString TestCommandLine::twoFrames()
{
    return files.write(QStringLiteral("two.ild"),
                       header(5, 3) + truePoint2(100, 200, 0, 255, 0, 0) + truePoint2(-300, 400, 0x40, 9, 9, 9)
                           + truePoint2(5000, -5000, 0x80, 1, 2, 128) + header(5, 2)
                           + truePoint2(5000, -1000, 0, 0, 255, 0) + truePoint2(6000, 3000, 0x80, 255, 255, 255)
                           + eofHeader(5));
}

void TestCommandLine::playsOnTheStandIn_data()
{
    QTest::addColumn<bool>("arm");
    QTest::newRow("dark") << false;
    QTest::newRow("armed") << true;
}

void TestCommandLine::playsOnTheStandIn()
{
    QFETCH(bool, arm);
    EtherDreamStandIn standIn;
    QStringList arguments{"--play", twoFrames(), "--dac", standIn.url(), "--once"};
    if (arm)
        arguments << "--arm";
    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.standardOutput, QByteArray());
    // What the program sent before it ended may still wait in the stand-in's
    // socket: it has read all once it has seen the connection close.
    QTRY_VERIFY(!standIn.isClientConnected());
    // The second frame is reached by a dark move; without --arm every point
    // is dark, and the scanner moves all the same.
    const auto point = [arm](int x, int y, int r = 0, int g = 0, int b = 0) {
        return arm ? EtherDreamStandIn::Point::expected(x, y, r, g, b) : EtherDreamStandIn::Point::expected(x, y);
    };
    const std::vector<EtherDreamStandIn::Point> expected = {
        point(100, 200, 255, 0, 0),
        point(-300, 400),
        point(5000, -5000, 1, 2, 128),
        point(5000, -5000),
        point(5000, -3000),
        point(5000, -1000),
        point(5000, -1000),
        point(5000, -1000),
        point(5000, -1000, 0, 255, 0),
        point(6000, 3000, 255, 255, 255),
    };
    QCOMPARE(EtherDreamStandIn::describe(standIn.points()), EtherDreamStandIn::describe(expected));
    QCOMPARE(standIn.commandLetters(), QByteArray("p d b s"));
}

// --play's own event loop answers the engine: armed for three times as long
// as the dead man's switch waits, the show stays lit to its end.
void TestCommandLine::aLongPlayKeepsItsLight()
{
    EtherDreamStandIn standIn;
    const ProgramRun run
        = runProgram({"--play", twoFrames(), "--dac", standIn.url(), "--arm", "--fps", "4", "--loop", "3"});
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.status, 0);
    QTRY_VERIFY(!standIn.isClientConnected());
    const std::vector<EtherDreamStandIn::Point> points = standIn.points();
    QVERIFY(points.size() > 30000);
    QVERIFY(EtherDreamStandIn::anyLit(points, points.size() - 1000));
    QCOMPARE(standIn.commands().constLast().byte, 's');
}

void TestCommandLine::playUsesTheSavedProfile_data()
{
    QTest::addColumn<QString>("savedUnder"); // "address", "window's device" or "other device"
    QTest::addColumn<bool>("applies");
    QTest::newRow("saved for the address") << "address" << true;
    QTest::newRow("saved for the device the window uses") << "window's device" << true;
    QTest::newRow("saved for another device") << "other device" << false;
}

// The projector's profile as the user saved it in the window goes with the
// file to the projector: flipped, and capped at its scan rate, with a word
// on the cap.
void TestCommandLine::playUsesTheSavedProfile()
{
    QFETCH(QString, savedUnder);
    QFETCH(bool, applies);
    EtherDreamStandIn standIn;
    ProjectorProfile profile;
    profile.flipX = true;
    profile.maxScanRate = 20000;
    {
        // The program's own settings, in this suite's folder.
        QSettings settings(QStringLiteral("Tessaryn"), QStringLiteral("Quorvane"));
        settings.clear();
        const QString address = DacInfo::fromAddress(standIn.url())->id();
        const QString heard = QStringLiteral("etherdream:02:00:5e:1a:2b:3c");
        if (savedUnder == QLatin1String("window's device")) {
            settings.setValue(QStringLiteral("Laser/Device"), standIn.url());
            settings.setValue(QStringLiteral("Laser/DeviceId"), heard);
        }
        LaserProfiles::write(settings, savedUnder == QLatin1String("address") ? address : heard, profile);
    }
    const ProgramRun run
        = runProgram({"--play", twoFrames(), "--dac", standIn.url(), "--once", "--arm", "--scan-rate", "30000"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.standardError,
             applies ? QByteArray("The projector profile of this DAC caps the scan rate at 20000 points per second.\n")
                     : QByteArray());
    const std::vector<EtherDreamStandIn::Point> points = standIn.points();
    QVERIFY(!points.empty());
    QCOMPARE(EtherDreamStandIn::describe({points.front()}),
             EtherDreamStandIn::describe({EtherDreamStandIn::Point::expected(applies ? -100 : 100, 200, 255, 0, 0)}));
    const QList<EtherDreamStandIn::Command> commands = standIn.commands();
    const auto begin = std::find_if(commands.begin(), commands.end(),
                                    [](const EtherDreamStandIn::Command &command) { return command.byte == 'b'; });
    QVERIFY(begin != commands.end());
    QCOMPARE(begin->rate, applies ? 20000u : 30000u);
}

void TestCommandLine::playsOnTheIdnStandIn_data()
{
    QTest::addColumn<bool>("arm");
    QTest::newRow("dark") << false;
    QTest::newRow("armed") << true;
}

void TestCommandLine::playsOnTheIdnStandIn()
{
    QFETCH(bool, arm);
    IdnStandIn standIn;
    QStringList arguments{"--play", twoFrames(), "--dac", standIn.url() + QStringLiteral("/1"), "--once"};
    if (arm)
        arguments << "--arm";
    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.status, 0);
    // A frame per scan, then the channel and the connection close.
    QStringList samples;
    for (const IdnStandIn::Sample &s : standIn.samples())
        samples << QStringLiteral("%1,%2 %3/%4/%5").arg(s.x).arg(s.y).arg(s.red).arg(s.green).arg(s.blue);
    const auto lit = [arm](const char *colour) { return arm ? QString::fromLatin1(colour) : QStringLiteral("0/0/0"); };
    QCOMPARE(samples,
             (QStringList{"100,200 " + lit("255/0/0"), "-300,400 0/0/0", "5000,-5000 " + lit("1/2/128"),
                          "5000,-5000 0/0/0", "5000,-3000 0/0/0", "5000,-1000 0/0/0", "5000,-1000 0/0/0",
                          "5000,-1000 0/0/0", "5000,-1000 " + lit("0/255/0"), "6000,3000 " + lit("255/255/255")}));
    QCOMPARE(standIn.frames().size(), 2);
    QCOMPARE(standIn.channelCloses(), 1);
    QCOMPARE(standIn.closeCommands(), 1);
}

void TestCommandLine::idnFaultEndsThePlay()
{
    IdnStandIn::Options options;
    options.status = 0x11;
    IdnStandIn standIn(options);
    const ProgramRun run = runProgram({"--play", twoFrames(), "--dac", standIn.url(), "--arm"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.standardError, QByteArray("The IDN unit is occupied by another client.\n"));
}

void TestCommandLine::playFaults_data()
{
    QTest::addColumn<bool>("arm");
    QTest::addColumn<bool>("holdStopInput");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("emergency stop") << false << false << 1 << QByteArray("The DAC reports an emergency stop.\n");
    QTest::newRow("emergency stop, cleared by --arm") << true << false << 0 << QByteArray();
    QTest::newRow("emergency stop input held")
        << true << true << 1 << QByteArray("The DAC reports an emergency stop.\n");
}

void TestCommandLine::playFaults()
{
    QFETCH(bool, arm);
    QFETCH(bool, holdStopInput);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    EtherDreamStandIn standIn;
    standIn.pressEmergencyStop(holdStopInput);
    QStringList arguments{"--play", twoFrames(), "--dac", standIn.url(), "--loop", "2"};
    if (arm)
        arguments << "--arm";
    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.standardError, message);
    QCOMPARE(run.status, status);
    QCOMPARE(standIn.commandLetters().contains('c'), arm);
    QCOMPARE(EtherDreamStandIn::anyLit(standIn.points()), status == 0);
}

void TestCommandLine::playRefusesAFileWithoutFrames()
{
    EtherDreamStandIn standIn;
    const QString palette = files.write(QStringLiteral("palette.ild"), header(2, 1) + colour(1, 2, 3) + eofHeader());
    const ProgramRun run = runProgram({"--play", palette, "--dac", standIn.url(), "--arm"});
    QCOMPARE(run.standardError, QByteArray("The file has no frames to play.\n"));
    QCOMPARE(run.status, 1);
    QCOMPARE(standIn.connections(), 0);
}

void TestCommandLine::playUsageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    const QString file = files.write(QStringLiteral("usage.ild"), header(5, 1) + truePoint2(1, 1, 0, 1, 1, 1));
    const QString dac = QStringLiteral("etherdream://127.0.0.1:9");
    QTest::newRow("no DAC") << QStringList{"--play", file}
                            << QByteArray("No DAC given (--dac etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] "
                                          "or helios://NAME).\n");
    QTest::newRow("other kind of DAC") << QStringList{"--play", file, "--dac", "ftp://10.0.0.1"}
                                       << QByteArray(
                                              "Unknown kind of DAC: ftp://10.0.0.1 (use etherdream://HOST[:PORT], "
                                              "idn://HOST[:PORT][/SERVICE] or helios://NAME)\n");
    QTest::newRow("bad port") << QStringList{"--play", file, "--dac", "10.0.0.1:99999"}
                              << QByteArray("Invalid DAC address: 10.0.0.1:99999 (use etherdream://HOST[:PORT] or "
                                            "idn://HOST[:PORT][/SERVICE])\n");
    QTest::newRow("bad IDN service") << QStringList{"--play", file, "--dac", "idn://10.0.0.1/0"}
                                     << QByteArray(
                                            "Invalid DAC address: idn://10.0.0.1/0 (use etherdream://HOST[:PORT] "
                                            "or idn://HOST[:PORT][/SERVICE])\n");
    QTest::newRow("rate too high beside fps")
        << QStringList{"--play", file, "--dac", dac, "--fps", "30", "--scan-rate", "100001"}
        << QByteArray("Invalid scan rate: 100001 (use 1000 to 100000)\n");
    QTest::newRow("fps too high beside a rate")
        << QStringList{"--play", file, "--dac", dac, "--scan-rate", "20000", "--fps", "121"}
        << QByteArray("Invalid frame rate: 121 (use 1 to 120)\n");
    QTest::newRow("rate too high") << QStringList{"--play", file, "--dac", dac, "--scan-rate", "100001"}
                                   << QByteArray("Invalid scan rate: 100001 (use 1000 to 100000)\n");
    QTest::newRow("rate too high for a Helios")
        << QStringList{"--play", file, "--dac", "helios://Stage left", "--scan-rate", "70000"}
        << QByteArray("The Helios DAC plays 7 to 65535 points per second, not 70000.\n");
    QTest::newRow("bad Helios name") << QStringList{"--play", file, "--dac", "helios://a\tb"}
                                     << QByteArray("Invalid DAC address: helios://a\\tb (use helios://NAME)\n");
    QTest::newRow("fps too low") << QStringList{"--play", file, "--dac", dac, "--fps", "0"}
                                 << QByteArray("Invalid frame rate: 0 (use 1 to 120)\n");
    QTest::newRow("bad range") << QStringList{"--play", file, "--dac", dac, "--frames", "3-2"}
                               << QByteArray("Invalid frames: 3-2 (use all, A-B or N)\n");
    QTest::newRow("range beyond the file") << QStringList{"--play", file, "--dac", dac, "--frames", "2"}
                                           << QByteArray("Frame 2 is out of range: the file has 1 frame.\n");
    QByteArray thirty;
    for (int frame = 0; frame < 30; ++frame)
        thirty += header(5, 1) + truePoint2(1, 1, 0, 1, 1, 1);
    const QString thirtyFrames = files.write(QStringLiteral("thirty.ild"), thirty);
    QTest::newRow("range beyond 30 frames") << QStringList{"--play", thirtyFrames, "--dac", dac, "--frames", "5-31"}
                                            << QByteArray("Frame 31 is out of range: the file has 30 frames.\n");
    QTest::newRow("once and loop") << QStringList{"--play", file, "--dac", dac, "--once", "--loop", "2"}
                                   << QByteArray("Use only one of --once and --loop.\n");
    QTest::newRow("loop 0") << QStringList{"--play", file, "--dac", dac, "--loop", "0"}
                            << QByteArray("Invalid loop count: 0 (use 1 or more)\n");
    QTest::newRow("unknown option") << QStringList{"--play", file, "--dac", dac, "--bogus"}
                                    << QByteArray("Unknown option 'bogus'.\n");
    QTest::newRow("with another mode") << QStringList{"--play", file, "--dac", dac, "--info", file}
                                       << QByteArray("Use --play alone, without --info.\n");
    QTest::newRow("render option") << QStringList{"--play", file, "--dac", dac, "--beam"}
                                   << QByteArray("Use --play alone, without --beam.\n");
    QTest::newRow("DAC without play") << QStringList{"--dac", dac, file}
                                      << QByteArray("--dac goes only with --play.\n");
    QTest::newRow("arm without play") << QStringList{"--arm", file} << QByteArray("--arm goes only with --play.\n");
    QTest::newRow("once without play") << QStringList{"--once", file}
                                       << QByteArray("--once goes only with --play.\n");
    QTest::newRow("loop with dacs") << QStringList{"--dacs", "--loop", "2"}
                                    << QByteArray("--loop goes only with --play.\n");
    QTest::newRow("wait without dacs") << QStringList{"--wait", "5", file}
                                       << QByteArray("--wait goes only with --dacs.\n");
    QTest::newRow("arm with dacs") << QStringList{"--dacs", "--arm"} << QByteArray("--arm goes only with --play.\n");
    QTest::newRow("bad wait") << QStringList{"--dacs", "--wait", "-1"}
                              << QByteArray("Invalid wait: -1 (use 0 to 60000 milliseconds)\n");
    QTest::newRow("wait with play") << QStringList{"--play", file, "--dac", dac, "--wait", "5"}
                                    << QByteArray("--wait goes only with --dacs.\n");
}

void TestCommandLine::playUsageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.standardError, message);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.standardOutput, QByteArray());
}

void TestCommandLine::playTimesFramesAtTheScanRate_data()
{
    QTest::addColumn<QStringList>("timing");
    QTest::addColumn<quint32>("rate"); // the rate the DAC is told
    QTest::addColumn<int>("points");   // the points of one pass over the two frames
    // By frame rate, each frame lasts rate / fps points; by scan rate alone
    // each is scanned once (10 points with the move between them).
    QTest::newRow("fps alone: at the default rate") << QStringList{"--fps", "10"} << 30000u << 6000;
    QTest::newRow("fps and scan rate") << QStringList{"--fps", "10", "--scan-rate", "20000"} << 20000u << 4000;
    QTest::newRow("scan rate and fps") << QStringList{"--scan-rate", "50000", "--fps", "25"} << 50000u << 4000;
    QTest::newRow("scan rate alone") << QStringList{"--scan-rate", "20000"} << 20000u << 10;
}

// --fps with --scan-rate: frames timed by the frame rate, scanned at the
// given rate.
void TestCommandLine::playTimesFramesAtTheScanRate()
{
    QFETCH(QStringList, timing);
    QFETCH(quint32, rate);
    QFETCH(int, points);
    EtherDreamStandIn standIn;
    const ProgramRun run = runProgram(QStringList{"--play", twoFrames(), "--dac", standIn.url(), "--once"} + timing);
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.status, 0);
    QTRY_VERIFY(!standIn.isClientConnected());
    const QList<EtherDreamStandIn::Command> commands = standIn.commands();
    const auto begin = std::find_if(commands.begin(), commands.end(),
                                    [](const EtherDreamStandIn::Command &command) { return command.byte == 'b'; });
    QVERIFY(begin != commands.end());
    QCOMPARE(begin->rate, rate);
    // A frame's time ends after the scan it falls in: at most one scan more.
    const int played = int(standIn.points().size());
    QVERIFY2(played >= points && played <= points + 10,
             qPrintable(QStringLiteral("%1 points, %2 expected").arg(played).arg(points)));
}

void TestCommandLine::dacsTable_data()
{
    QTest::addColumn<DacInfo>("dac");
    QTest::addColumn<QByteArray>("line");
    DacInfo etherDream;
    etherDream.host = QStringLiteral("10.0.0.5");
    etherDream.name = QStringLiteral("Ether Dream 1a2b3c");
    etherDream.maxRate = 100000;
    etherDream.bufferCapacity = 1799;
    etherDream.state = QStringLiteral("idle");
    QTest::newRow("all told") << etherDream << QByteArray("etherdream\t10.0.0.5\tEther Dream 1a2b3c\t100000\t1799\tidle\n");
    DacInfo idn;
    idn.protocol = QStringLiteral("idn");
    idn.host = QStringLiteral("10.0.0.6");
    idn.name = QStringLiteral("Stage / Laser 1");
    idn.state = QStringLiteral("ready");
    QTest::newRow("no rate, no buffer") << idn << QByteArray("idn\t10.0.0.6\tStage / Laser 1\t\t\tready\n");
    DacInfo bufferOnly = etherDream;
    bufferOnly.maxRate = 0;
    QTest::newRow("no rate") << bufferOnly << QByteArray("etherdream\t10.0.0.5\tEther Dream 1a2b3c\t\t1799\tidle\n");
    DacInfo named = idn;
    named.name = QStringLiteral("Stage\nleft\t\x1b[2J");
    QTest::newRow("control characters") << named
                                        << QByteArray("idn\t10.0.0.6\tStage\\nleft\\t\\x1B[2J\t\t\tready\n");
}

// --dacs: one line a DAC, an empty field for what the DAC does not report.
void TestCommandLine::dacsTable()
{
    QFETCH(DacInfo, dac);
    QFETCH(QByteArray, line);
    QCOMPARE(CommandLine::dacsTable({dac}), "protocol\taddress\tname\tmax-rate\tbuffer\tstate\n" + line);
}

void TestCommandLine::interruptEndsTheLightFirst_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestCommandLine::interruptEndsTheLightFirst()
{
    QFETCH(int, signal);
    EtherDreamStandIn standIn;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    // Without --once it plays until interrupted.
    program.start(QStringLiteral(QUORVANE_BINARY), {"--play", twoFrames(), "--dac", standIn.url(), "--arm"});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(EtherDreamStandIn::anyLit(standIn.points()) && standIn.isPlaying(), 10000);
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
    QTRY_VERIFY(!standIn.isClientConnected());
    QCOMPARE(standIn.commands().constLast().byte, 's');
    QVERIFY(!standIn.isPlaying());
}

void TestCommandLine::dacsListsWhatItHears_data()
{
    QTest::addColumn<bool>("announce");
    QTest::addColumn<QByteArray>("output");
    const QByteArray head = "protocol\taddress\tname\tmax-rate\tbuffer\tstate\n";
    QTest::newRow("one DAC") << true << head + "etherdream\t127.0.0.1\tEther Dream 1a2b3c\t100000\t1799\tidle\n";
    QTest::newRow("none") << false << head;
}

// The program listens inside a network namespace of its own, where the
// stand-in's broadcast comes by unicast to 127.0.0.1: nothing reaches or
// leaves the machine's real interfaces.
void TestCommandLine::dacsListsWhatItHears()
{
    QFETCH(bool, announce);
    QFETCH(QByteArray, output);
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-n", "ip", "link", "set", "lo", "up"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("No network namespace of our own here (unshare -n needs the right to make one)");

    EtherDreamStandIn standIn;
    QByteArray packet;
    for (const char byte : standIn.broadcastPacket())
        packet += "\\x" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PACKET"), QString::fromLatin1(packet));
    environment.insert(QStringLiteral("ANNOUNCE"), announce ? QStringLiteral("1") : QString());
    environment.insert(QStringLiteral("QUORVANE"), QStringLiteral(QUORVANE_BINARY));
    const QString script
        = QStringLiteral("ip link set lo up || exit 3\n"
                         "if [ -n \"$ANNOUNCE\" ]; then\n"
                         "  (for i in $(seq 20); do sleep 0.1; printf \"$PACKET\" >/dev/udp/127.0.0.1/7654; done) &\n"
                         "fi\n"
                         "exec \"$QUORVANE\" --dacs --wait 1500\n");
    const ProgramRun run = runProgram({"-n", "bash", "-c", script}, environment, false, QStringLiteral("unshare"));
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.standardOutput, output);
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
