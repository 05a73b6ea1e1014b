// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program itself, run as a user runs it from the command line.
struct ProgramRun
{
    int status = -1; // -1: the program did not end normally
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs program (the one built beside the tests when empty) with arguments
// and waits for it to end, two minutes at the most. Unless withDisplay, the
// run has no display: QT_QPA_PLATFORM and DISPLAY are removed from
// environment (the system's when empty), as the command-line modes must not
// need one.
ProgramRun runProgram(const QStringList &arguments, QProcessEnvironment environment = QProcessEnvironment(),
                      bool withDisplay = false, const QString &program = QString());
