// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/controllercharset.h"
#include "formats/controllerstream.h"
#include "support/controllerwriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>

using namespace Controller;

namespace {

// Turns a string of hex digit pairs into the bytes they spell, so each row reads as written:
// "fe0100" gives the three bytes 0xFE 0x01 0x00.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A device whose bytes arrive as a stream: it cannot seek, and reports how
// many read calls reached it.
class StreamDevice : public QIODevice
{
public:
    // Opening with Unbuffered stops QIODevice from reading ahead into its own buffer, so every
    // read a caller makes reaches readData and is counted in reads.
    explicit StreamDevice(const QByteArray &bytes) : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Because the device reports itself as sequential, QIODevice refuses seek, so skipBytes has to
    // get past bytes by reading them.
    bool isSequential() const override { return true; }
    // Counts the readData calls, so skipOnStreamAndHugeCount can bound how many reads a large skip
    // takes.
    int reads = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        ++reads;
        // Copies at most what is left after m_pos, so m_pos never passes the size; at the end n is
        // 0, which the caller sees as no more data.
        const qint64 n = qMin(maxSize, qint64(m_bytes.size()) - m_pos);
        memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    // Writes are refused because the device is opened read-only and only serves bytes.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

} // namespace

class TestControllerStream : public QObject
{
    Q_OBJECT

private slots:
    void varUInt_data();
    void varUInt();
    void varString_data();
    void varString();
    void skip_data();
    void skip();
    void skipOnStreamAndHugeCount();
    void characterSet();
    void decodeText_data();
    void decodeText();
};

// Each row gives the bytes, whether the read succeeds, the value and how far the position moved. A
// first byte up to 0xFD is the value itself; 0xFE is followed by two big-endian bytes (fe0100 is
// 256, 3 bytes consumed); 0xFF is followed by four (ff00010000 is 65536, 5 bytes).
void TestControllerStream::varUInt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<qint64>("consumed");

    QTest::newRow("0x00") << hex("00") << true << 0u << qint64(1);
    QTest::newRow("0xFD") << hex("fd77") << true << 253u << qint64(1);
    QTest::newRow("16-bit 256") << hex("fe0100") << true << 256u << qint64(3);
    // A value that fits a shorter form is still accepted in a longer one: fe0005 reads as 5.
    QTest::newRow("16-bit, small value") << hex("fe0005") << true << 5u << qint64(3);
    QTest::newRow("16-bit max") << hex("feffff") << true << 65535u << qint64(3);
    QTest::newRow("32-bit 65536") << hex("ff00010000") << true << 65536u << qint64(5);
    QTest::newRow("32-bit max") << hex("ffffffffff") << true << 4294967295u << qint64(5);
    QTest::newRow("32-bit, small value") << hex("ff00000001") << true << 1u << qint64(5);
    QTest::newRow("empty") << QByteArray() << false << 0u << qint64(0);
    // On failure the position shows what was read before the data ran out: fe01 consumes both of
    // its bytes, and ff000102 consumes all four.
    QTest::newRow("16-bit cut") << hex("fe01") << false << 0u << qint64(2);
    QTest::newRow("32-bit cut") << hex("ff000102") << false << 0u << qint64(4);
}

void TestControllerStream::varUInt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(quint32, value);
    QFETCH(qint64, consumed);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // A sentinel: a failed read must leave the output untouched, which the next comparison checks.
    quint32 out = 0xDEADBEEF;
    QCOMPARE(readVarUInt(buffer, out), ok);
    QCOMPARE(out, ok ? value : 0xDEADBEEF);
    // The position is checked on failure too, so a reader that stops early or reads past a cut is
    // caught.
    QCOMPARE(buffer.pos(), consumed);

    // The writer's forms read back as written.
    if (ok) {
        // consumed doubles as the width to write, so the round trip covers the same 1-, 3- or
        // 5-byte form the row read.
        QByteArray again = Controller::varUInt(value, int(consumed));
        QBuffer written(&again);
        QVERIFY(written.open(QIODevice::ReadOnly));
        quint32 back = 0;
        QVERIFY(readVarUInt(written, back));
        QCOMPARE(back, value);
    }
}

