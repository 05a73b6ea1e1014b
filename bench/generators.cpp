// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "generators.h"

#include "model/frame.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace BenchFiles {

namespace {

void put16(QByteArray &out, int value)
{
    out.append(char(value >> 8));
    out.append(char(value));
}

void putHeader(QByteArray &out, quint32 format, int records, int frame, int projector)
{
    out.append("ILDA", 4);
    put16(out, int(format >> 16));
    put16(out, int(format & 0xffff));
    out.append("bench\0\0\0", 8);
    out.append("quorvane", 8);
    put16(out, records);
    put16(out, frame);
    put16(out, 0);
    out.append(char(projector));
    out.append('\0');
}

} // namespace

qint64 writeIlda(const QString &path, qint64 targetBytes, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(seed);
    const quint32 formats[4] = {0, 1, 4, 5};
    const int recordSizes[6] = {8, 6, 3, 0, 10, 8};
    qint64 written = 0;
    qint64 points = 0;
    QByteArray out;
    int frame = 0;
    while (written < targetBytes) {
        out.clear();
        if (frame % 50 == 7) {
            putHeader(out, 2, 256, 0, frame % 4);
            for (int j = 0; j < 256; ++j) {
                out.append(char(j));
                out.append(char(255 - j));
                out.append(char(j * 7));
            }
        }
        out.append(QByteArray(int(random.bounded(4)), char(0xA5)));
        const quint32 format = formats[random.bounded(4)];
        const int count = 500 + int(random.bounded(32768 - 500 + 1));
        putHeader(out, format, count, frame, frame % 4);
        out.reserve(out.size() + count * recordSizes[format]);
        // A path of small steps with runs of colour and some blanked moves.
        double angle = random.bounded(6.28);
        for (int i = 0; i < count; ++i) {
            angle += 0.002;
            put16(out, int(20000 * std::cos(angle * 3)));
            put16(out, int(20000 * std::sin(angle * 2)));
            if (format == 0 || format == 4)
                put16(out, int(10000 * std::sin(angle)));
            out.append(char((i % 97) < 20 ? 0x40 : 0));
            if (format == 0 || format == 1) {
                out.append(char((i / 64) % 64));
            } else {
                out.append(char(i / 16));
                out.append(char(i / 64));
                out.append(char(255 - i / 32));
            }
        }
        points += count;
        ++frame;
        if (file.write(out) != out.size())
            qFatal("cannot write %s", qPrintable(path));
        written += out.size();
    }
    out.clear();
    putHeader(out, 0, 0, 0, 0);
    file.write(out);
    return points;
}

} // namespace BenchFiles

