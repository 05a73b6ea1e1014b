// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Reader for controller catalog files (".ccat"): many pictures in groups,
// each picture named in the controller character set and decoded like a
// picture file's points.

#include "formats/controllerformat.h"
#include "formats/controllerstream.h"
#include "formats/sourcefile.h"
#include "model/framedocument.h"

#include <QtEndian>

using namespace ControllerFormat;

namespace {

constexpr int HeaderSize = 16;
constexpr int GroupRecordSize = 22;
constexpr int PictureRecordSize = 46;
constexpr int PictureNameSize = 16;
// Catalogs hold true-colour pictures only from this version on.
constexpr quint16 FirstTrueColorVersion = 22;

} // namespace

QString FrameDocument::readCatalog(const QString &fileName, InfoRowSink &rows, const Progress &progress)
{
    if (fileName.isEmpty())
        return QCoreApplication::translate("QObject", "No file specified!");
    SourceFile file(progress);
    if (!file.open(fileName))
        return QCoreApplication::translate("QObject", "Cannot open '%1'!").arg(fileName);
    return readCatalog(file.device(), rows);
}

QString FrameDocument::readCatalog(QIODevice &device, InfoRowSink &rows)
{
    uchar header[HeaderSize];
    if (device.read(reinterpret_cast<char *>(header), HeaderSize) != HeaderSize)
        return unknownFormat();
    const quint16 version = qFromBigEndian<quint16>(header);
    if (version <= 3)
        return unknownFormat();
    const quint16 groupCount = qFromBigEndian<quint16>(header + 4);
    if (!skipFileCount(device, qFromBigEndian<quint32>(header + 12)))
        return unknownFormat();

    const QString trueColorFormat = rowFormat(true);
    const QString indexedColorFormat = rowFormat(false);
    for (int group = 0; group < groupCount; ++group) {
        uchar groupRecord[GroupRecordSize];
        if (device.read(reinterpret_cast<char *>(groupRecord), GroupRecordSize) != GroupRecordSize)
            return unknownFormat();
        const quint16 pictureCount = qFromBigEndian<quint16>(groupRecord + 16);
        for (int picture = 0; picture < pictureCount; ++picture) {
            char record[PictureRecordSize];
            if (device.read(record, PictureRecordSize) != PictureRecordSize)
                return unknownFormat();
            const QString name = decodeControllerText(record, PictureNameSize, QLatin1Char('?'));
            const bool trueColor = version >= FirstTrueColorVersion && (uchar(record[19]) & 0x08);
            const quint16 count = qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(record) + 38);

            const qint64 pointBytes = qint64(count) * RawPointSize;
            if (device.read(reinterpret_cast<char *>(m_rawPoints), pointBytes) != pointBytes)
                return unknownFormat();
            if (trueColor) {
                const qint64 colorBytes = qint64(count) * RawColorSize;
                if (device.read(reinterpret_cast<char *>(m_rawColors), colorBytes) != colorBytes)
                    return unknownFormat();
            }
            addRawFrame(count, trueColor);
            rows.addRow(trueColor ? trueColorFormat : indexedColorFormat, name, QString(), count, QString());
            if (loadStopsHere())
                return QString();
        }
    }
    return QString();
}
