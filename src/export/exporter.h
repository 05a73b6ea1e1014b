// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "export/exportschedule.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class OutputFile;

#include <functional>

// Writing the document's frames as pictures: a range of frames as an
// animation or a numbered series of PNG images, and single images. The
// frames are drawn by the views' own renderer (FrameRenderer) as the job's
// scene says. Nothing is left under the output name when a write
// fails or is cancelled.
namespace Export {

struct Job
{
    QString fileName;
    int first = 0; // range of the document's frames, 0-based, inclusive
    int last = 0;
    // What each frame is drawn as: the views, the size, the display options
    // and the navigation.
    ViewRenderer::Scene view = ViewRenderer::freshScene(ViewRenderer::Layout::Front, QSize(650, 650));
    ExportSchedule::Timing timing;
    QString readFile; // the file being read, which no output may replace
};

enum class Outcome { Written, Cancelled, Failed };

struct Result
{
    Outcome outcome = Outcome::Failed;
    QString message;       // why it failed
    int imagesWritten = 0; // frames drawn and handed to the encoder
};

// Called before each frame drawn (done of total) and once at the end; a
// false answer cancels the export.
using Progress = std::function<bool(int done, int total)>;

// Writes the frames of job into an animation (by the name's ending) or a
// series of PNG images (a name with a number pattern): a series holds every
// frame of the range, numbered by its place in the file from 1; an
// animation shows them by the job's timing.
Result writeFrames(const Job &job, const Progress &progress = Progress());

// Writes image to fileName in format ("png", "jpg") through OutputFile,
// replacing a file there (never readFile) only when the image is complete
// and on the disk. Returns an empty text on success, else the reason.
QString writeImage(const QImage &image, const QString &fileName, const QByteArray &format,
                   const QString &readFile = QString());
// Writes image in format into file, which is open; the file is neither
// closed nor committed. Returns an empty text on success, else the reason.
QString writeImageInto(OutputFile &file, const QImage &image, const QByteArray &format);

} // namespace Export