namespace BenchFiles {

namespace {

void put32(QByteArray &out, quint32 value)
{
    put16(out, int(value >> 16));
    put16(out, int(value & 0xffff));
}

void putVarUInt(QByteArray &out, quint32 value)
{
    if (value <= 0xFD) {
        out.append(char(value));
    } else if (value <= 0xFFFF) {
        out.append(char(0xFE));
        put16(out, int(value));
    } else {
        out.append(char(0xFF));
        put32(out, value);
    }
}

void putVarString(QByteArray &out, const QByteArray &bytes)
{
    putVarUInt(out, quint32(bytes.size()));
    out.append(bytes);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Controller point records along a curve: status byte with blanking and a
// colour index, x, y and the stored z.
void putControllerPoints(QByteArray &out, QRandomGenerator &random, int count)
{
    double angle = random.bounded(6.28);
    for (int i = 0; i < count; ++i) {
        angle += 0.003;
        out.append('\0');
        out.append(char(((i % 89) < 15 ? 0x40 : 0) | ((i / 40) % 16)));
        put16(out, int(25000 * std::cos(angle * 3)));
        put16(out, int(25000 * std::sin(angle * 2)));
        put16(out, int(12000 * std::sin(angle)));
    }
}

// Colour records (byte, hue byte, saturation, value): random per point, or
// runs of one colour.
void putControllerColours(QByteArray &out, QRandomGenerator &random, int count, bool randomPerPoint)
{
    quint32 colour = random.generate();
    for (int i = 0; i < count; ++i) {
        if (randomPerPoint || random.bounded(30) == 0)
            colour = random.generate();
        out.append('\0');
        out.append(char((colour & 0xff) % 240));
        out.append(char(colour >> 8));
        out.append(char(colour >> 16));
    }
}

} // namespace

int writeCatalog(const QString &path, int pictureCount, int pointsPerPicture, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out;
    const int perGroup = 100;
    const int groups = (pictureCount + perGroup - 1) / perGroup;
    put16(out, 22); // version: true colour pictures allowed
    put16(out, 0);
    put16(out, groups);
    out.append(QByteArray(6, '\0'));
    put32(out, 0);
    int written = 0;
    for (int g = 0; g < groups; ++g) {
        const int inGroup = std::min(perGroup, pictureCount - written);
        out.append(QByteArray(16, 'g'));
        put16(out, inGroup);
        out.append(QByteArray(4, '\0'));
        for (int p = 0; p < inGroup; ++p, ++written) {
            const bool trueColor = written % 2 == 1;
            QByteArray name = "PIC" + QByteArray::number(written);
            name.append(QByteArray(16 - name.size(), '\0'));
            out.append(name);
            out.append(QByteArray(3, '\0'));
            out.append(char(trueColor ? 0x08 : 0));
            out.append(QByteArray(18, '\0'));
            put16(out, pointsPerPicture);
            out.append(QByteArray(6, '\0'));
            putControllerPoints(out, random, pointsPerPicture);
            if (trueColor)
                putControllerColours(out, random, pointsPerPicture, written % 4 == 1);
        }
    }
    writeFile(path, out);
    return written;
}

QString writeAnimation(const QString &folder, int referenceCount, int pictureCount, int pointsPerPicture, quint32 seed)
{
    QRandomGenerator random(seed);
    const QString catalog = folder + QStringLiteral("/Main.catl");
    if (!QDir().mkpath(catalog))
        qFatal("cannot create %s", qPrintable(catalog));
    for (int p = 0; p < pictureCount; ++p) {
        QByteArray picture;
        put16(picture, 4);
        put16(picture, 0);
        put16(picture, 0);
        put16(picture, pointsPerPicture);
        put16(picture, 0);
        const quint32 colourBytes = quint32(pointsPerPicture) * 4;
        put32(picture, colourBytes + 8);
        put32(picture, 2); // the true-colour chunk
        put32(picture, colourBytes);
        putControllerColours(picture, random, pointsPerPicture, false);
        putControllerPoints(picture, random, pointsPerPicture);
        writeFile(catalog + QStringLiteral("/P%1.pic").arg(p), picture);
    }
    QByteArray animation;
    putVarUInt(animation, 7);
    putVarUInt(animation, 0);
    putVarString(animation, "bench");
    animation.append(QByteArray(6, '\0'));
    putVarUInt(animation, quint32(referenceCount));
    for (int i = 0; i < referenceCount; ++i) {
        putVarString(animation, "Main");
        putVarString(animation, "P" + QByteArray::number(i % pictureCount));
    }
    putVarUInt(animation, 0);
    const QString path = folder + QStringLiteral("/Main.ani");
    writeFile(path, animation);
    return path;
}

void writeIldaFrames(const QString &path, int frameCount, int pointsPerFrame, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out;
    for (int f = 0; f < frameCount; ++f) {
        putHeader(out, 5, pointsPerFrame, f, 0);
        double angle = random.bounded(6.28);
        const double size = 10000 + random.bounded(20000);
        for (int i = 0; i < pointsPerFrame; ++i) {
            angle += 6.28 / pointsPerFrame;
            put16(out, int(size * std::cos(angle * 3)));
            put16(out, int(size * std::sin(angle * 2)));
            out.append(char((i % 97) < 20 ? 0x40 : 0) | (i == pointsPerFrame - 1 ? 0x80 : 0));
            out.append(char(i / 8));
            out.append(char(f));
            out.append(char(255 - i / 4));
        }
    }
    putHeader(out, 0, 0, 0, 0);
    writeFile(path, out);
}

Frame pathFrame(quint32 seed)
{
    QRandomGenerator random(seed);
    Frame frame(QStringLiteral("path"), QString(), 0, 1);
    FramePoint *points = frame.allocatePoints(Frame::MaxPoints);
    // About 100 laser units per pixel in a 650-pixel view: steps of 200 to
    // 500 units are a few pixels.
    double x = 0, y = 0, z = 0;
    double heading = 0;
    quint8 r = 255, g = 0, b = 0;
    int colourRun = 0;
    int blankRun = 0;
    for (int i = 0; i < Frame::MaxPoints; ++i) {
        if (--colourRun <= 0) {
            colourRun = 5 + int(random.bounded(60));
            r = quint8(random.bounded(256));
            g = quint8(random.bounded(256));
            b = quint8(random.bounded(256));
        }
        if (blankRun > 0) {
            --blankRun;
        } else if (random.bounded(50) == 0) {
            blankRun = 5 + int(random.bounded(16)); // about a fifth of all moves
        }
        heading += random.bounded(0.6) - 0.3;
        const double step = 200 + random.bounded(300);
        x += step * std::cos(heading);
        y += step * std::sin(heading);
        z += step * std::sin(heading * 0.7);
        // Turn back from the edges of the range.
        if (std::abs(x) > 28000 || std::abs(y) > 28000 || std::abs(z) > 28000)
            heading += 3.14159;
        x = std::clamp(x, -32768.0, 32767.0);
        y = std::clamp(y, -32768.0, 32767.0);
        z = std::clamp(z, -32768.0, 32767.0);
        points[i] = FramePoint{qint16(x), qint16(y), qint16(z), quint8(blankRun > 0), r, g, b};
    }
    return frame;
}

Frame randomLinesFrame(quint32 seed)
{
    QRandomGenerator random(seed);
    Frame frame(QStringLiteral("lines"), QString(), 0, 1);
    FramePoint *points = frame.allocatePoints(Frame::MaxPoints);
    for (int i = 0; i < Frame::MaxPoints; ++i) {
        const quint32 colour = random.generate();
        points[i] = FramePoint{qint16(random.generate()),
                               qint16(random.generate()),
                               qint16(random.generate()),
                               quint8(random.bounded(5) == 0),
                               quint8(colour),
                               quint8(colour >> 8),
                               quint8(colour >> 16)};
    }
    return frame;
}

} // namespace BenchFiles
