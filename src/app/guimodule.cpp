// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The entry of libquorvane_gui.so, which the executable loads for every run
// but a thumbnail.
#include "app/program.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int quorvaneGuiMain(int argc, char *argv[])
{
    return Program::main(argc, argv);
}
