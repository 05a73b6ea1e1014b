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
    static const QStringList messages = {
        QStringLiteral("No ILDA header found!"),
        QStringLiteral("Error reading file!"),
        QStringLiteral("Invalid ILDA header!"),
        QStringLiteral("Unknown format (*"),
        QStringLiteral("Invalid data section (Format 0)!"),
        QStringLiteral("Invalid data section (Format 1)!"),
        QStringLiteral("Invalid data section (Format 2)!"),
        QStringLiteral("Invalid data section (Format 4)!"),
        QStringLiteral("Invalid data section (Format 5)!"),
    };
    Fuzz::loadAndCheck(Fuzz::writeFile(QStringLiteral("input.ild"), data, size), messages);
    return 0;
}
