// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/commandline.h"

#include "app/commandline_render.h"
#include "app/thumbnail.h"
#include "export/animationencoder.h"
#include "export/exporter.h"
#include "model/framedocument.h"
#include "model/framestats.h"
#include "model/inforowsink.h"
#include "output/dacinfo.h"
#include "output/heliosprotocol.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace CommandLine {

namespace {

// Modes that need no GUI application object, and so no display. A
// thumbnail draws into an image without text, which needs no platform.
const char *const coreOptions[]
    = {"--info",    "--dump", "--stats", "--convert", "--check", "--thumbnail", "--help", "-h",     "--help-all",
       "--version", "-v",     "--play",  "--dacs",    "--dac",   "--arm",       "--once", "--loop", "--wait"};

// Largest width or height --render accepts: keeps the image within memory.
constexpr int MaxRenderSide = 8192;

// The longest --dacs listens.
constexpr int MaxDacsWaitMs = 60000;

// Whether the arguments ask for --play or --dacs, whose usage errors end
// with their own status.
bool asksForOutput(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--dacs") || argument == QLatin1String("--play")
            || argument.startsWith(QLatin1String("--play=")))
            return true;
    }
    return false;
}

// The views --render knows, by the names given to --view.
bool renderLayout(const QString &name, ViewRenderer::Layout &layout)
{
    static const struct
    {
        const char *name;
        ViewRenderer::Layout layout;
    } layouts[] = {{"front", ViewRenderer::Layout::Front},
                   {"side", ViewRenderer::Layout::Side},
                   {"top", ViewRenderer::Layout::Top},
                   {"perspective", ViewRenderer::Layout::Perspective},
                   {"all", ViewRenderer::Layout::All}};
    for (const auto &entry : layouts) {
        if (name == QLatin1String(entry.name)) {
            layout = entry.layout;
            return true;
        }
    }
    return false;
}

// Appends the decimal digits of value to a byte buffer: much faster than
// formatting through QString for the millions of numbers a dump prints.
void appendNumber(QByteArray &out, int value)
{
    char digits[16];
    int n = 0;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        out.append('-');
    while (n)
        out.append(digits[--n]);
}

// The options of --dacs and --play, and those they share with --render.
struct OutputOptions
{
    const QCommandLineOption &dacs;
    const QCommandLineOption &wait;
    const QCommandLineOption &play;
    const QCommandLineOption &dac;
    const QCommandLineOption &arm;
    const QCommandLineOption &once;
    const QCommandLineOption &loop;
    const QCommandLineOption &scanRate;
    const RenderOptions &render;
};

