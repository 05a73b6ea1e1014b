// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

// Opening the files the readers read. Internal to src/formats.

#include "model/framedocument.h"

#include <QFile>

#include <memory>

// Opens fileName for reading (mode may add QIODevice::Unbuffered) when it is
// a regular file. A pipe without writer, a device or a folder would block
// the open or the reads, or never end, so they do not open. The decision is
// taken on the opened handle: a name that is swapped for something else
// between a check and the open cannot get through. reason, when given,
// receives why the file did not open.
bool openRegularFile(QFile &file, const QString &fileName, QIODevice::OpenMode mode = QIODevice::NotOpen,
                     QString *reason = nullptr);

// A regular file opened for a reader. With a progress callback, the reader
// reads through a device that reports the bytes read so far of the file's
// size after every read from the file, and that fails every read once the
// callback has returned false.
class SourceFile
{
public:
    explicit SourceFile(const FrameDocument::Progress &progress = FrameDocument::Progress());
    ~SourceFile();
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    // mode may add QIODevice::Unbuffered, for readers that read in large
    // blocks of their own.
    bool open(const QString &fileName, QIODevice::OpenMode mode = QIODevice::NotOpen);
    QIODevice &device();

private:
    class ProgressDevice;

    FrameDocument::Progress m_progress;
    QFile m_file;
    std::unique_ptr<ProgressDevice> m_reporting;
};
