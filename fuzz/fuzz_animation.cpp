// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Any bytes, read as a controller animation file through the loading front
// end. Beside it lie two catalog folders of small pictures, so that the
// references an input names can load (or fail to, for names that are not
// there or pictures that do not read).
#include "fuzzsupport.h"
#include "support/controllerwriter.h"

#include <QStringList>

namespace {

void writeBytes(const QString &name, const QByteArray &bytes)
{
    Fuzz::writeFile(name, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialize();
    using namespace Controller;
    writeBytes(QStringLiteral("Main.catl/a.pic"), picture(3, points(3)));
    writeBytes(QStringLiteral("Main.catl/b.pic"), trueColorPicture(2, points(2), colours(2)));
    writeBytes(QStringLiteral("Other.catl/c.pic"), picture(0, QByteArray()));
    writeBytes(QStringLiteral("Other.catl/bad.pic"), QByteArray("not a picture"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList messages = {
        QStringLiteral("Unknown file format!"),
        QStringLiteral("Unknown file version!"),
        QStringLiteral("Cannot open '*"),
    };
    // Beside the catalog folders, so that its references reach them.
    static const QString name = Fuzz::scratchDir() + QStringLiteral("/input.ani");
    Fuzz::loadAndCheck(Fuzz::bytes(data, size), name, messages);
    return 0;
}