// A string is a varUInt length followed by that many bytes in the controller's character set.
// Lengths up to 256 are accepted in either length form. A length of 257 fails right after its 3
// length bytes, and a huge one after its 5, with no text read.
void TestControllerStream::varString_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("consumed");

    QTest::newRow("empty") << hex("00") << true << QString() << qint64(1);
    // The declared length 3 covers 41 00 42. The text ends at the zero byte and gives "A", yet all
    // 3 bytes are consumed, 4 with the length.
    QTest::newRow("stops at zero byte") << hex("03410042") << true << QStringLiteral("A") << qint64(4);
    // By the table that characterSet checks, 0x81, 0xB0 and 0xFE map to ü, ‘ and €, and 0x9E has
    // no mapping and comes out as '?'.
    QTest::newRow("controller characters")
        << hex("0481b0fe9e") << true << QStringLiteral("\u00fc\u2018\u20ac?") << qint64(5);
    QTest::newRow("length 256") << hex("fe0100") + QByteArray(256, 'x') << true << QString(256, QLatin1Char('x'))
                                << qint64(259);
    QTest::newRow("length 256, long form")
        << hex("ff00000100") + QByteArray(256, 'y') << true << QString(256, QLatin1Char('y')) << qint64(261);
    QTest::newRow("length 257") << hex("fe0101") + QByteArray(257, 'x') << false << QString() << qint64(3);
    QTest::newRow("huge length") << hex("ffffffffff") + QByteArray(10, 'x') << false << QString() << qint64(5);
    // Length 5 with only 3 bytes after it: the read fails after consuming the 4 bytes there were.
    QTest::newRow("text cut") << hex("05414243") << false << QString() << qint64(4);
    QTest::newRow("length cut") << hex("fe00") << false << QString() << qint64(2);
}

void TestControllerStream::varString()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(qint64, consumed);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Set beforehand so the failure branch can show that the text is left unchanged.
    QString text = QStringLiteral("untouched");
    QCOMPARE(readVarString(buffer, text), ok);
    if (ok)
        QTEST(text, "text");
    else
        QCOMPARE(text, QStringLiteral("untouched"));
    QCOMPARE(buffer.pos(), consumed);
}

// Counts of zero or below succeed without moving. A count past the end fails with the position
// left at the end, so 11 of 10 bytes stops at 10. The 100000-byte rows check that large counts
// stop exactly at the count.
void TestControllerStream::skip_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("consumed");

    QTest::newRow("zero") << 10 << 0 << true << qint64(0);
    QTest::newRow("negative") << 10 << -5 << true << qint64(0);
    QTest::newRow("some") << 10 << 4 << true << qint64(4);
    QTest::newRow("all") << 10 << 10 << true << qint64(10);
    QTest::newRow("one too many") << 10 << 11 << false << qint64(10);
    QTest::newRow("many blocks") << 100000 << 99999 << true << qint64(99999);
    QTest::newRow("past end of many blocks") << 100000 << 100001 << false << qint64(100000);
    QTest::newRow("empty device") << 0 << 1 << false << qint64(0);
}

void TestControllerStream::skip()
{
    QFETCH(int, size);
    QFETCH(qint32, count);
    QFETCH(bool, ok);
    // The bytes are filler of size bytes; only how far skipBytes moves matters.
    QByteArray bytes(size, 'z');
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(skipBytes(buffer, count), ok);
    QTEST(buffer.pos(), "consumed");
}

void TestControllerStream::skipOnStreamAndHugeCount()
{
    // Works on a device that cannot seek, and a count far beyond the data
    // fails after a few reads rather than one read per requested byte.
    StreamDevice stream(QByteArray(5000, 'a') + "XY");
    // Skips exactly 5000 bytes, so the next byte read is the 'X' after them.
    QVERIFY(skipBytes(stream, 5000));
    char next = 0;
    QVERIFY(stream.getChar(&next));
    QCOMPARE(next, 'X');
    // After getChar only 'Y' is left, so a count of the largest qint32 fails and leaves the device
    // at its end.
    QVERIFY(!skipBytes(stream, std::numeric_limits<qint32>::max()));
    QVERIFY(stream.atEnd());
    // reads counts every readData call since the device was made, the 5000-byte skip and getChar
    // included, so all three steps together must take fewer than 10 calls.
    QVERIFY(stream.reads < 10);
}

