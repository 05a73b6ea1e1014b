// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The views on a high-density screen (run with QT_SCALE_FACTOR=2): sharp
// lines one device pixel wide, the picture of ratio 1 scaled, titles and
// hint at their normal size.
#include "model/framedocument.h"
#include "support/framebuilding.h"
#include "support/rendering.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace FrameBuilding;

namespace {

constexpr int Ratio = 2;

// A laser path: runs of one colour, steps of a few pixels, some blanked.
Frame pathFrame(int count)
{
    QRandomGenerator random(4242);
    QList<FramePoint> points;
    int x = 0, y = 0, z = 0;
    const QRgb palette[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    QRgb colour = palette[0];
    for (int i = 0; i < count; ++i) {
        if (random.bounded(20) == 0)
            colour = palette[random.bounded(4)];
        x = qBound(-30000, x + int(random.bounded(1601)) - 800, 30000);
        y = qBound(-30000, y + int(random.bounded(1601)) - 800, 30000);
        z = qBound(-30000, z + int(random.bounded(1601)) - 800, 30000);
        points << (random.bounded(6) == 0 ? blank(x, y, z) : lit(x, y, z, colour));
    }
    return makeFrame(points);
}

void showFrame(const Frame &frame, bool showBlankedLines, bool showDots)
{
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    document.addFrame(frame);
    document.setCurrentIndex(0);
    document.setShowBlankedLines(showBlankedLines);
    document.setShowDots(showDots);
}

struct Pictures
{
    QImage device;  // what the view shows, in device pixels
    QImage logical; // the same view drawn at ratio 1
};

Pictures pictures(int kind, QSize size)
{
    std::unique_ptr<IldaView> view(createView(kind));
    view->resize(size);
    Pictures result;
    result.device = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage logical(size, QImage::Format_RGB32);
    QPainter painter(&logical);
    const FrameDocument &document = FrameDocument::instance();
    view->paintFrame(painter, size, document.currentFrame(), document.showBlankedLines(), document.showDots());
    painter.end();
    result.logical = logical;
    return result;
}

bool isLit(QRgb p)
{
    return (p & 0xffffff) != 0;
}

// Whether a pixel of the given colour lies within distance (in pixels, both
// directions) of (x, y).
bool colourNear(const QImage &image, int x, int y, QRgb colour, int distance)
{
    for (int dy = -distance; dy <= distance; ++dy) {
        for (int dx = -distance; dx <= distance; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && image.pixel(p) == colour)
                return true;
        }
    }
    return false;
}

// The box around the pixels of the title's grey text within area.
QRect textBox(const QImage &image, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (isLit(p) && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void devicePixels();
    void sharpLinesInDevicePixels();
    void samePictureAsRatioOneScaled_data();
    void samePictureAsRatioOneScaled();
    void dotsAreRatioOneScaled_data();
    void dotsAreRatioOneScaled();
    void titleHintAndBorderKeepTheirSize();
    void beamLookScaledWhole();
};

void TestHiDpi::initTestCase()
{
    QWidget probe;
    probe.resize(10, 10);
    if (probe.devicePixelRatioF() != Ratio)
        QSKIP("needs QT_SCALE_FACTOR=2");
}

void TestHiDpi::init()
{
    viewState() = ViewState();
    rebuildRotation();
}

void TestHiDpi::devicePixels()
{
    using ViewGeometry::devicePixel;
    QCOMPARE(devicePixel(QPoint(0, 0), 2.0), QPoint(1, 1));
    QCOMPARE(devicePixel(QPoint(10, -3), 2.0), QPoint(21, -5));
    QCOMPARE(devicePixel(QPoint(1, 2), 1.5), QPoint(2, 3)); // pixel 1 spans 1.5 to 3
    QCOMPARE(devicePixel(QPoint(7, 7), 1.0), QPoint(7, 7));
    QCOMPARE(devicePixel(QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()), 2.0),
             QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
}

void TestHiDpi::sharpLinesInDevicePixels()
{
    const QRgb red = qRgb(255, 0, 0);
    showFrame(makeFrame({lit(-16384, 4000, 0, red), lit(16384, 4000, 0, red)}), false, false);
    const QSize size(200, 150);
    const Pictures shown = pictures(ViewFront, size);
    QCOMPARE(shown.device.size(), size * Ratio);

    const QPoint from = ViewGeometry::pixelOf(ViewFront, viewState(), lit(-16384, 4000, 0, red), size);
    const QPoint to = ViewGeometry::pixelOf(ViewFront, viewState(), lit(16384, 4000, 0, red), size);
    QCOMPARE(from.y(), to.y());
    QCOMPARE(shown.logical.pixel(from), red);
    // One device row, from the middle of the first pixel to the middle of
    // the last, and black above and below: no smoothing, no doubling.
    const int row = from.y() * Ratio + 1;
    for (int x = from.x() * Ratio + 1; x <= to.x() * Ratio + 1; ++x) {
        QCOMPARE(shown.device.pixel(x, row), red);
        QCOMPARE(shown.device.pixel(x, row - 1), qRgb(0, 0, 0));
        QCOMPARE(shown.device.pixel(x, row + 1), qRgb(0, 0, 0));
    }
    QCOMPARE(shown.device.pixel(from.x() * Ratio - 2, row), qRgb(0, 0, 0));
    QCOMPARE(shown.device.pixel(to.x() * Ratio + 4, row), qRgb(0, 0, 0));
}

void TestHiDpi::samePictureAsRatioOneScaled_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("blanked");
    QTest::addColumn<bool>("dots");
    QTest::newRow("front, dots") << int(ViewFront) << false << true;
    QTest::newRow("side, blanked and dots") << int(ViewSide) << true << true;
    QTest::newRow("top, lines only") << int(ViewTop) << false << false;
    QTest::newRow("perspective, blanked") << int(ViewPerspective) << true << false;
}

// Every device pixel of the frame's picture lies within a pixel of the
// picture at ratio 1, and every pixel at ratio 1 has its device pixels near
// it: the same picture, in finer pixels. Where lines cross, the one drawn
// last may cover another at ratio 1 and leave it visible in device pixels,
// so colours are compared for nearly all pixels, not all.
void TestHiDpi::samePictureAsRatioOneScaled()
{
    QFETCH(int, kind);
    QFETCH(bool, blanked);
    QFETCH(bool, dots);
    viewState().zoom = 1.6;
    viewState().perspectiveZoom = 2.5;
    viewState().pitch = 20.0f;
    viewState().yaw = -35.0f;
    rebuildRotation();
    showFrame(pathFrame(3000), blanked, dots);
    const QSize size(320, 240);
    const Pictures shown = pictures(kind, size);
    // Away from the title and the border.
    const QRect inner(4, 24, size.width() - 8, size.height() - 28);
    auto litNear = [](const QImage &image, int x, int y, int distance) {
        for (int dy = -distance; dy <= distance; ++dy)
            for (int dx = -distance; dx <= distance; ++dx)
                if (image.rect().contains(x + dx, y + dy) && isLit(image.pixel(x + dx, y + dy)))
                    return true;
        return false;
    };
    int litDevice = 0;
    int colourMatches = 0;
    for (int y = inner.top() * Ratio; y <= inner.bottom() * Ratio; ++y) {
        for (int x = inner.left() * Ratio; x <= inner.right() * Ratio; ++x) {
            const QRgb p = shown.device.pixel(x, y);
            if (!isLit(p))
                continue;
            ++litDevice;
            if (!litNear(shown.logical, x / Ratio, y / Ratio, 1))
                QFAIL(qPrintable(QStringLiteral("device pixel %1,%2 has no match").arg(x).arg(y)));
            colourMatches += colourNear(shown.logical, x / Ratio, y / Ratio, p, 1);
        }
    }
    int litLogical = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb p = shown.logical.pixel(x, y);
            if (!isLit(p))
                continue;
            ++litLogical;
            if (!colourNear(shown.device, x * Ratio + 1, y * Ratio + 1, p, Ratio + 1))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 has no device pixels").arg(x).arg(y)));
        }
    }
    QVERIFY(litLogical > 500);
    QVERIFY2(colourMatches >= litDevice * 94 / 100,
             qPrintable(QStringLiteral("%1 of %2").arg(colourMatches).arg(litDevice)));
    // Thin lines: twice as long, as wide as before in device pixels. Dots
    // cover four device pixels for each of theirs at ratio 1.
    QVERIFY(litDevice < litLogical * (dots ? Ratio * Ratio : 3));
    QVERIFY(litDevice > litLogical);
}

