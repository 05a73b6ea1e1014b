// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The file loading front end: the one way a file becomes the loaded show.

#include "formats/loadedfile.h"
#include "model/framedocument.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <new>
#include <utility>

namespace {

using Reader = QString (FrameDocument::*)(const QString &, InfoRowSink &, const FrameDocument::Progress &);

// Only the end of the whole name counts, compared without regard to case.
Reader readerFor(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".pic"), Qt::CaseInsensitive))
        return &FrameDocument::readPicture;
    if (fileName.endsWith(QLatin1String(".ccat"), Qt::CaseInsensitive))
        return &FrameDocument::readCatalog;
    if (fileName.endsWith(QLatin1String(".ani"), Qt::CaseInsensitive))
        return &FrameDocument::readAnimation;
    return &FrameDocument::readIlda;
}

FrameDocument::ErrorReporter &errorReporter()
{
    static FrameDocument::ErrorReporter reporter;
    return reporter;
}

} // namespace

FrameDocument::ErrorReporter FrameDocument::setErrorReporter(ErrorReporter reporter)
{
    return std::exchange(errorReporter(), std::move(reporter));
}

bool FrameDocument::load(const QString &fileName, InfoRowSink &rows, QWidget *parent, const Progress &progress)
{
    m_currentIndex = 0;
    clearFrames();
    rows.clear();
    m_pointArena.reset();

    // The caller's answer is remembered: once cancelled, the load stays
    // cancelled whatever the reader makes of its failing reads.
    bool cancelled = false;
    Progress watched;
    if (progress) {
        watched = [&progress, &cancelled](qint64 bytesRead, qint64 totalBytes) {
            if (!cancelled && !progress(bytesRead, totalBytes))
                cancelled = true;
            return !cancelled;
        };
    }

    QString error;
    bool outOfMemory = false;
    try {
        error = (this->*readerFor(fileName))(fileName, rows, watched);
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }
    if (error.isEmpty() && !outOfMemory && !cancelled) {
        m_pointArena.trim();
        return true;
    }

    // Emptied before the message is made: after running out of memory, this
    // is what gives it back.
    m_currentIndex = 0;
    clearFrames();
    rows.clear();
    m_pointArena.reset();
    m_pointArena.trim();
    if (cancelled)
        return false;
    if (outOfMemory)
        error = QCoreApplication::translate("QObject", "Not enough memory to load '%1'!").arg(fileName);
    if (const ErrorReporter &reporter = errorReporter())
        reporter(parent, error);
    else
        qWarning("%s", qUtf8Printable(error));
    return false;
}

namespace LoadedFile {

bool isControllerFile(const QString &fileName)
{
    const Reader ilda = &FrameDocument::readIlda;
    return readerFor(fileName) != ilda;
}

QList<Frame> framesToWrite(const QList<Frame> &frames, const QString &fileName, const QStringList &rowNames)
{
    if (!isControllerFile(fileName))
        return frames;
    QList<Frame> named = frames;
    for (qsizetype i = 0, n = std::min(named.size(), rowNames.size()); i < n; ++i)
        named[i].setName(rowNames.at(i));
    return named;
}

} // namespace LoadedFile
