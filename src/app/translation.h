// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

class QCoreApplication;

namespace Translation {

// Installs Qt's own translations and the program's for the user's locale
// (QLocale::system()), parented to app. Call it before the first widget or
// QKeySequence is made: texts and shortcuts are translated when they are made.
// The command-line modes do without, so that their output is the same in every
// language.
void install(QCoreApplication &app);

} // namespace Translation