Request parseOutput(const QCommandLineParser &parser, const OutputOptions &o,
                    std::initializer_list<const QCommandLineOption *> others)
{
    const auto refuse = [](const QString &message) { usageError(message, UsageErrorStatus); };
    for (const QCommandLineOption *other : others) {
        if (parser.isSet(*other))
            refuse(QCoreApplication::translate("CommandLine", "Use --%1 alone, without --%2.")
                       .arg(parser.isSet(o.play) ? QStringLiteral("play") : QStringLiteral("dacs"),
                            other->names().constLast()));
    }
    if (parser.isSet(o.play) && parser.isSet(o.dacs))
        refuse(QCoreApplication::translate("CommandLine", "Use only one of --play and --dacs."));
    Request request;
    if (parser.isSet(o.dacs)) {
        for (const QCommandLineOption *playOnly :
             {&o.dac, &o.arm, &o.once, &o.loop, &o.scanRate, &o.render.framesOption(), &o.render.fpsOption()}) {
            if (parser.isSet(*playOnly))
                refuse(QCoreApplication::translate("CommandLine", "--%1 goes only with --play.")
                           .arg(playOnly->names().constLast()));
        }
        if (!parser.positionalArguments().isEmpty())
            refuse(QCoreApplication::translate("CommandLine", "--dacs takes no file."));
        bool ok = false;
        request.dacsWaitMs = parser.value(o.wait).toInt(&ok);
        if (!ok || request.dacsWaitMs < 0 || request.dacsWaitMs > MaxDacsWaitMs)
            refuse(QCoreApplication::translate("CommandLine", "Invalid wait: %1 (use 0 to %2 milliseconds)")
                       .arg(parser.value(o.wait))
                       .arg(MaxDacsWaitMs));
        request.mode = Mode::Dacs;
        return request;
    }
    if (parser.isSet(o.wait))
        refuse(QCoreApplication::translate("CommandLine", "--wait goes only with --dacs."));
    request.mode = Mode::Play;
    request.fileName = parser.value(o.play);
    if (request.fileName.isEmpty() || !parser.positionalArguments().isEmpty())
        refuse(QCoreApplication::translate("CommandLine",
                                           "--play takes one file: --play FILE --dac etherdream://HOST[:PORT]"));
    PlayRequest &play = request.play;
    play.dac = parser.value(o.dac);
    if (play.dac.isEmpty())
        refuse(QCoreApplication::translate("CommandLine",
                                           "No DAC given (--dac etherdream://HOST[:PORT], "
                                           "idn://HOST[:PORT][/SERVICE] or helios://NAME)."));
    QString problem;
    if (!DacInfo::fromAddress(play.dac, &problem))
        refuse(problem);
    play.arm = parser.isSet(o.arm);
    // Both: frames timed by the frame rate, scanned at the scan rate.
    if (parser.isSet(o.scanRate))
        problem = readScanRate(parser.value(o.scanRate), play.scanRate);
    if (problem.isEmpty() && parser.isSet(o.render.fpsOption()))
        problem = readFps(parser.value(o.render.fpsOption()), play.fps);
    if (problem.isEmpty() && parser.isSet(o.render.framesOption()))
        problem = readFrameRange(parser.value(o.render.framesOption()), play.first, play.last);
    if (!problem.isEmpty())
        refuse(problem);
    // A rate the DAC cannot play is refused here rather than quietly lowered.
    if (play.scanRate > 0 && DacInfo::fromAddress(play.dac)->protocol == QLatin1String("helios")
        && !Helios::rateProblem(quint32(play.scanRate)).isEmpty())
        refuse(Helios::rateProblem(quint32(play.scanRate)));
    if (parser.isSet(o.once) && parser.isSet(o.loop))
        refuse(QCoreApplication::translate("CommandLine", "Use only one of --once and --loop."));
    if (parser.isSet(o.once))
        play.passes = 1;
    if (parser.isSet(o.loop)) {
        bool ok = false;
        play.passes = parser.value(o.loop).toInt(&ok);
        if (!ok || play.passes < 1)
            refuse(QCoreApplication::translate("CommandLine", "Invalid loop count: %1 (use 1 or more)")
                       .arg(parser.value(o.loop)));
    }
    return request;
}

} // namespace

void usageError(const QString &message, int status)
{
    std::fputs((escapeText(message) + '\n').constData(), stderr);
    std::exit(status);
}

Application applicationFor(int argc, char **argv)
{
    Application needed = Application::Widgets;
    for (int i = 1; i < argc; ++i) {
        // Everything behind "--" is a file name.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--render") == 0 || std::strncmp(argv[i], "--render=", 9) == 0)
            return Application::OffscreenWidgets;
        for (const char *option : coreOptions) {
            const size_t length = std::strlen(option);
            // Exactly the option, or the option with its value after "=".
            if (std::strncmp(argv[i], option, length) == 0 && (argv[i][length] == '\0' || argv[i][length] == '='))
                needed = Application::Core;
        }
    }
    return needed;
}