void TestHiDpi::dotsAreRatioOneScaled_data()
{
    QTest::addColumn<QList<FramePoint>>("points");
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    QTest::newRow("one dot") << QList<FramePoint>{lit(3000, -20000, 0, red)};
    QTest::newRow("across the left edge") << QList<FramePoint>{lit(-32768, -20000, 0, green)};
    QTest::newRow("across the bottom edge") << QList<FramePoint>{lit(5000, -32768, 0, red)};
    // Several points to a pixel, in runs of one colour.
    QList<FramePoint> row;
    QList<FramePoint> slope;
    for (int i = 0; i < 400; ++i) {
        row << lit(-20000 + 100 * i, -16000, 0, i / 40 % 2 ? red : green);
        slope << lit(-20000 + 90 * i, -25000 + 60 * i, 0, i / 30 % 2 ? red : green);
    }
    QTest::newRow("dense row") << row;
    QTest::newRow("dense slope") << slope;
}

// A dot covers the device pixels of the pixels it covers at ratio 1, so
// points apart and dense paths alike show the picture of ratio 1 scaled,
// pixel for pixel below the title.
void TestHiDpi::dotsAreRatioOneScaled()
{
    QFETCH(QList<FramePoint>, points);
    showFrame(makeFrame(points), false, true);
    const QSize size(200, 150);
    const Pictures shown = pictures(ViewFront, size);
    const QImage scaled = shown.logical.scaled(size * Ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int lit = 0;
    for (int y = 24 * Ratio; y < size.height() * Ratio; ++y) {
        for (int x = 0; x < size.width() * Ratio; ++x) {
            if (shown.device.pixel(x, y) != scaled.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("device pixel %1,%2").arg(x).arg(y)));
            lit += isLit(scaled.pixel(x, y)) && x >= 4 * Ratio && x < (size.width() - 4) * Ratio;
        }
    }
    QVERIFY(lit >= 5 * 4 * Ratio * Ratio);
}

