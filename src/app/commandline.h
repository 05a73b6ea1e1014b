// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framestats.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class InfoRowSink;
struct DacInfo;
class QCoreApplication;
class QIODevice;

// The command-line side of the program: inspecting a file without a window.
//
//   quorvane --info FILE   the Information table, then "N frames, M points"
//   quorvane --dump FILE   every point of every frame, one line each
//   quorvane --stats FILE [--scan-rate PPS]
//                          the scan figures and warnings of every frame, one line each
//   quorvane --render FILE -o OUT.png [--frame N] [--view front|side|top|perspective|all]
//            [--size WxH] [--blanked] [--no-dots] [--beam]
//                          one frame drawn exactly as the window's views draw it
//   quorvane --render FILE -o OUT [--frames all|A-B|N] [--fps R | --scan-rate PPS] ...
//                          several frames: OUT with a number pattern (frame%04d.png)
//                          for a series of PNG images, or an animation (.gif, .mp4, .webm)
//   quorvane --convert FILE -o OUT.ild [--format 0|1|4|5]
//                          the loaded frames written as one ILDA file
//   quorvane --check FILE  the file's departures from the ILDA standard
//   quorvane --thumbnail -s SIZE FILE OUT.png
//                          the thumbnail of a file for file managers
//   quorvane --dacs [--wait MS]
//                          the DACs heard on the network, one line each
//   quorvane --play FILE --dac etherdream://HOST[:PORT]|idn://HOST[:PORT][/SERVICE]|helios://NAME [--arm]
//            [--scan-rate PPS] [--fps R] [--frames RANGE] [--once | --loop N]
//                          the frames played on a DAC, dark unless --arm; with --fps
//                          each frame lasts its time, scanned at --scan-rate
//
// A bare FILE argument is the file to open in the window.
namespace CommandLine {

enum class Mode { Window, Info, Dump, Render, Stats, Convert, Check, Thumbnail, Dacs, Play };

// What --render draws and where.
struct RenderRequest
{
    QString outputFile;
    int frame = 1;                          // 1-based
    QString view = QStringLiteral("front"); // front, side, top, perspective or all
    QSize size = QSize(650, 650);
    bool showBlankedLines = false;
    bool showDots = true;
    bool beamLook = false;
    // Several frames (--frames): the range, 1-based; lastFrame 0 means up to
    // the file's last frame. Without --frames, the range is `frame` alone,
    // or every frame for an animation or a series.
    bool frameRange = false;
    int lastFrame = 0;
    int fps = 30;     // animations: output frames per second
    int scanRate = 0; // animations timed by the scanner's rate (points per second); 0: by fps
};

// What --convert writes.
struct ConvertRequest
{
    QString outputFile;
    int format = -1; // 0, 1, 4 or 5; -1: 4 when any point has a z other than 0, else 5
};

// What --play plays and where.
struct PlayRequest
{
    QString dac;      // etherdream://HOST[:PORT] or idn://HOST[:PORT][/SERVICE] as given
    bool arm = false; // light; without it every point goes out dark
    int scanRate = 0; // points per second; 0: the default rate
    int fps = 0;      // frames per second (each frame scanned whole, at scanRate, until its time is up); 0: by scan rate
    int first = 1;    // the range, 1-based; last 0 means up to the file's last frame
    int last = 0;
    int passes = 0; // times the range is played; 0: until interrupted
};

// Status of a run that was used wrongly (--play, --dacs).
constexpr int UsageErrorStatus = 2;

struct Request
{
    Mode mode = Mode::Window;
    QString fileName;                           // the file to inspect, or to open in the window
    RenderRequest render;                       // also the output image and size of a thumbnail
    int scanRate = FrameStats::DefaultScanRate; // points per second, for --stats
    ConvertRequest convert;
    PlayRequest play;
    int dacsWaitMs = 1500; // --dacs: how long to listen
};

// The application object a run needs, judged from argv before any exists:
// the window needs widgets on the display; --render draws the views into an
// image, widgets on the offscreen platform, which needs no display; --info,
// --dump, --help and --version need nothing but the core, so they run
// whatever the display variables say.
enum class Application { Widgets, OffscreenWidgets, Core };
Application applicationFor(int argc, char **argv);

// The application object of runs that draw off screen (--render): widgets
// on the offscreen platform, the same with or without a display. They may
// run where the session's runtime folder is missing, as in a sandbox in which
// only an empty /tmp is writable and must be left empty, while Qt's platform
// start-up asks for one and would make /tmp/runtime-USER and leave it. Then a
// private one, "quorvane-runtime-PID-XXXXXX" in the temporary folder, serves
// the start-up alone and is gone before anything else runs, so that a killed
// run leaves none; those of killed runs that were starting are removed.
std::unique_ptr<QCoreApplication> makeOffscreenApplication(int &argc, char **argv);

// Drops debug, info and warning messages; used where the output is read by
// scripts. Critical and fatal messages still reach standard error.
void quietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Text as the command-line modes write it: printableText() in UTF-8. Control
// characters are escaped ("\t", "\n", "\xHH" for the others, C1 controls
// included) and so is the backslash ("\\"), so that a name from a file can
// neither split nor forge an output line nor reach the terminal as an escape
// sequence. Printable text stays as it is.
QByteArray escapeText(const QString &text);

// Writes message (escaped) and a line end to standard error and ends the
// program with status (1, or 2 for the laser output's modes): a command
// line it cannot run.
[[noreturn]] void usageError(const QString &message, int status = 1);

// The English plural forms of the texts that count with %n ("1 frame", "2
// frames"), installed once. parse() installs them first of all translations:
// the command line prints English in every language, and a translation the
// window installs later comes before them.
void installEnglishPlurals();

// Parses the application's arguments. Handles --help, --version and usage
// errors itself (they print and exit the process).
Request parse(const QStringList &arguments);

// Loads fileName through the normal front end, with reader messages going to
// err instead of a message box; returns the process exit status.
int printInfo(const QString &fileName, QIODevice &out, QIODevice &err);
int printDump(const QString &fileName, QIODevice &out, QIODevice &err);
// The figures of every frame at scanRate points per second, tab-separated,
// after a line of column names.
int printStats(const QString &fileName, int scanRate, QIODevice &out, QIODevice &err);

// Loads fileName and writes the image of one frame that render asks for;
// messages go to err. Returns the process exit status.
int renderImage(const QString &fileName, const RenderRequest &render, QIODevice &err);

// Loads fileName through the normal front end, with the reader's message
// going to err instead of a message box. Returns whether it loaded.
bool loadQuietly(const QString &fileName, InfoRowSink &rows, QIODevice &err);

// Loads fileName and writes its frames as one ILDA file; what the format
// cannot hold is listed on err, one line per kind. Returns the exit status.
int convertFile(const QString &fileName, const ConvertRequest &convert, QIODevice &err);

// Checks fileName against the ILDA standard: one line per finding on out,
// "OFFSET<TAB>error|warning<TAB>text", then "N errors, M warnings". Returns
// 0 without errors, 1 with errors, 2 when the file cannot be read (the
// reason on err).
int checkFile(const QString &fileName, QIODevice &out, QIODevice &err);

// Listens for DACs for waitMs and lists those heard on out, tab-separated
// after a header line: protocol, address, name, max-rate, buffer, state.
int listDacs(int waitMs, QIODevice &out, QIODevice &err);
// What --dacs prints of these devices: the header line, then one line each,
// texts escaped, an empty field for a rate or buffer the DAC does not report.
QByteArray dacsTable(const QList<DacInfo> &devices);

// Loads fileName and plays it on the DAC play names until the range has
// been played as often as asked, a fault, or SIGINT or SIGTERM; the light
// ends with the stop command in every case. Returns 0 when played to the end
// or interrupted, 1 on a fault or a file that cannot be read (the reason on
// err), 2 for a range the file does not have.
int playFile(const QString &fileName, const PlayRequest &play, QIODevice &err);

// Runs a non-window request against standard output and standard error.
int run(const Request &request);

} // namespace CommandLine
