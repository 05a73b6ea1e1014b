#include "app/commandline.h"

#include "model/framedocument.h"
#include "ui/dialogs.h"
#include "ui/infowindow.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace CommandLine {

namespace {

const char *const noDisplayOptions[] = {"--info", "--dump", "--help", "-h", "--version", "-v"};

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
    parser.addOption(info);
    parser.addOption(dump);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("CommandLine", "The file to open."));
    parser.process(arguments);

    Request request;
    request.fileName = parser.positionalArguments().value(0);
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
    case Mode::Window:
        break;
    }
    return 0;
}

} // namespace CommandLine