void TestHiDpi::titleHintAndBorderKeepTheirSize()
{
    showFrame(makeFrame({blank(0, 0), blank(100, 100)}), false, true);
    const QSize size(400, 300);
    const Pictures shown = pictures(ViewFront, size);
    const QRect title = textBox(shown.logical, QRect(3, 3, 150, 17));
    const QRect titleDevice = textBox(shown.device, QRect(6, 6, 300, 34));
    QVERIFY(title.height() > 5);
    QVERIFY2(qAbs(titleDevice.height() - title.height() * Ratio) <= 3,
             qPrintable(QStringLiteral("%1 vs %2").arg(titleDevice.height()).arg(title.height())));
    QVERIFY(qAbs(titleDevice.width() - title.width() * Ratio) <= 4);
    QVERIFY(qAbs(titleDevice.left() - title.left() * Ratio) <= 2);

    const QRect hint = textBox(shown.logical, QRect(3, 200, 394, 97));
    const QRect hintDevice = textBox(shown.device, QRect(6, 400, 788, 194));
    QVERIFY(hint.width() > 100);
    QVERIFY(qAbs(hintDevice.width() - hint.width() * Ratio) <= 8);
    QVERIFY(qAbs(hintDevice.bottom() - (hint.bottom() * Ratio + 1)) <= 3);

    // The border: two pixels of the view, four device pixels.
    const QRgb border = QColor(ViewRenderer::activeBorderColour()).rgb();
    for (int i = 0; i < 2 * Ratio; ++i) {
        QCOMPARE(shown.device.pixel(i, 300), border);
        QCOMPARE(shown.device.pixel(2 * size.width() - 1 - i, 300), border);
        QCOMPARE(shown.device.pixel(400, 2 * size.height() - 1 - i), border);
    }
    QCOMPARE(shown.device.pixel(2 * Ratio, 300), qRgb(0, 0, 0));
}

// The beam look is made at the view's size and scaled up whole: each of its
// pixels covers a square of device pixels.
void TestHiDpi::beamLookScaledWhole()
{
    showFrame(pathFrame(400), false, true);
    const QSize size(200, 150);
    std::unique_ptr<IldaView> view(createView(ViewFront));
    view->resize(size);
    view->setBeamLook({true});
    QImage device = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    device.setDevicePixelRatio(1.0);

    ViewPaintOptions options;
    options.showBlankedLines = false;
    options.showDots = true;
    options.beamLook = true;
    QImage logical(size, QImage::Format_RGB32);
    QPainter painter(&logical);
    view->paintFrame(painter, size, FrameDocument::instance().currentFrame(), options);
    painter.end();

    QCOMPARE(device.size(), size * Ratio);
    QCOMPARE(device, logical.scaled(size * Ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