std::unique_ptr<QCoreApplication> makeOffscreenApplication(int &argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString current = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!current.isEmpty() && QFileInfo(current).isDir())
        return std::make_unique<QApplication>(argc, argv);

    // Runs killed while they started: their folders are empty, and their
    // process ids are no process's.
    const QDir temporary(QDir::tempPath());
    static const QRegularExpression ours(QStringLiteral("^quorvane-runtime-([1-9][0-9]{0,8})-[A-Za-z0-9]{6}$"));
    for (const QString &name : temporary.entryList({QStringLiteral("quorvane-runtime-*")}, QDir::Dirs | QDir::Hidden)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const pid_t owner = pid_t(match.captured(1).toInt());
        struct stat status;
        const QByteArray path = QFile::encodeName(temporary.filePath(name));
        if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH && ::lstat(path.constData(), &status) == 0
            && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid())
            ::rmdir(path.constData()); // only when empty
    }

    std::unique_ptr<QCoreApplication> app;
    {
        const QTemporaryDir folder(temporary.filePath(QStringLiteral("quorvane-runtime-%1-XXXXXX").arg(::getpid())));
        if (folder.isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
        app = std::make_unique<QApplication>(argc, argv);
    }
    return app;
}

void installEnglishPlurals()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    auto *plurals = new QTranslator(QCoreApplication::instance());
    if (plurals->load(QStringLiteral(":/i18n/quorvane_en.qm")))
        QCoreApplication::installTranslator(plurals);
    else
        delete plurals;
}

