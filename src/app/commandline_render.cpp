// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/commandline_render.h"

#include "export/animationencoder.h"
#include "export/exporter.h"
#include "export/interruption.h"
#include "model/framestats.h"
#include "ui/playback.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIODevice>
#include <QRegularExpression>

namespace CommandLine {

namespace {

// The rates playback offers.
constexpr int MinFps = Playback::MinFrameRate;
constexpr int MaxFps = Playback::MaxFrameRate;

// The texts share the context "CommandLine" with the rest of the command
// line; a class of its own lets lupdate file them there too.
struct RenderText
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

} // namespace

QString readFrameRange(const QString &value, int &first, int &last)
{
    static const QRegularExpression rangePattern(QStringLiteral("^(?:(all)|(\\d{1,9})(?:-(\\d{1,9}))?)$"));
    const QRegularExpressionMatch match = rangePattern.match(value);
    const QString invalid = RenderText::tr("Invalid frames: %1 (use all, A-B or N)").arg(value);
    if (!match.hasMatch())
        return invalid;
    if (!match.captured(1).isEmpty()) {
        first = 1;
        last = 0;
        return QString();
    }
    first = match.captured(2).toInt();
    last = match.captured(3).isEmpty() ? first : match.captured(3).toInt();
    if (first < 1 || last < first)
        return invalid;
    return QString();
}

QString readFps(const QString &value, int &fps)
{
    bool ok = false;
    fps = value.toInt(&ok);
    if (!ok || fps < MinFps || fps > MaxFps)
        return RenderText::tr("Invalid frame rate: %1 (use %2 to %3)").arg(value).arg(MinFps).arg(MaxFps);
    return QString();
}

QString readScanRate(const QString &value, int &scanRate)
{
    bool ok = false;
    scanRate = value.toInt(&ok);
    if (!ok || !FrameStats::isValidScanRate(scanRate))
        return RenderText::tr("Invalid scan rate: %1 (use %2 to %3)")
            .arg(value)
            .arg(FrameStats::MinScanRate)
            .arg(FrameStats::MaxScanRate);
    return QString();
}

RenderOptions::RenderOptions()
    : m_frames(
        QStringLiteral("frames"),
        RenderText::tr(
            "The frames to render or to play (--play): all, A-B or N. Several frames need an output name with one "
            "number pattern, %d or %0Nd for at least N digits with N from 1 to 9 (frame%04d.png; "
            "%% stands for %), or an animation (.gif, .mp4, .webm)."),
        QStringLiteral("range")),
      m_fps(QStringLiteral("fps"),
            RenderText::tr(
                "Frames per second of an animation or of --play, from 1 to 120 (default 30). A GIF shows at most 50 "
                "frames per second and passes over the others."),
            QStringLiteral("rate"), QStringLiteral("30")),
      m_beam(QStringLiteral("beam"), RenderText::tr("Render the lit segments as light (the beam look)."))
{
}

void RenderOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOption(m_frames);
    parser.addOption(m_fps);
    parser.addOption(m_beam);
}

void RenderOptions::read(const QCommandLineParser &parser, bool frameGiven, const QCommandLineOption &scanRate,
                         RenderRequest &render) const
{
    render.beamLook = parser.isSet(m_beam);
    const QString nameProblem = AnimationEncoders::outputNameProblem(render.outputFile);
    if (!nameProblem.isEmpty())
        usageError(nameProblem);
    const bool animation = AnimationEncoders::kindOf(render.outputFile) == AnimationEncoders::Kind::Animation;
    if (parser.isSet(m_frames)) {
        if (frameGiven)
            usageError(RenderText::tr("Use only one of --frame and --frames."));
        const QString problem = readFrameRange(parser.value(m_frames), render.frame, render.lastFrame);
        if (!problem.isEmpty())
            usageError(problem);
        render.frameRange = true;
    } else if (!frameGiven && isSeveralFramesOutput(render.outputFile)) {
        // An animation or a series holds every frame unless told otherwise.
        render.frameRange = true;
        render.frame = 1;
        render.lastFrame = 0;
    }
    if ((parser.isSet(m_fps) || parser.isSet(scanRate)) && !animation)
        usageError(RenderText::tr("--fps and --scan-rate go only with an animation (.gif, .mp4, .webm)."));
    const QString badFps = readFps(parser.value(m_fps), render.fps);
    if (!badFps.isEmpty())
        usageError(badFps);
    render.scanRate = 0;
    if (parser.isSet(scanRate)) {
        const QString badRate = readScanRate(parser.value(scanRate), render.scanRate);
        if (!badRate.isEmpty())
            usageError(badRate);
    }
}

void RenderOptions::refuseWithout(const QCommandLineParser &parser) const
{
    for (const QCommandLineOption *option : {&m_frames, &m_fps, &m_beam}) {
        if (parser.isSet(*option))
            usageError(RenderText::tr("--%1 goes only with --render.").arg(option->names().constLast()));
    }
}

bool isSeveralFramesOutput(const QString &fileName)
{
    return AnimationEncoders::kindOf(fileName) != AnimationEncoders::Kind::Image;
}

bool renderRange(const RenderRequest &render, int frameCount, int &first, int &last, QIODevice &err)
{
    first = render.frame;
    last = render.frameRange ? (render.lastFrame > 0 ? render.lastFrame : frameCount) : render.frame;
    for (int frame : {first, last}) {
        if (frame < 1 || frame > frameCount) {
            err.write(QCoreApplication::translate("CommandLine", "Frame %1 is out of range: the file has %n frame(s).",
                                                  nullptr, frameCount)
                          .arg(frame)
                          .toUtf8()
                      + '\n');
            return false;
        }
    }
    if (first != last && !isSeveralFramesOutput(render.outputFile)) {
        err.write(
            RenderText::tr("Several frames need a number pattern in the output name (such as frame%04d.png) or an "
                           "animation (.gif, .mp4, .webm): %1")
                .arg(render.outputFile)
                .toUtf8()
            + '\n');
        return false;
    }
    return true;
}

int renderFrames(const RenderRequest &render, const QString &readFile, const ViewRenderer::Scene &scene, int first,
                 int last, QIODevice &err)
{
    Export::Job job;
    job.fileName = render.outputFile;
    job.first = first - 1;
    job.last = last - 1;
    job.view = scene;
    job.timing.fps = render.fps;
    job.timing.scanRate = render.scanRate;
    job.readFile = readFile;
    Export::Result result;
    {
        // Ctrl+C or the system's request to end: the export ends as a
        // cancelled one, and so does the run. Started with one ignored (a
        // background job), the run leaves it ignored.
        const Interruption interruption(Interruption::Ignored::Keep);
        result = Export::writeFrames(job, [&interruption](int, int) { return !interruption.requested(); });
    }
    if (result.outcome == Export::Outcome::Cancelled) {
        err.write(RenderText::tr("Export cancelled.").toUtf8() + '\n');
        return 1;
    }
    if (result.outcome != Export::Outcome::Written) {
        err.write(result.message.toUtf8() + '\n');
        return 1;
    }
    return 0;
}

} // namespace CommandLine
