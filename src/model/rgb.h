// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QtGlobal>

// A colour as 8-bit red, green and blue: palette entries, the controller's
// colour table and converted HSV colours all use this one type.
struct Rgb
{
    quint8 red;
    quint8 green;
    quint8 blue;

    friend bool operator==(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};
