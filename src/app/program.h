// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

// The program as the module libquorvane_gui.so runs it: the window, or a
// command-line mode. The executable writes thumbnails itself and hands every
// other run to this.
namespace Program {

// Takes the process's arguments as main() has them; returns the exit status.
int main(int argc, char *argv[]);

} // namespace Program
