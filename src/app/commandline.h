#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QIODevice;

// The command-line side of the program: inspecting a file without a window.
//
//   quorvane --info FILE   the Information table, then "N frames, M points"
//   quorvane --dump FILE   every point of every frame, one line each
//   quorvane --render FILE -o OUT.png [--frame N] [--view front|side|top|perspective|all]
//            [--size WxH] [--blanked] [--no-dots] [--beam]
//                          one frame drawn exactly as the window's views draw it
//   quorvane --render FILE -o OUT [--frames all|A-B|N] [--fps R | --scan-rate PPS] ...
//                          several frames: OUT with a number pattern (frame%04d.png)
//                          for a series of PNG images, or an animation (.gif, .mp4, .webm)
//
// A bare FILE argument is the file to open in the window.
namespace CommandLine {

enum class Mode { Window, Info, Dump, Render };

// What --render draws and where.
struct RenderRequest
{
    QString outputFile;
    int frame = 1;                     // 1-based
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
    int fps = 30;      // animations: output frames per second
    int scanRate = 0;  // animations timed by the scanner's rate (points per second); 0: by fps
};

struct Request
{
    Mode mode = Mode::Window;
    QString fileName; // the file to inspect, or to open in the window
    RenderRequest render;
};

// True when argv asks for a mode that shows no window. Looked at before the
// application object exists, so that such runs need no display.
bool wantsNoDisplay(int argc, char **argv);

// Drops debug, info and warning messages; used where the output is read by
// scripts. Critical and fatal messages still reach standard error.
void quietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Parses the application's arguments. Handles --help, --version and usage
// errors itself (they print and exit the process).
Request parse(const QStringList &arguments);

// Loads fileName through the normal front end, with reader messages going to
// err instead of a message box; returns the process exit status.
int printInfo(const QString &fileName, QIODevice &out, QIODevice &err);
int printDump(const QString &fileName, QIODevice &out, QIODevice &err);

// Loads fileName and writes the image of one frame that render asks for;
// messages go to err. Returns the process exit status.
int renderImage(const QString &fileName, const RenderRequest &render, QIODevice &err);

// Runs a non-window request against standard output and standard error.
int run(const Request &request);

} // namespace CommandLine
