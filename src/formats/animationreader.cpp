// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Reader for controller animation files (".ani"): a list of references to
// picture files that lie in catalog folders ("<catalog>.catl") beside the
// animation. The animation holds no points itself.

#include "formats/controllerformat.h"
#include "formats/controllerstream.h"
#include "formats/sourcefile.h"
#include "model/framedocument.h"

#include <QFileInfo>
#include <QHash>

#include <limits>

using namespace ControllerFormat;

namespace {

constexpr int FixedFieldSize = 6;

// References are names, not paths: a separator would let a reference reach
// files outside the catalog folders beside the animation.
bool isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

struct LoadedPicture
{
    Frame frame;
    PictureRow row;
    QString format;
};

} // namespace

QString FrameDocument::readAnimation(const QString &fileName, InfoRowSink &rows, const Progress &progress)
{
    if (fileName.isEmpty())
        return QCoreApplication::translate("QObject", "No file specified!");
    // Progress is that of the animation file; the pictures it names are read
    // between its reads.
    SourceFile file(progress);
    if (!file.open(fileName))
        return QCoreApplication::translate("QObject", "Cannot open '%1'!").arg(fileName);
    return readAnimation(file.device(), QFileInfo(fileName).canonicalPath(), rows);
}

QString FrameDocument::readAnimation(QIODevice &device, const QString &folder, InfoRowSink &rows)
{
    quint32 ignored;
    quint32 version;
    if (!readVarUInt(device, ignored) || !readVarUInt(device, version))
        return unknownFormat();
    if (version != 0)
        return QCoreApplication::translate("QObject", "Unknown file version!");
    QString title;
    char fixed[FixedFieldSize];
    quint32 referenceCount;
    if (!readVarString(device, title) || device.read(fixed, FixedFieldSize) != FixedFieldSize
        || !readVarUInt(device, referenceCount))
        return unknownFormat();
    // No real file holds 2^31 references or more.
    if (referenceCount > quint32(std::numeric_limits<qint32>::max()))
        return unknownFormat();

    const QString folderPath = folder + QLatin1Char('/');
    const QString catalogEnding = QStringLiteral(".catl/");
    const QString pictureEnding = QStringLiteral(".pic");
    // Animations name the same few pictures over and over: each picture file
    // is read once per load, and its later references share the frame's
    // points and repeat its row.
    QHash<QString, LoadedPicture> loaded;
    for (quint32 i = 0; i < referenceCount; ++i) {
        QString catalog;
        QString picture;
        if (!readVarString(device, catalog) || !readVarString(device, picture))
            return unknownFormat();
        const QString path = folderPath + catalog + catalogEnding + picture + pictureEnding;
        auto known = loaded.constFind(path);
        if (known == loaded.constEnd()) {
            // readPictureFile opens regular files only: a pipe or device that
            // an unpacked show happens to hold under a picture's name would
            // block the read or never end.
            if (!isPlainName(catalog) || !isPlainName(picture))
                return QCoreApplication::translate("QObject", "Cannot open '%1'!").arg(path);
            PictureRow row;
            const QString error = readPictureFile(*this, path, row);
            if (!error.isEmpty())
                return error;
            known = loaded.insert(path, LoadedPicture{m_frames.constLast(), row, rowFormat(row.trueColor)});
        } else {
            addFrame(known->frame);
        }
        rows.addRow(known->format, known->row.name, QString(), known->row.records, QString());
        if (loadStopsHere())
            return QString();
    }

    quint32 trailerLength;
    if (!readVarUInt(device, trailerLength) || !skipFileCount(device, trailerLength))
        return unknownFormat();
    return QString();
}
