#pragma once

// Opening the files the readers read. Internal to src/formats.

#include <QFile>

// Opens fileName for reading (mode may add QIODevice::Unbuffered) when it is
// a regular file. A pipe without writer, a device or a folder would block
// the open or the reads, or never end, so they do not open. The decision is
// taken on the opened handle: a name that is swapped for something else
// between a check and the open cannot get through.
bool openRegularFile(QFile &file, const QString &fileName, QIODevice::OpenMode mode = QIODevice::NotOpen);
