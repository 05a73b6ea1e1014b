// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "export/exporter.h"

#include "export/animationencoder.h"
#include "formats/outputfile.h"
#include "model/framedocument.h"

#include <QCoreApplication>
#include <QImageWriter>

#include <algorithm>

namespace Export {

Result writeFrames(const Job &job, const Progress &progress)
{
    Result result;
    const FrameDocument &document = FrameDocument::instance();
    const QList<Frame> &frames = document.frames();
    if (job.first < 0 || job.last < job.first || job.last >= frames.size()) {
        result.message = QCoreApplication::translate("Export", "No frames to write.");
        return result;
    }
    result.message = AnimationEncoders::outputNameProblem(job.fileName);
    if (!result.message.isEmpty())
        return result;
    std::unique_ptr<AnimationEncoder> encoder = AnimationEncoders::createEncoder(job.fileName);
    if (!encoder) {
        result.message
            = QCoreApplication::translate("Export", "Cannot write %1: unknown animation format.").arg(job.fileName);
        return result;
    }

    // What is drawn, and for how long.
    std::vector<ExportSchedule::Entry> entries;
    if (AnimationEncoders::kindOf(job.fileName) == AnimationEncoders::Kind::Series) {
        for (int i = job.first; i <= job.last; ++i)
            entries.push_back(ExportSchedule::Entry{i - job.first, i - job.first, 1});
    } else {
        std::vector<int> counts;
        counts.reserve(size_t(job.last - job.first + 1));
        for (int i = job.first; i <= job.last; ++i)
            counts.push_back(frames.at(i).pointCount());
        entries = ExportSchedule::schedule(counts, job.timing);
        const AnimationEncoder::Clock clock = encoder->clock();
        if (clock.ticksPerSecond > 0)
            entries = ExportSchedule::onClock(entries, job.timing.fps, clock.ticksPerSecond, clock.minimumTicks);
    }
    const int total = int(entries.size());

    AnimationEncoder::Settings settings;
    settings.fileName = job.fileName;
    settings.size = job.view.size;
    settings.fps = job.timing.fps;
    settings.readFile = job.readFile;
    if (!encoder->open(settings)) {
        result.message = encoder->errorString();
        return result;
    }
    // One exposure for the whole file, as in the window.
    ViewRenderer::Scene scene = job.view;
    if (scene.options.beamLook && scene.options.beamLightSpread <= 0)
        scene.options.beamLightSpread = document.lightSpread();
    ViewRenderer::FrameRenderer renderer(scene);
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            encoder->discard();
            result.outcome = Outcome::Cancelled;
            return result;
        }
        const ExportSchedule::Entry &entry = entries[size_t(i)];
        const int index = job.first + entry.frame;
        const QImage image = renderer.render(frames.at(index));
        if (!encoder->addFrame(image, index + 1, entry.ticks)) {
            result.message = encoder->errorString();
            encoder->discard();
            return result;
        }
        ++result.imagesWritten;
    }
    if (progress && !progress(total, total)) {
        encoder->discard();
        result.outcome = Outcome::Cancelled;
        return result;
    }
    if (!encoder->finish()) {
        result.message = encoder->errorString();
        encoder->discard();
        return result;
    }
    result.outcome = Outcome::Written;
    return result;
}

QString writeImage(const QImage &image, const QString &fileName, const QByteArray &format, const QString &readFile)
{
    OutputFile file(fileName, readFile);
    if (!file.open())
        return file.errorString();
    const QString failure = writeImageInto(file, image, format);
    if (!failure.isEmpty())
        return failure;
    if (!file.commit())
        return file.errorString();
    return QString();
}

QString writeImageInto(OutputFile &file, const QImage &image, const QByteArray &format)
{
    QImageWriter writer(&file.device(), format);
    if (writer.write(image))
        return QString();
    // The system's reason for a failed write, where there is one.
    if (!file.errorString().isEmpty())
        return file.errorString();
    return QCoreApplication::translate("Export", "Cannot write '%1': %2").arg(file.fileName(), writer.errorString());
}

} // namespace Export
