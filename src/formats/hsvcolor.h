// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/rgb.h"

// The RGB components QColor::fromHsv(hue, saturation, value) yields, computed
// without making a QColor: decoding true-colour controller pictures converts
// one colour per point. hue is 0..359 or -1 (no hue), saturation and value
// 0..255; other hues give black, as the invalid colour fromHsv returns.
namespace HsvColor {

Rgb fromHsv(int hue, int saturation, int value);

} // namespace HsvColor
