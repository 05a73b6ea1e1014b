#include "app/commandline.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (CommandLine::wantsNoDisplay(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Standard output and standard error carry the results alone.
        qInstallMessageHandler(CommandLine::quietMessageHandler);
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments());
    if (request.mode != CommandLine::Mode::Window)
        return CommandLine::run(request);

    // The viewer window is not part of this build yet.
    std::fputs("quorvane: give --info or --dump with a file; see --help\n", stderr);
    return 1;
}
