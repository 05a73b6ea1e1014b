// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QString>

class Frame;

// Writers of the benchmarks' input files. Each returns the number of points
// that a load keeps (the points the decoded frames hold).
namespace BenchFiles {

// About targetBytes of ILDA: sections of formats 0, 1, 4 and 5 with 500 to
// 32768 points, palette sections, a few junk bytes between sections.
qint64 writeIlda(const QString &path, qint64 targetBytes, quint32 seed = 1);

// A catalog of pictureCount pictures of pointsPerPicture points: every
// second picture true colour, half of those with a random colour per point,
// the others with runs of varied colours. Returns the number of pictures.
int writeCatalog(const QString &path, int pictureCount, int pointsPerPicture, quint32 seed = 2);

// An animation (folder/Main.ani) with referenceCount references that cycle
// through pictureCount pictures of pointsPerPicture points each, written as
// folder/Main.catl/P<n>.pic. Returns the animation's path.
QString writeAnimation(const QString &folder, int referenceCount, int pictureCount, int pointsPerPicture,
                       quint32 seed = 3);

// An ILDA file of frameCount true-colour frames of pointsPerFrame points each,
// drawn like a laser path.
void writeIldaFrames(const QString &path, int frameCount, int pointsPerFrame, quint32 seed = 4);

// Frames for painting, of Frame::MaxPoints points. A laser path: smooth
// curves with consecutive points a few pixels apart in a view of about
// 650 pixels, runs of one colour, about a fifth of the moves blanked.
Frame pathFrame(quint32 seed = 5);
// Random long lines across the whole range, random colours, some blanked.
Frame randomLinesFrame(quint32 seed = 6);

} // namespace BenchFiles
