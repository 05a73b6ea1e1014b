// Writes the seed inputs of every fuzz target into DIR/<target>/, built with
// the same fixture writers as the tests.
#include "support/ildawriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

void write(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write seed %s", qPrintable(file.fileName()));
}

void ildaSeeds(const QString &dir)
{
    using namespace Ilda;
    HeaderFields named;
    named.name = "seed";
    named.company = "quorvane";
    named.projector = 1;
    write(dir, QStringLiteral("format0"), header(0, 4, named) + points3(4) + eofHeader());
    write(dir, QStringLiteral("format1"), header(1, 2) + point2(1, 2, 0x40, 3) + point2(-1, -2, 0, 9) + eofHeader());
    write(dir, QStringLiteral("palette"),
          header(2, 3, named) + colour(1, 2, 3) + colour(4, 5, 6) + colour(7, 8, 9) + header(0, 2, named)
              + points3(2) + eofHeader());
    write(dir, QStringLiteral("truecolour"),
          header(4, 2) + truePoint3(1, 2, 3, 0, 4, 5, 6) + truePoint3(-1, -2, -3, 0x40, 7, 8, 9) + header(5, 1)
              + truePoint2(5, 5, 0, 1, 1, 1) + eofHeader());
    write(dir, QStringLiteral("junk"), QByteArray("xxILDILDA") + header(0, 1) + points3(1) + "tail");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: fuzz_seeds DIR\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    ildaSeeds(root + QStringLiteral("/fuzz_ilda"));
    return 0;
}
