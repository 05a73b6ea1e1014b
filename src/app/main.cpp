// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The executable quorvane: the window, or one of the command-line modes.
#include "app/program.h"

int main(int argc, char *argv[])
{
    return Program::main(argc, argv);
}
