// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The command-line tools that write and check ILDA files: --convert, --check.
#include "app/commandline.h"

#include "export/interruption.h"
#include "formats/ildachecker.h"
#include "formats/ildawriter.h"
#include "formats/loadedfile.h"
#include "model/framedocument.h"
#include "model/inforowsink.h"

#include <QCoreApplication>
#include <QIODevice>

namespace CommandLine {

int convertFile(const QString &fileName, const ConvertRequest &convert, QIODevice &err)
{
    // Ctrl+C or the system's request to end, from here until the file is in
    // place: the conversion ends as a cancelled one, with nothing written, as
    // an export does. Started with one ignored (a background job), the run
    // leaves it ignored.
    const Interruption interruption(Interruption::Ignored::Keep);
    InfoRowList rows;
    if (!loadQuietly(fileName, rows, err))
        return 1;
    QStringList rowNames;
    rowNames.reserve(rows.rowCount());
    for (const InfoRow &row : rows.rows())
        rowNames << row.name;
    const QList<Frame> frames = LoadedFile::framesToWrite(FrameDocument::instance().frames(), fileName, rowNames);
    const int format = convert.format >= 0 ? convert.format : IldaWriter::defaultFormat(frames);
    IldaWriter::Losses losses;
    const QString error = IldaWriter::save(frames, format, convert.outputFile, &losses,
                                           [&interruption] { return interruption.requested(); });
    if (error == IldaWriter::Cancelled) {
        err.write(QCoreApplication::translate("CommandLine", "Conversion cancelled.").toUtf8() + '\n');
        return 1;
    }
    if (!error.isEmpty()) {
        err.write(error.toUtf8() + '\n');
        return 1;
    }
    for (const QString &line : IldaWriter::describe(losses, format))
        err.write(line.toUtf8() + '\n');
    return 0;
}

int checkFile(const QString &fileName, QIODevice &out, QIODevice &err)
{
    const IldaChecker::Report report = IldaChecker::checkFile(fileName);
    if (!report.failure.isEmpty()) {
        err.write(report.failure.toUtf8() + '\n');
        return 2;
    }
    QByteArray text;
    for (const IldaChecker::Finding &finding : report.findings) {
        text += QByteArray::number(finding.offset) + '\t' + IldaChecker::kindText(finding.kind).toUtf8() + '\t'
            + finding.text.toUtf8() + '\n';
    }
    text += IldaChecker::summary(report).toUtf8() + '\n';
    out.write(text);
    return report.errors > 0 ? 1 : 0;
}

} // namespace CommandLine