// Checks the whole 256-entry table. Byte 0 gives 0, bytes 1 to 0x7F give themselves, and from 0x80
// to 0xFF exactly the listed bytes give 0, meaning unmapped.
void TestControllerStream::characterSet()
{
    const QList<int> unmapped
        = {0x9E, 0x9F, 0xA6, 0xA7, 0xAA, 0xB2, 0xB3, 0xB4, 0xB9, 0xBA, 0xBB, 0xBC, 0xBF, 0xC0, 0xC1,
           0xC2, 0xC3, 0xC4, 0xC5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD5,
           0xD9, 0xDA, 0xDB, 0xDC, 0xDF, 0xE7, 0xE8, 0xF0, 0xF1, 0xF3, 0xF6, 0xF7, 0xF9, 0xFF};
    // Guards the list itself: together with the checks at 206 and 209, a wrong or duplicated entry
    // makes one of the comparisons fail.
    QCOMPARE(unmapped.size(), 44);
    QCOMPARE(int(controllerCharset[0]), 0);
    for (int b = 1; b < 0x80; ++b)
        QCOMPARE(int(controllerCharset[b]), b);
    int unmappedSeen = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        const bool isUnmapped = unmapped.contains(b);
        QVERIFY2((controllerCharset[b] == 0) == isUnmapped, qPrintable(QString::number(b, 16)));
        // Counts the zero entries without consulting the list, so the check at 209 confirms the
        // table has exactly 44 of them.
        unmappedSeen += controllerCharset[b] == 0;
    }
    QCOMPARE(unmappedSeen, 44);

    // Spot checks of bytes above 0x7F against the code points they must give.
    const QList<QPair<int, int>> known = {{0x80, 0x00C7},
                                          {0x81, 0x00FC},
                                          {0x9B, 0x00F8},
                                          {0x9C, 0x00A3},
                                          {0x9D, 0x00D8},
                                          {0xA8, 0x00BF},
                                          {0xB5, 0x00C1},
                                          {0xB8, 0x00A9},
                                          {0xBD, 0x00A2},
                                          {0xC6, 0x00E3},
                                          {0xD2, 0x00CA},
                                          {0xDD, 0x00A6},
                                          {0xE0, 0x00D3},
                                          {0xE1, 0x00DF},
                                          {0xE6, 0x00B5},
                                          {0xEE, 0x00AF},
                                          {0xEF, 0x00B4},
                                          {0xF4, 0x00B6},
                                          {0xF5, 0x00A7},
                                          {0xF8, 0x00B0},
                                          // the controller's own changes to code page 850
                                          {0xB0, 0x2018},
                                          {0xB1, 0x2019},
                                          {0xF2, 0x0084},
                                          {0xFA, 0x2026},
                                          {0xFB, 0x0081},
                                          {0xFC, 0x0082},
                                          {0xFD, 0x0083},
                                          {0xFE, 0x20AC}};
    // Each pair unpacks into byte and codePoint, and the table is indexed by the byte.
    for (const auto &[byte, codePoint] : known)
        QCOMPARE(int(controllerCharset[byte]), codePoint);
}

// Each row gives the raw bytes, the length passed and the text expected, with '?' for unmapped
// bytes. Decoding stops at the length or at a zero byte, whichever comes first. A negative length
// means up to the zero byte, and length 0 gives an empty string.
void TestControllerStream::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");

    QTest::newRow("exceptions") << hex("809eb0fe") << 4 << QStringLiteral("\u00c7?\u2018\u20ac");
    // 17 bytes with length 16, so the 'Q' is left out.
    QTest::newRow("length limits") << QByteArray("ABCDEFGHIJKLMNOPQ") << 16 << QStringLiteral("ABCDEFGHIJKLMNOP");
    QTest::newRow("zero byte ends") << hex("41420043") << 4 << QStringLiteral("AB");
    // 0xE1 maps to ß by the table, and the zero byte ends the text before 'C'.
    QTest::newRow("negative: up to zero byte") << hex("41e1420043") << -1 << QStringLiteral("A\u00dfB");
    QTest::newRow("length 0") << QByteArray("AB") << 0 << QString();
}

void TestControllerStream::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QTEST(decodeControllerText(bytes.constData(), length, QLatin1Char('?')), "text");
    // The caller chooses the replacement character: 0xFF is unmapped and becomes '#' here.
    QCOMPARE(decodeControllerText(hex("41ff"), 2, QLatin1Char('#')), QStringLiteral("A#"));
}

QTEST_GUILESS_MAIN(TestControllerStream)
#include "tst_controllerstream.moc"
