// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Any bytes, read as a controller picture file through the loading front end.
#include "fuzzsupport.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList messages = {QStringLiteral("Unknown file format!")};
    Fuzz::loadAndCheck(Fuzz::bytes(data, size), QStringLiteral("input.pic"), messages);
    return 0;
}
