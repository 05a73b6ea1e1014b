// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The executable. A thumbnail request, which file managers start once per
// file they show, is served here with nothing but Qt's core; every other
// run, the window and the other command-line modes, is handed to the module
// libquorvane_gui.so with the arguments as they came.
#include "app/commandline.h"
#include "app/thumbnail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

#include <cstdio>

namespace {

// The module: in lib/quorvane/plugins beside the program's own folder, in the
// build folder as in an installation.
QString guiModuleFile(const char *startedAs)
{
    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty()) {
        // Without /proc: the name the program was started by.
        const QString name = QString::fromLocal8Bit(startedAs);
        program = QFileInfo(name.contains(QLatin1Char('/')) ? name : QStandardPaths::findExecutable(name))
                      .canonicalFilePath();
    }
    return QFileInfo(program).dir().filePath(QStringLiteral("../lib/quorvane/plugins/libquorvane_gui.so"));
}

int runGuiModule(int argc, char *argv[])
{
    QLibrary module(guiModuleFile(argv[0]));
    using Entry = int (*)(int, char **);
    const auto entry = reinterpret_cast<Entry>(module.resolve("quorvaneGuiMain"));
    if (!entry) {
        // No translation can be loaded without the module.
        std::fprintf(stderr, "Quorvane cannot start: %s\n", qUtf8Printable(module.errorString()));
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    // As QCoreApplication::arguments() will decode them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<Thumbnail::Request> thumbnail = Thumbnail::requestIn(arguments);
    if (!thumbnail)
        return runGuiModule(argc, argv);

    // Standard error carries the reader's message alone.
    qInstallMessageHandler(CommandLine::quietMessageHandler);
    QCoreApplication app(argc, argv);
    // No plugin is looked for or loaded.
    QCoreApplication::setLibraryPaths({});
    QFile err;
    err.open(stderr, QIODevice::WriteOnly);
    return Thumbnail::write(thumbnail->fileName, thumbnail->size, thumbnail->outputFile, err);
}
