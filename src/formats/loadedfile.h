// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the kind of a loaded file means for its frames once they leave the
// viewer.
namespace LoadedFile {

// True when the loader reads fileName as a picture, catalog or animation (by
// the end of its name, as it picks its reader).
bool isControllerFile(const QString &fileName);

// The frames of a load of fileName as they are to be written to an ILDA file.
// A picture, catalog or animation names none of its frames: the name the
// Information window shows for a frame is that of its row, one row per frame
// in reading order, so each frame is given the name at its index in rowNames
// (a frame beyond them keeps its own). Frames of any other file name
// themselves and come back as they are. The copies share the frames' points.
QList<Frame> framesToWrite(const QList<Frame> &frames, const QString &fileName, const QStringList &rowNames);

} // namespace LoadedFile
