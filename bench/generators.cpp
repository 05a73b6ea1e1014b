#include "generators.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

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
