// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Writes the seed inputs of every fuzz target into DIR/<target>/, built with
// the same fixture writers as the tests.
#include "support/controllerwriter.h"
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
          header(2, 3, named) + colour(1, 2, 3) + colour(4, 5, 6) + colour(7, 8, 9) + header(0, 2, named) + points3(2)
              + eofHeader());
    write(dir, QStringLiteral("truecolour"),
          header(4, 2) + truePoint3(1, 2, 3, 0, 4, 5, 6) + truePoint3(-1, -2, -3, 0x40, 7, 8, 9) + header(5, 1)
              + truePoint2(5, 5, 0, 1, 1, 1) + eofHeader());
    write(dir, QStringLiteral("junk"), QByteArray("xxILDILDA") + header(0, 1) + points3(1) + "tail");
}

void pictureSeeds(const QString &dir)
{
    using namespace Controller;
    write(dir, QStringLiteral("indexed"), picture(3, point(1, 2, 3, 0x44) + point(-4, 5, 6, 8) + points(1)));
    write(dir, QStringLiteral("truecolour"), trueColorPicture(2, points(2), colours(2)));
    write(dir, QStringLiteral("chunks"),
          picture(2, points(2), chunk(7, "unknown") + chunk(2, colours(2) + "more") + QByteArray(5, '\0')));
    write(dir, QStringLiteral("empty"), picture(0, QByteArray()));
}

void catalogSeeds(const QString &dir)
{
    using namespace Controller;
    write(dir, QStringLiteral("groups"),
          catalogHeader(22, 2, 3) + "abc" + groupRecord(2) + pictureRecord("first", 2, 0x08) + points(2) + colours(2)
              + pictureRecord("second", 1) + points(1) + groupRecord(1) + pictureRecord("third", 0));
    write(dir, QStringLiteral("old"),
          catalogHeader(4, 1) + groupRecord(1) + pictureRecord("indexed", 2, 0x08) + points(2));
}

void animationSeeds(const QString &dir)
{
    using namespace Controller;
    // The fuzz target lays out Main.catl/{a,b}.pic and Other.catl/{c,bad}.pic.
    write(dir, QStringLiteral("three"),
          animationHead(4) + reference("Main", "a") + reference("Main", "b") + reference("Other", "c")
              + reference("Main", "a") + trailer("end"));
    write(dir, QStringLiteral("missing"), animationHead(1) + reference("Nowhere", "x") + trailer());
    write(dir, QStringLiteral("bad"), animationHead(1) + reference("Other", "bad") + trailer());
    write(dir, QStringLiteral("wide"),
          varUInt(7, 5) + varUInt(0, 3) + varString("t") + QByteArray(6, '\0') + varUInt(1, 5) + reference("Main", "b")
              + trailer());
}

void streamSeeds(const QString &dir)
{
    using namespace Controller;
    // Operation bytes (0 number, 1 string, 2 skip, 3 decode) before each operand.
    write(dir, QStringLiteral("mixed"),
          QByteArray("\0") + varUInt(300) + "\4" + varUInt(70000) + "\1" + varString("name\0tail") + "\2" + be32(3)
              + "xyz" + "\3\5hello" + "\1" + varString(QByteArray(256, 'a')));
    write(dir, QStringLiteral("decode"), QByteArray("\3\x80\x81\x9f\xa0\xff\0"));
}

// Replies of a DAC: a response stream (ack of a data command, then an
// emergency stop) and a broadcast.
void etherDreamSeeds(const QString &dir)
{
    const QByteArray status = QByteArray::fromHex("0100020000000100000010073075000040e20100");
    write(dir, QStringLiteral("responses"), "ad" + status + "!c" + status);
    write(dir, QStringLiteral("broadcast"), QByteArray::fromHex("0011223344aa020009000707a0860100") + status);
    // A DAC in its emergency stop announcing a larger buffer.
    write(dir, QStringLiteral("broadcast-estop"),
          QByteArray::fromHex("0211223344bb03000a00b80ba0860100")
              + QByteArray::fromHex("0003000000000400000000000000000000000000"));
}

