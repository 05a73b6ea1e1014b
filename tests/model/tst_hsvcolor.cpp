// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/hsvcolor.h"

#include <QColor>
#include <QTest>

// True-colour pictures convert their colours without QColor; the result must
// be QColor::fromHsv's, bit for bit, for every input a picture can hold.
class TestHsvColor : public QObject
{
    Q_OBJECT

private slots:
    // Sweeps hue from -1, which QColor takes as achromatic, to 359, with saturation and value each
    // over 0 to 255: 361 × 256 × 256 = 23,658,496 inputs, the whole range a picture can hold.
    void matchesQColorForEveryInput();
    void outOfRangeIsBlack();
};

void TestHsvColor::matchesQColorForEveryInput()
{
    int mismatches = 0;
    // Only the first differing input is described, so a systematic fault yields one readable
    // message plus the count.
    QString first;
    for (int hue = -1; hue < 360; ++hue) {
        for (int saturation = 0; saturation < 256; ++saturation) {
            for (int value = 0; value < 256; ++value) {
                // toRgb converts once to the RGB spec, whose 8-bit components are compared below.
                const QColor expected = QColor::fromHsv(hue, saturation, value).toRgb();
                const Rgb got = HsvColor::fromHsv(hue, saturation, value);
                if (got.red != expected.red() || got.green != expected.green() || got.blue != expected.blue()) {
                    // The post-increment makes this true only on the first mismatch while still
                    // counting every one.
                    if (mismatches++ == 0)
                        first = QStringLiteral("hsv(%1, %2, %3): (%4, %5, %6), QColor (%7, %8, %9)")
                                    .arg(hue)
                                    .arg(saturation)
                                    .arg(value)
                                    .arg(got.red)
                                    .arg(got.green)
                                    .arg(got.blue)
                                    .arg(expected.red())
                                    .arg(expected.green())
                                    .arg(expected.blue());
                }
            }
        }
    }
    if (mismatches)
        QFAIL(qPrintable(QStringLiteral("%1 inputs differ, first %2").arg(mismatches).arg(first)));
}

void TestHsvColor::outOfRangeIsBlack()
{
    // fromHsv refuses these with an invalid colour, whose components are 0.
    for (const int hue : {360, 361, 1000, -2}) {
        // Each expected warning must be registered before the call that emits it, so it is
        // registered again on every pass; an unexpected or missing warning fails the test.
        QTest::ignoreMessage(QtWarningMsg, "QColor::fromHsv: HSV parameters out of range");
        const QColor refused = QColor::fromHsv(hue, 255, 255);
        const Rgb got = HsvColor::fromHsv(hue, 255, 255);
        QCOMPARE(int(got.red), refused.red());
        QCOMPARE(int(got.green), refused.green());
        QCOMPARE(int(got.blue), refused.blue());
        // Guards against both sides agreeing on a colour that is not black.
        QCOMPARE(int(got.red) + got.green + got.blue, 0);
    }
}

QTEST_MAIN(TestHsvColor)
#include "tst_hsvcolor.moc"
