// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

// Pieces shared by the three controller readers (pictures, catalogs and
// animations). Internal to src/formats.

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

class FrameDocument;
class QIODevice;

namespace ControllerFormat {

inline QString unknownFormat()
{
    return QCoreApplication::translate("QObject", "Unknown file format!");
}

inline QString rowFormat(bool trueColor)
{
    return trueColor ? QCoreApplication::translate("QObject", "Brennix Picture (True Color)")
                     : QCoreApplication::translate("QObject", "Brennix Picture (Indexed Color)");
}

// Skips a count taken from a file. No real file can satisfy a count of 2^31
// or more, so such a count fails instead of being taken as a negative one
// that would skip nothing.
bool skipFileCount(QIODevice &device, quint32 count);

// The Information-window row of one picture file.
struct PictureRow
{
    bool trueColor = false;
    QString name;
    quint16 records = 0;
};

// The row name of a picture file: the file's base name, cut to 14 UTF-16
// units, or to 13 where the 14th would be the first half of a pair.
QString pictureRowName(const QString &fileName);

// Reads one picture from device and appends its frame to document. On
// success fills row (but its name) and returns an empty text; otherwise
// returns the message and changes nothing but the scratch buffers.
QString readPictureData(FrameDocument &document, QIODevice &device, PictureRow &row);

// Opens a picture file (regular files only) and reads it as readPictureData
// does; on success the row's name is the file's.
QString readPictureFile(FrameDocument &document, const QString &fileName, PictureRow &row);

} // namespace ControllerFormat