// Sessions: the settings (capacity u16, maximum-rate flag, rate u32, clear
// flag), then operations (see fuzz_etherdreamsession.cpp): a greeting, a
// prepared stream filled and begun, a few data commands answered, a buffer
// full, a rate change, a stop, and a stream that runs dry.
void etherDreamSessionSeeds(const QString &dir)
{
    const auto ack = [](quint16 fullness, quint8 playback) {
        return QByteArray("\5") + char(fullness & 0xFF) + char(fullness >> 8) + char(playback);
    };
    const QByteArray settings = QByteArray::fromHex("07070130750000" "00");
    const QByteArray begin = ack(0, 0) + QByteArray("\0\0", 2) + ack(0, 1) + QByteArray("\0\0", 2) + ack(900, 1)
        + ack(900, 2);
    write(dir, QStringLiteral("stream"),
          settings + begin + QByteArray("\0\x32", 2) + ack(1000, 2) + QByteArray("\0\x32", 2) + ack(1200, 2));
    write(dir, QStringLiteral("buffer-full"),
          settings + begin + QByteArray("\0\x32", 2) + QByteArray("\1\1", 2) + QByteArray(20, '\0')
              + QByteArray("\0\x10", 2) + ack(1500, 2) + QByteArray("\0\x10", 2));
    write(dir, QStringLiteral("rate-and-stop"),
          settings + begin + QByteArray("\4\x40\x9c\0\0", 5) + QByteArray("\0\x32", 2) + ack(1000, 2)
              + ack(1000, 2) + QByteArray("\3", 1) + ack(0, 0) + QByteArray("\0\0", 2));
    write(dir, QStringLiteral("queue-full-and-end"),
          settings + begin + QByteArray("\6\6\0\xff", 4) + ack(0, 2) + QByteArray("\7", 1));
}

// The IDN session: the settings (rate u32, service u8), then operations
// (see fuzz_idnsession.cpp): the greeting answered, frames sent and
// acknowledged, a stop, and the end.
void idnSessionSeeds(const QString &dir)
{
    const QByteArray settings = QByteArray::fromHex("3075000000");
    const QByteArray poll = QByteArray::fromHex("00e803"); // 10 ms later
    const QByteArray greeted = settings + QByteArray::fromHex("000000") + QByteArray::fromHex("0101") + poll
        + QByteArray::fromHex("0201018001");
    write(dir, QStringLiteral("stream"), greeted + poll + poll + QByteArray::fromHex("0300") + poll + poll);
    write(dir, QStringLiteral("stop-and-end"), greeted + poll + QByteArray::fromHex("05") + poll + poll
                                                   + QByteArray::fromHex("07"));
    write(dir, QStringLiteral("occupied"), settings + QByteArray::fromHex("000000") + QByteArray::fromHex("0110")
                                               + poll + QByteArray::fromHex("0300ec") + poll);
}

void idnSeeds(const QString &dir)
{
    // A unit's answers, as they come: scan response, service map (a relay
    // and two services), acknowledgement.
    write(dir, QStringLiteral("scan-response"),
          QByteArray::fromHex("1100000028100100060702005e4a5b000000000000000000")
              + QByteArray("Unit").leftJustified(20, '\0'));
    write(dir, QStringLiteral("service-map"),
          QByteArray::fromHex("13000001041801020000000152656c6179000000000000000000000000000000"
                              "018001004c6173657200000000000000000000000000000002050001444d5800"
                              "00000000000000000000000000000000"));
    write(dir, QStringLiteral("acknowledgement"), QByteArray::fromHex("4700000004ec0000"));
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
    ildaSeeds(root + QStringLiteral("/fuzz_ildawrite"));
    pictureSeeds(root + QStringLiteral("/fuzz_picture"));
    catalogSeeds(root + QStringLiteral("/fuzz_catalog"));
    animationSeeds(root + QStringLiteral("/fuzz_animation"));
    streamSeeds(root + QStringLiteral("/fuzz_controllerstream"));
    etherDreamSeeds(root + QStringLiteral("/fuzz_etherdream"));
    etherDreamSessionSeeds(root + QStringLiteral("/fuzz_etherdreamsession"));
    idnSeeds(root + QStringLiteral("/fuzz_idn"));
    idnSessionSeeds(root + QStringLiteral("/fuzz_idnsession"));
    return 0;
}
