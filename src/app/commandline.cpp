#include "app/commandline.h"
#include "app/commandline_render.h"

#include "model/framedocument.h"
#include "ui/dialogs.h"
#include "ui/infowindow.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>

namespace CommandLine {

namespace {

const char *const noDisplayOptions[] = {"--info", "--dump", "--render", "--help", "-h", "--version", "-v"};

// Largest width or height --render accepts: keeps the image within memory.
constexpr int MaxRenderSide = 8192;

[[noreturn]] void usageError(const QString &message)
{
    std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
    std::exit(1);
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

// Loads fileName into the process's document; on failure writes the
// reader's message to err. Returns whether the load succeeded.
bool loadQuietly(const QString &fileName, InfoWindow &infoWindow, QIODevice &err)
{
    QString message;
    const Dialogs::CriticalHandler previous = Dialogs::setCriticalHandler(
        [&message](QWidget *, const QString &, const QString &text) { message = text; });
    const bool loaded = FrameDocument::instance().load(fileName, infoWindow, nullptr);
    Dialogs::setCriticalHandler(previous);
    if (!loaded)
        err.write(message.toUtf8() + '\n');
    return loaded;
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

} // namespace

bool wantsNoDisplay(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : noDisplayOptions) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
        if (std::strncmp(argv[i], "--render=", 9) == 0)
            return true;
    }
    return false;
}

void quietMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

Request parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Viewer for laser-show frame files (ILDA, pictures, catalogs, "
                                                   "animations)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption info(QStringLiteral("info"),
                                  QCoreApplication::translate("CommandLine", "Print the sections of <file> and exit."));
    const QCommandLineOption dump(
        QStringLiteral("dump"),
        QCoreApplication::translate("CommandLine", "Print every point of every frame of <file> and exit."));
    const QCommandLineOption render(
        QStringLiteral("render"),
        QCoreApplication::translate("CommandLine", "Draw one frame of <file> as the views show it into a PNG image "
                                                   "and exit."),
        QStringLiteral("file"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QCoreApplication::translate("CommandLine", "The image --render writes."),
                                    QStringLiteral("image"));
    const QCommandLineOption frame(QStringLiteral("frame"),
                                   QCoreApplication::translate("CommandLine", "The frame to render, from 1 (default 1)."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption view(
        QStringLiteral("view"),
        QCoreApplication::translate("CommandLine", "The view to render: front, side, top, perspective or all "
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
    const RenderOptions renderOptions;
    parser.addOption(info);
    parser.addOption(dump);
    parser.addOption(render);
    parser.addOption(output);
    parser.addOption(frame);
    parser.addOption(view);
    parser.addOption(size);
    parser.addOption(blanked);
    parser.addOption(noDots);
    renderOptions.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("CommandLine", "The file to open."));
    parser.process(arguments);

    Request request;
    request.fileName = parser.positionalArguments().value(0);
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
            usageError(QCoreApplication::translate("CommandLine", "Unknown view: %1 (use front, side, top, "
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
        renderOptions.read(parser, parser.isSet(frame), options);
    } else {
        for (const QCommandLineOption *renderOnly : {&output, &frame, &view, &size, &blanked, &noDots}) {
            if (parser.isSet(*renderOnly))
                usageError(QCoreApplication::translate("CommandLine", "--%1 goes only with --render.")
                               .arg(renderOnly->names().constLast()));
        }
        renderOptions.refuseWithout(parser);
    }
    return request;
}

int printInfo(const QString &fileName, QIODevice &out, QIODevice &err)
{
    InfoWindow infoWindow;
    if (!loadQuietly(fileName, infoWindow, err))
        return 1;

    QByteArray text = "Format\tName\tCompany\tRecords\tProjector\n";
    for (int row = 0; row < infoWindow.rowCount(); ++row) {
        for (int column = 0; column < 5; ++column) {
            if (column > 0)
                text += '\t';
            text += infoWindow.cellText(row, column).toUtf8();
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
    InfoWindow infoWindow;
    if (!loadQuietly(fileName, infoWindow, err))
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

int renderImage(const QString &fileName, const RenderRequest &render, QIODevice &err)
{
    ViewRenderer::Layout layout;
    if (!renderLayout(render.view, layout)) {
        err.write(QCoreApplication::translate("CommandLine", "Unknown view: %1").arg(render.view).toUtf8() + '\n');
        return 1;
    }
    InfoWindow infoWindow;
    if (!loadQuietly(fileName, infoWindow, err))
        return 1;
    FrameDocument &document = FrameDocument::instance();
    if (render.frame < 1 || render.frame > document.frameCount()) {
        err.write(QCoreApplication::translate("CommandLine", "Frame %1 is out of range: the file has %n frame(s).",
                                              nullptr, document.frameCount())
                      .arg(render.frame)
                      .toUtf8()
                  + '\n');
        return 1;
    }
    int first = render.frame;
    int last = render.frame;
    if (!renderRange(render, document.frameCount(), first, last, err))
        return 1;
    document.setCurrentIndex(first - 1);
    // Display options and navigation as on a first start, for this run only.
    const bool showBlankedLines = document.showBlankedLines();
    const bool showDots = document.showDots();
    const ViewState savedState = viewState();
    document.setShowBlankedLines(render.showBlankedLines);
    document.setShowDots(render.showDots);
    viewState() = ViewState();
    rebuildRotation();
    switch (layout) {
    case ViewRenderer::Layout::Side:
        viewState().activeView = ViewSide;
        break;
    case ViewRenderer::Layout::Top:
        viewState().activeView = ViewTop;
        break;
    case ViewRenderer::Layout::Perspective:
        viewState().activeView = ViewPerspective;
        break;
    default:
        viewState().activeView = ViewFront;
        break;
    }
    const bool beamLook = ViewRenderer::beamLook();
    ViewRenderer::setBeamLook(render.beamLook);
    if (first != last || isSeveralFramesOutput(render.outputFile)) {
        const int status = renderFrames(render, layout, first, last, err);
        ViewRenderer::setBeamLook(beamLook);
        document.setShowBlankedLines(showBlankedLines);
        document.setShowDots(showDots);
        viewState() = savedState;
        return status;
    }
    const QImage image = ViewRenderer::renderDocument(layout, render.size);
    ViewRenderer::setBeamLook(beamLook);
    document.setShowBlankedLines(showBlankedLines);
    document.setShowDots(showDots);
    viewState() = savedState;

    if (image.isNull() || !image.save(render.outputFile, "PNG")) {
        err.write(QCoreApplication::translate("CommandLine", "Cannot write the image %1.")
                      .arg(render.outputFile)
                      .toUtf8()
                  + '\n');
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
    case Mode::Render:
        return renderImage(request.fileName, request.render, err);
    case Mode::Window:
        break;
    }
    return 0;
}

} // namespace CommandLine
