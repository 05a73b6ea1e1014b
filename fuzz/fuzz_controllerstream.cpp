// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The controller stream primitives driven by any bytes: each step takes an
// operation byte from the input and applies that primitive to what follows.
// What must hold: outputs untouched on failure, exact consumption on success,
// strings of at most 256 characters without zero characters.
#include "fuzzsupport.h"

#include "formats/controllerstream.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstring>

namespace {

constexpr quint32 Untouched = 0xDEADBEEF;

void checkVarUInt(QBuffer &buffer, const QByteArray &bytes)
{
    const qint64 start = buffer.pos();
    const qint64 left = bytes.size() - start;
    quint32 value = Untouched;
    const bool ok = readVarUInt(buffer, value);
    if (left == 0) {
        if (ok || value != Untouched)
            Fuzz::fail("readVarUInt succeeded or wrote at the end of the data");
        return;
    }
    const uchar first = uchar(bytes[start]);
    const int width = first == 0xFF ? 5 : first == 0xFE ? 3 : 1;
    if (left < width) {
        if (ok || value != Untouched)
            Fuzz::fail("readVarUInt succeeded or wrote on a cut value");
        return;
    }
    quint32 expected = width == 1 ? first : 0;
    for (int i = 1; i < width; ++i)
        expected = (expected << 8) | uchar(bytes[start + i]);
    if (!ok || value != expected || buffer.pos() != start + width)
        Fuzz::fail("readVarUInt read a whole value wrongly");
}

void checkVarString(QBuffer &buffer)
{
    const qint64 start = buffer.pos();
    const QString marker = QStringLiteral("untouched");
    QString text = marker;
    const bool ok = readVarString(buffer, text);
    if (!ok) {
        if (text != marker)
            Fuzz::fail("readVarString changed its output on failure");
        return;
    }
    if (text.size() > 256 || text.contains(QChar(0)))
        Fuzz::fail("readVarString gave an impossible text", text);
    if (buffer.pos() - start > 5 + 256)
        Fuzz::fail("readVarString consumed more than a string can hold");
}

void checkSkip(QBuffer &buffer, const QByteArray &bytes)
{
    // The count comes from the next four bytes (fewer at the end).
    qint32 count = 0;
    for (int i = 0; i < 4 && !buffer.atEnd(); ++i) {
        char c;
        buffer.getChar(&c);
        count = qint32((quint32(count) << 8) | uchar(c));
    }
    const qint64 start = buffer.pos();
    const qint64 left = bytes.size() - start;
    const bool ok = skipBytes(buffer, count);
    if (count <= 0) {
        if (!ok || buffer.pos() != start)
            Fuzz::fail("skipBytes consumed bytes for a count of zero or less");
    } else if (count <= left) {
        if (!ok || buffer.pos() != start + count)
            Fuzz::fail("skipBytes did not consume exactly the count");
    } else if (ok || !buffer.atEnd()) {
        Fuzz::fail("skipBytes succeeded past the end or left data behind");
    }
}

void checkDecode(QBuffer &buffer, const QByteArray &bytes)
{
    char lengthByte = 0;
    buffer.getChar(&lengthByte);
    const qint64 start = buffer.pos();
    const qint64 left = bytes.size() - start;
    // A negative length reads to the first zero byte: give a terminated copy.
    QByteArray rest = bytes.mid(int(start));
    const qint32 length = qint8(lengthByte) < 0 ? -1 : std::min<qint32>(qint8(lengthByte), qint32(left));
    const QString text = decodeControllerText(rest.constData(), length, QLatin1Char('?'));
    const qint32 limit = length < 0 ? qint32(std::strlen(rest.constData())) : length;
    if (text.size() > limit || text.contains(QChar(0)))
        Fuzz::fail("decodeControllerText gave more than it was given", text);
    buffer.seek(start + std::min<qint64>(limit, left));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    for (int step = 0; step < 256 && !buffer.atEnd(); ++step) {
        char op;
        buffer.getChar(&op);
        switch (uchar(op) % 4) {
        case 0:
            checkVarUInt(buffer, bytes);
            break;
        case 1:
            checkVarString(buffer);
            break;
        case 2:
            checkSkip(buffer, bytes);
            break;
        default:
            checkDecode(buffer, bytes);
            break;
        }
    }
    return 0;
}
