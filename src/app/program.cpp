// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/program.h"

#include "app/commandline.h"
#include "app/quorvaneapp.h"
#include "app/translation.h"
#include "ui/mainwindow.h"

#include <QApplication>

#include <memory>

namespace {

// The settings store is keyed by these; the main window reads it at once.
void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
}

} // namespace

namespace Program {

int main(int argc, char *argv[])
{
    const CommandLine::Application needed = CommandLine::applicationFor(argc, argv);
    if (needed != CommandLine::Application::Widgets) {
        // Standard output and standard error carry the results alone.
        qInstallMessageHandler(CommandLine::quietMessageHandler);
        std::unique_ptr<QCoreApplication> app;
        if (needed == CommandLine::Application::OffscreenWidgets) {
            // The views are drawn off screen, the same with or without a
            // display and whatever the environment names.
            app = CommandLine::makeOffscreenApplication(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
            // No plugin is looked for or loaded.
            QCoreApplication::setLibraryPaths({});
        }
        setIdentity();
        const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments());
        return CommandLine::run(request);
    }

    // Qt 6 decodes C strings and translation sources as UTF-8 already.
    QuorvaneApp app(argc, argv);
    setIdentity();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessaryn.Quorvane"));

    const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments());
    if (request.mode != CommandLine::Mode::Window)
        return CommandLine::run(request);

    Translation::install(app);
    MainWindow window(request.fileName);
    window.show();
    // Connected after construction: the command-line file is opened by the
    // constructor, later requests of the system through this signal.
    QObject::connect(&app, SIGNAL(openFile(QString)), &window, SLOT(openFile(QString)));
    return app.exec();
}

} // namespace Program
