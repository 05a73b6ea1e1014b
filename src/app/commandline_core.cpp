// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/commandline.h"

#include "model/framedocument.h"

#include <QIODevice>

#include <algorithm>
#include <cstdio>

// The parts of the command line that the thumbnail shares with the rest.
namespace CommandLine {

QByteArray escapeText(const QString &text)
{
    const auto needsEscape = [](QChar c) { return c == QLatin1Char('\\') || c.category() == QChar::Other_Control; };
    if (std::none_of(text.cbegin(), text.cend(), needsEscape))
        return text.toUtf8();
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!needsEscape(c))
            escaped += c;
        else if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else
            escaped += QLatin1String("\\x")
                + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return escaped.toUtf8();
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