Request parse(const QStringList &arguments)
{
    installEnglishPlurals();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine",
                                    "Viewer for laser-show frame files (ILDA, pictures, catalogs, "
                                    "animations)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption info(QStringLiteral("info"),
                                  QCoreApplication::translate("CommandLine", "Print the sections of <file> and exit."));
    const QCommandLineOption dump(
        QStringLiteral("dump"),
        QCoreApplication::translate("CommandLine", "Print every point of every frame of <file> and exit."));
    const QCommandLineOption stats(
        QStringLiteral("stats"),
        QCoreApplication::translate("CommandLine",
                                    "Print the scan figures and warnings of every frame of <file> and "
                                    "exit."));
    const QCommandLineOption scanRate(
        QStringLiteral("scan-rate"),
        QCoreApplication::translate("CommandLine",
                                    "The scan rate --stats assumes, in points per second (default "
                                    "30000); with --render, the rate that times an animation's "
                                    "frames; with --play, the rate the DAC scans at (1000 to 100000)."),
        QStringLiteral("pps"), QString::number(FrameStats::DefaultScanRate));
    const QCommandLineOption render(
        QStringLiteral("render"),
        QCoreApplication::translate("CommandLine",
                                    "Draw one frame of <file> as the views show it into a PNG image "
                                    "and exit."),
        QStringLiteral("file"));
    const QCommandLineOption output(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QCoreApplication::translate("CommandLine",
                                    "The image --render writes (.png, .jpg or .jpeg; several frames: see --frames), "
                                    "or the file --convert writes."),
        QStringLiteral("image"));
    const QCommandLineOption frame(
        QStringLiteral("frame"), QCoreApplication::translate("CommandLine", "The frame to render, from 1 (default 1)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption view(
        QStringLiteral("view"),
        QCoreApplication::translate("CommandLine",
                                    "The view to render: front, side, top, perspective or all "
                                    "(default front)."),
        QStringLiteral("view"), QStringLiteral("front"));
    const QCommandLineOption size(
        QStringLiteral("size"),
        QCoreApplication::translate("CommandLine", "The image size in pixels (default 650x650)."),
        QStringLiteral("WxH"), QStringLiteral("650x650"));
    const QCommandLineOption blanked(QStringLiteral("blanked"),
                                     QCoreApplication::translate("CommandLine", "Render the blanked moves too."));
    const QCommandLineOption noDots(QStringLiteral("no-dots"),
                                    QCoreApplication::translate("CommandLine", "Render no dots on the points."));
    const QCommandLineOption convert(
        QStringLiteral("convert"),
        QCoreApplication::translate("CommandLine", "Write the frames of <file> as one ILDA file (-o) and exit."),
        QStringLiteral("file"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QCoreApplication::translate("CommandLine",
                                    "The ILDA format --convert writes: 0, 1, 4 or 5 (default 4 when "
                                    "any point has a z other than 0, else 5)."),
        QStringLiteral("code"));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QCoreApplication::translate("CommandLine", "Check <file> against the ILDA standard and exit."),
        QStringLiteral("file"));
    parser.addOption(convert);
    parser.addOption(format);
    parser.addOption(check);
    const QCommandLineOption thumbnail = Thumbnail::requestOption();
    const QCommandLineOption thumbnailSize = Thumbnail::sizeOption();
    const RenderOptions renderOptions;
    parser.addOption(info);
    parser.addOption(dump);
    parser.addOption(stats);
    parser.addOption(scanRate);
    parser.addOption(render);
    parser.addOption(output);
    parser.addOption(frame);
    parser.addOption(view);
    parser.addOption(size);
    parser.addOption(blanked);
    parser.addOption(noDots);
    parser.addOption(thumbnail);
    parser.addOption(thumbnailSize);
    renderOptions.addTo(parser);
    const QCommandLineOption dacs(
        QStringLiteral("dacs"),
        QCoreApplication::translate("CommandLine",
                                    "List the laser DACs heard on the network and the Helios DACs plugged in by "
                                    "USB (protocol, address, name, maximum rate, buffer, state) and exit."));
    const QCommandLineOption wait(
        QStringLiteral("wait"),
        QCoreApplication::translate("CommandLine", "How long --dacs listens, in milliseconds (default 1500)."),
        QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption play(
        QStringLiteral("play"),
        QCoreApplication::translate("CommandLine",
                                    "Play <file> on a laser DAC (--dac) without a window: dark unless --arm, "
                                    "until the end (--once, --loop) or Ctrl+C, ending with the stop command. "
                                    "The projector profile saved in the window for that DAC applies. "
                                    "Exit status 0 when played, 1 on a fault of the DAC, 2 on a usage error."),
        QStringLiteral("file"));
    const QCommandLineOption dac(
        QStringLiteral("dac"),
        QCoreApplication::translate(
            "CommandLine",
            "The DAC --play plays on: etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME (a "
            "Helios USB DAC by the name --dacs lists; helios:// alone: the first one plugged in)."),
        QStringLiteral("url"));
    const QCommandLineOption arm(
        QStringLiteral("arm"),
        QCoreApplication::translate("CommandLine",
                                    "Let --play light the laser (also clears a DAC's emergency stop); without it "
                                    "every point goes out dark."));
    const QCommandLineOption once(QStringLiteral("once"),
                                  QCoreApplication::translate("CommandLine", "Play the frames once, then stop."));
    const QCommandLineOption loop(
        QStringLiteral("loop"),
        QCoreApplication::translate("CommandLine", "Play the frames <n> times, then stop (default: until Ctrl+C)."),
        QStringLiteral("n"));
    for (const QCommandLineOption *option : {&dacs, &wait, &play, &dac, &arm, &once, &loop})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("CommandLine", "The file to open."));
    if (asksForOutput(arguments)) {
        if (!parser.parse(arguments))
            usageError(parser.errorText(), UsageErrorStatus);
        if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))
            || parser.isSet(QStringLiteral("help-all")))
            parser.process(arguments);
        const OutputOptions options{dacs, wait, play, dac, arm, once, loop, scanRate, renderOptions};
        return parseOutput(parser, options,
                           {&info, &dump, &stats, &render, &convert, &check, &thumbnail, &output, &frame, &view, &size,
                            &blanked, &noDots, &format, &thumbnailSize, &renderOptions.beamOption()});
    }
    parser.process(arguments);
    if (parser.isSet(wait))
        usageError(QCoreApplication::translate("CommandLine", "--wait goes only with --dacs."), UsageErrorStatus);
    for (const QCommandLineOption *option : {&dac, &arm, &once, &loop}) {
        if (parser.isSet(*option))
            usageError(QCoreApplication::translate("CommandLine", "--%1 goes only with --play.")
                           .arg(option->names().constLast()),
                       UsageErrorStatus);
    }

    Request request;
    request.fileName = parser.positionalArguments().value(0);
    if (parser.isSet(stats)) {
        if (parser.isSet(info) || parser.isSet(dump) || parser.isSet(render))
            usageError(QCoreApplication::translate("CommandLine",
                                                   "Use --stats alone, without --info, --dump or "
                                                   "--render."));
        if (request.fileName.isEmpty())
            usageError(QCoreApplication::translate("CommandLine", "No file given."));
        bool ok = false;
        request.scanRate = parser.value(scanRate).toInt(&ok);
        if (!ok || !FrameStats::isValidScanRate(request.scanRate))
            usageError(QCoreApplication::translate("CommandLine",
                                                   "Invalid scan rate: %1 (use %2 to %3 points per "
                                                   "second)")
                           .arg(parser.value(scanRate))
                           .arg(FrameStats::MinScanRate)
                           .arg(FrameStats::MaxScanRate));
        request.mode = Mode::Stats;
    } else if (parser.isSet(scanRate) && !parser.isSet(render)) {
        usageError(QCoreApplication::translate("CommandLine", "--scan-rate goes only with --stats."));
    }
    if (parser.isSet(thumbnail)) {
        if (parser.isSet(info) || parser.isSet(dump) || parser.isSet(render) || parser.isSet(stats)
            || parser.isSet(convert) || parser.isSet(check))
            usageError(QCoreApplication::translate(
                "CommandLine", "Use --thumbnail without --info, --dump, --stats, --render, --convert and --check."));
        const QStringList files = parser.positionalArguments();
        if (files.size() != 2)
            usageError(QCoreApplication::translate("CommandLine",
                                                   "--thumbnail needs a file and an output image: "
                                                   "--thumbnail -s SIZE FILE OUT.png"));
        bool ok = false;
        const int side = parser.value(thumbnailSize).toInt(&ok);
        if (!ok || side < 1 || side > Thumbnail::MaxSize)
            usageError(QCoreApplication::translate("CommandLine", "Invalid thumbnail size: %1 (use 1 to %2)")
                           .arg(parser.value(thumbnailSize))
                           .arg(Thumbnail::MaxSize));
        request.render.outputFile = files.at(1);
        request.render.size = QSize(side, side);
    } else if (parser.isSet(thumbnailSize)) {
        usageError(QCoreApplication::translate("CommandLine", "-s goes only with --thumbnail."));
    }
    if (parser.isSet(render) && (parser.isSet(info) || parser.isSet(dump)))
        usageError(QCoreApplication::translate("CommandLine", "Use only one of --info, --dump and --render."));
    if (parser.isSet(info) || parser.isSet(dump)) {
        if (parser.isSet(info) && parser.isSet(dump)) {
            std::fputs(qPrintable(QCoreApplication::translate("CommandLine", "Use only one of --info and --dump.\n")),
                       stderr);
            std::exit(1);
        }
        if (request.fileName.isEmpty()) {
            std::fputs(qPrintable(QCoreApplication::translate("CommandLine", "No file given.\n")), stderr);
            std::exit(1);
        }
        request.mode = parser.isSet(info) ? Mode::Info : Mode::Dump;
    }
    if (parser.isSet(format) && !parser.isSet(convert))
        usageError(QCoreApplication::translate("CommandLine", "--format goes only with --convert."));
    if (parser.isSet(convert) || parser.isSet(check)) {
        if (int(parser.isSet(convert)) + int(parser.isSet(check)) + int(parser.isSet(render)) + int(parser.isSet(info))
                + int(parser.isSet(dump)) + int(parser.isSet(stats))
            > 1)
            usageError(QCoreApplication::translate(
                "CommandLine", "Use only one of --info, --dump, --stats, --render, --convert and --check."));
        request.mode = parser.isSet(convert) ? Mode::Convert : Mode::Check;
        request.fileName = parser.value(parser.isSet(convert) ? convert : check);
        if (request.fileName.isEmpty())
            usageError(QCoreApplication::translate("CommandLine", "No file given."));
        request.convert.outputFile = parser.value(output);
        if (parser.isSet(convert) && request.convert.outputFile.isEmpty())
            usageError(QCoreApplication::translate("CommandLine", "No output file given (-o OUT.ild)."));
        if (parser.isSet(format)) {
            bool ok = false;
            request.convert.format = parser.value(format).toInt(&ok);
            if (!ok
                || (request.convert.format != 0 && request.convert.format != 1 && request.convert.format != 4
                    && request.convert.format != 5))
                usageError(QCoreApplication::translate("CommandLine", "Invalid format: %1 (use 0, 1, 4 or 5)")
                               .arg(parser.value(format)));
        }
    }
    if (parser.isSet(render)) {
        request.mode = Mode::Render;
        request.fileName = parser.value(render);
        RenderRequest &options = request.render;
        options.outputFile = parser.value(output);
        if (request.fileName.isEmpty())
            usageError(QCoreApplication::translate("CommandLine", "No file given."));
        if (options.outputFile.isEmpty())
            usageError(QCoreApplication::translate("CommandLine", "No output image given (-o OUT.png)."));
        bool ok = false;
        options.frame = parser.value(frame).toInt(&ok);
        if (!ok || options.frame < 1)
            usageError(QCoreApplication::translate("CommandLine", "Invalid frame number: %1").arg(parser.value(frame)));
        options.view = parser.value(view);
        ViewRenderer::Layout layout;
        if (!renderLayout(options.view, layout))
            usageError(QCoreApplication::translate("CommandLine",
                                                   "Unknown view: %1 (use front, side, top, "
                                                   "perspective or all)")
                           .arg(options.view));
        static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
        const QRegularExpressionMatch match = sizePattern.match(parser.value(size));
        const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (width < 1 || height < 1 || width > MaxRenderSide || height > MaxRenderSide)
            usageError(QCoreApplication::translate("CommandLine", "Invalid size: %1 (use WxH, each from 1 to %2)")
                           .arg(parser.value(size))
                           .arg(MaxRenderSide));
        options.size = QSize(width, height);
        options.showBlankedLines = parser.isSet(blanked);
        options.showDots = !parser.isSet(noDots);
        renderOptions.read(parser, parser.isSet(frame), scanRate, options);
    } else {
        for (const QCommandLineOption *renderOnly : {&output, &frame, &view, &size, &blanked, &noDots}) {
            if (parser.isSet(*renderOnly) && !(renderOnly == &output && parser.isSet(convert)))
                usageError(QCoreApplication::translate("CommandLine", "--%1 goes only with --render.")
                               .arg(renderOnly->names().constLast()));
        }
        renderOptions.refuseWithout(parser);
    }
    if (parser.isSet(thumbnail))
        request.mode = Mode::Thumbnail;
    return request;
}

