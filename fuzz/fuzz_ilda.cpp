// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Any bytes, read as an ILDA file through the loading front end.
#include "fuzzsupport.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::loadAndCheck(Fuzz::bytes(data, size), QStringLiteral("input.ild"), Fuzz::ildaMessages());
    return 0;
}
