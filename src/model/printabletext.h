// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QString>

// Text from outside (a file, the network) made safe to show on one line:
// control characters are escaped ("\t", "\n", "\xHH" for the others, C1
// controls included) and so is the backslash ("\\"), so that a name can
// neither split nor forge a line or a table row nor reach a terminal as an
// escape sequence. Printable text stays as it is.
QString printableText(const QString &text);