int printInfo(const QString &fileName, QIODevice &out, QIODevice &err)
{
    InfoRowList rows;
    if (!loadQuietly(fileName, rows, err))
        return 1;

    QByteArray text = "Format\tName\tCompany\tRecords\tProjector\n";
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < 5; ++column) {
            if (column > 0)
                text += '\t';
            text += escapeText(rows.cellText(row, column));
        }
        text += '\n';
    }
    const FrameDocument &document = FrameDocument::instance();
    qint64 points = 0;
    for (const Frame &frame : document.frames())
        points += frame.pointCount();
    text += QByteArray::number(document.frameCount()) + " frames, " + QByteArray::number(points) + " points\n";
    out.write(text);
    return 0;
}

int printDump(const QString &fileName, QIODevice &out, QIODevice &err)
{
    InfoRowList rows;
    if (!loadQuietly(fileName, rows, err))
        return 1;

    QByteArray text;
    const QList<Frame> &frames = FrameDocument::instance().frames();
    for (int f = 0; f < frames.size(); ++f) {
        const Frame &frame = frames.at(f);
        const FramePoint *points = frame.constData();
        for (int i = 0; i < frame.pointCount(); ++i) {
            const FramePoint &p = points[i];
            appendNumber(text, f + 1);
            for (int value : {int(p.x), int(p.y), int(p.z), int(p.blanked), int(p.red), int(p.green), int(p.blue)}) {
                text += '\t';
                appendNumber(text, value);
            }
            text += '\n';
            if (text.size() > (1 << 20)) {
                out.write(text);
                text.clear();
            }
        }
    }
    out.write(text);
    return 0;
}

