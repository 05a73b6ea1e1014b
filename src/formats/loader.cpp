// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The loading front end: the one way a file, or bytes that stand for one,
// become the loaded show.

#include "formats/controllerformat.h"
#include "formats/loadedfile.h"
#include "model/framedocument.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <functional>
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

namespace {

// What every load does around its reader: the document and the rows emptied
// before it, emptied again after a failure, and the failure reported unless
// the load was cancelled (cancelled is looked at once read has returned).
bool runLoad(FrameDocument &document, InfoRowSink &rows, QWidget *parent, const QString &name,
             const std::function<QString()> &read, const bool &cancelled)
{
    const auto empty = [&document, &rows] {
        document.first();
        document.clearFrames();
        rows.clear();
        document.pointArena().reset();
    };
    empty();

    QString error;
    bool outOfMemory = false;
    try {
        error = read();
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }
    if (error.isEmpty() && !outOfMemory && !cancelled) {
        document.pointArena().trim();
        return true;
    }

    // Emptied before the message is made: after running out of memory, this
    // is what gives it back.
    empty();
    document.pointArena().trim();
    if (cancelled)
        return false;
    if (outOfMemory)
        error = QCoreApplication::translate("QObject", "Not enough memory to load '%1'!").arg(name);
    if (const FrameDocument::ErrorReporter &reporter = errorReporter())
        reporter(parent, error);
    else
        qWarning("%s", qUtf8Printable(error));
    return false;
}

// The folder an animation's catalog folders lie in: that of name, without
// links where it exists.
QString folderOf(const QString &name)
{
    const QString folder = QFileInfo(name).absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

} // namespace

bool FrameDocument::load(const QString &fileName, InfoRowSink &rows, QWidget *parent, const Progress &progress)
{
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
    const Reader reader = readerFor(fileName);
    return runLoad(
        *this, rows, parent, fileName, [&] { return (this->*reader)(fileName, rows, watched); }, cancelled);
}

bool FrameDocument::load(QIODevice &device, const QString &name, InfoRowSink &rows, QWidget *parent)
{
    const Reader reader = readerFor(name);
    const auto read = [&]() -> QString {
        if (!device.isReadable())
            return QCoreApplication::translate("QObject", "Cannot open '%1'!").arg(name);
        if (reader == Reader(&FrameDocument::readPicture))
            return readPicture(device, ControllerFormat::pictureRowName(name), rows);
        if (reader == Reader(&FrameDocument::readCatalog))
            return readCatalog(device, rows);
        if (reader == Reader(&FrameDocument::readAnimation))
            return readAnimation(device, folderOf(name), rows);
        return readIlda(device, rows);
    };
    const bool cancelled = false;
    return runLoad(*this, rows, parent, name, read, cancelled);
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
