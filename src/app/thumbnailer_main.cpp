// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The executable quorvane-thumbnailer, which file managers start once per
// file they show: "quorvane-thumbnailer -s SIZE FILE OUT.png". It links Qt's
// core, the model, the readers and libpng alone, so that its start costs
// little.
#include "app/commandline.h"
#include "app/thumbnail.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Standard error carries the reader's message alone.
    qInstallMessageHandler(CommandLine::quietMessageHandler);
    QCoreApplication app(argc, argv);
    // No plugin is looked for or loaded.
    QCoreApplication::setLibraryPaths({});
    QString problem;
    const std::optional<Thumbnail::Request> request = Thumbnail::requestIn(QCoreApplication::arguments(), &problem);
    QFile err;
    err.open(stderr, QIODevice::WriteOnly);
    if (!request) {
        err.write(CommandLine::escapeText(problem) + '\n');
        return 1;
    }
    return Thumbnail::write(request->fileName, request->size, request->outputFile, err);
}
