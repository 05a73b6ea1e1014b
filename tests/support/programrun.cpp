// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/programrun.h"

#include <QProcess>

ProgramRun runProgram(const QStringList &arguments, QProcessEnvironment environment, bool withDisplay,
                      const QString &program)
{
    // An empty environment stands for the caller's whole environment; a non-empty one is used
    // exactly as given, so a caller adding one variable must start from the system's.
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    if (!withDisplay) {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program.isEmpty() ? QStringLiteral(QUORVANE_BINARY) : program, arguments);
    ProgramRun run;
    // A failed start, a timeout or a crash returns run untouched: status stays -1 and both outputs
    // stay empty.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}
