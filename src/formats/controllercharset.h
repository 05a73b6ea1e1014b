// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

// The controller's own 8-bit character set: code page 850 without its
// box-drawing, shade and a few other characters, and with eight bytes put to
// other uses (typographic quotes, the ellipsis, the euro sign and four C1
// control code points).
//
// One UTF-16 code unit per byte value; 0 marks a byte without a mapping.
// Byte 0 ends a text and is never looked up.
extern const char16_t controllerCharset[256];
