// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "app/commandline.h"
#include "views/viewgrid.h"

#include <QCommandLineOption>

class QCommandLineParser;
class QIODevice;

// --render beyond one frame: --frames, --fps, --scan-rate and --beam, and
// the writing of series and animations; the options and the interruption
// that --play shares with it.
namespace CommandLine {

class RenderOptions
{
public:
    RenderOptions();
    void addTo(QCommandLineParser &parser) const;
    // Reads the options into render (frameGiven: --frame was given;
    // scanRate: the --scan-rate option, which --stats shares). Usage errors
    // print and end the process with status 1.
    void read(const QCommandLineParser &parser, bool frameGiven, const QCommandLineOption &scanRate,
              RenderRequest &render) const;
    // A usage error when any of them is given without --render (--scan-rate
    // is refused by the caller, as it goes with --stats too).
    void refuseWithout(const QCommandLineParser &parser) const;

    // --frames and --fps, which --play shares.
    const QCommandLineOption &framesOption() const { return m_frames; }
    const QCommandLineOption &fpsOption() const { return m_fps; }
    const QCommandLineOption &beamOption() const { return m_beam; }

private:
    QCommandLineOption m_frames;
    QCommandLineOption m_fps;
    QCommandLineOption m_beam;
};

// True for output names that hold several frames: an animation or a series.
bool isSeveralFramesOutput(const QString &fileName);

// The values --render and --play share, each read into its variable; the
// usage error's message when the value is no good, else empty.
// --frames: all, A-B or N, 1-based; last 0 means up to the last frame.
QString readFrameRange(const QString &value, int &first, int &last);
// --fps: frames per second, as playback offers them.
QString readFps(const QString &value, int &fps);
// --scan-rate: points per second, as playback offers them.
QString readScanRate(const QString &value, int &scanRate);

// The 1-based range render asks for in a file of frameCount frames; false
// (with the message on err) when it is out of range or does not fit the
// output name.
bool renderRange(const RenderRequest &render, int frameCount, int &first, int &last, QIODevice &err);

// Writes frames first to last (1-based) of the loaded document, read from
// readFile, as the series or animation render.outputFile names, each drawn
// as scene says. Returns the exit status.
int renderFrames(const RenderRequest &render, const QString &readFile, const ViewRenderer::Scene &scene, int first,
                 int last, QIODevice &err);

} // namespace CommandLine
