// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/commandline.h"

#include "model/framedocument.h"
#include "model/printabletext.h"

#include <QIODevice>

#include <cstdio>

// The parts of the command line that the thumbnail shares with the rest.
namespace CommandLine {

QByteArray escapeText(const QString &text)
{
    return printableText(text).toUtf8();
}

bool loadQuietly(const QString &fileName, InfoRowSink &rows, QIODevice &err)
{
    QString message;
    const FrameDocument::ErrorReporter previous
        = FrameDocument::setErrorReporter([&message](QWidget *, const QString &text) { message = text; });
    const bool loaded = FrameDocument::instance().load(fileName, rows, nullptr);
    FrameDocument::setErrorReporter(previous);
    if (!loaded)
        err.write(escapeText(message) + '\n');
    return loaded;
}

void quietMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

} // namespace CommandLine
