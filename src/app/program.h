// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

// The program quorvane: the window, or a command-line mode; the modes that
// need no window run on Qt's core alone.
namespace Program {

// Takes the process's arguments as main() has them; returns the exit status.
int main(int argc, char *argv[]);

} // namespace Program
