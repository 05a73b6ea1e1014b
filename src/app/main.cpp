#include "app/commandline.h"
#include "app/quorvaneapp.h"
#include "app/thumbnail.h"
#include "ui/mainwindow.h"

int main(int argc, char *argv[])
{
    if (CommandLine::wantsNoDisplay(argc, argv)) {
        Thumbnail::prepareEnvironment(argc, argv);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Standard output and standard error carry the results alone.
        qInstallMessageHandler(CommandLine::quietMessageHandler);
    }

    // Qt 6 decodes C strings and translation sources as UTF-8 already.
    QuorvaneApp app(argc, argv);
    // The settings store is keyed by these; the main window reads it at once.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessaryn.Quorvane"));

    const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments());
    if (request.mode != CommandLine::Mode::Window)
        return CommandLine::run(request);

    MainWindow window(request.fileName);
    window.show();
    // Connected after construction: the command-line file is opened by the
    // constructor, later requests of the system through this signal.
    QObject::connect(&app, SIGNAL(openFile(QString)), &window, SLOT(openFile(QString)));
    return app.exec();
}