int printStats(const QString &fileName, int scanRate, QIODevice &out, QIODevice &err)
{
    InfoRowList rows;
    if (!loadQuietly(fileName, rows, err))
        return 1;

    // Every processor helps: the figures take about as long as the load.
    const std::vector<FrameStats::Figures> figures = FrameStats::analyzeAll(
        FrameDocument::instance().frames(), nullptr, int(std::max(1u, std::thread::hardware_concurrency())));
    // Written in pieces of a megabyte from one buffer that keeps its room:
    // appending to a growing array moves all of it, again and again.
    constexpr qsizetype Piece = 1 << 20;
    QByteArray text;
    text.reserve(Piece + 1024);
    text += FrameStats::headerLine();
    for (size_t f = 0; f < figures.size(); ++f) {
        FrameStats::appendLine(text, int(f) + 1, figures[f], scanRate);
        if (text.size() > Piece) {
            out.write(text);
            text.truncate(0);
        }
    }
    out.write(text);
    return 0;
}

int renderImage(const QString &fileName, const RenderRequest &render, QIODevice &err)
{
    ViewRenderer::Layout layout;
    if (!renderLayout(render.view, layout)) {
        err.write(escapeText(QCoreApplication::translate("CommandLine", "Unknown view: %1").arg(render.view)) + '\n');
        return 1;
    }
    InfoRowList rows;
    if (!loadQuietly(fileName, rows, err))
        return 1;
    const FrameDocument &document = FrameDocument::instance();
    if (render.frame < 1 || render.frame > document.frameCount()) {
        err.write(
            escapeText(QCoreApplication::translate("CommandLine", "Frame %1 is out of range: the file has %n frame(s).",
                                                   nullptr, document.frameCount())
                           .arg(render.frame))
            + '\n');
        return 1;
    }
    int first = render.frame;
    int last = render.frame;
    if (!renderRange(render, document.frameCount(), first, last, err))
        return 1;
    // Display options and navigation as on a first start.
    ViewRenderer::Scene scene = ViewRenderer::freshScene(layout, render.size);
    scene.options.showBlankedLines = render.showBlankedLines;
    scene.options.showDots = render.showDots;
    scene.options.beamLook = render.beamLook;
    if (first != last || isSeveralFramesOutput(render.outputFile))
        return renderFrames(render, fileName, scene, first, last, err);
    if (scene.options.beamLook)
        scene.options.beamLightSpread = document.lightSpread();
    const QImage image = ViewRenderer::render(document.frames().at(first - 1), scene);

    if (image.isNull()) {
        err.write(
            escapeText(QCoreApplication::translate("CommandLine", "Cannot write the image %1.").arg(render.outputFile))
            + '\n');
        return 1;
    }
    const QString failure
        = Export::writeImage(image, render.outputFile, AnimationEncoders::imageFormat(render.outputFile), fileName);
    if (!failure.isEmpty()) {
        err.write(escapeText(failure) + '\n');
        return 1;
    }
    return 0;
}

int run(const Request &request)
{
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    switch (request.mode) {
    case Mode::Info:
        return printInfo(request.fileName, out, err);
    case Mode::Dump:
        return printDump(request.fileName, out, err);
    case Mode::Stats:
        return printStats(request.fileName, request.scanRate, out, err);
    case Mode::Render:
        return renderImage(request.fileName, request.render, err);
    case Mode::Convert:
        return convertFile(request.fileName, request.convert, err);
    case Mode::Check:
        return checkFile(request.fileName, out, err);
    case Mode::Thumbnail:
        return Thumbnail::write(request.fileName, request.render.size.width(), request.render.outputFile, err);
    case Mode::Dacs:
        return listDacs(request.dacsWaitMs, out, err);
    case Mode::Play:
        return playFile(request.fileName, request.play, err);
    case Mode::Window:
        break;
    }
    return 0;
}

} // namespace CommandLine
