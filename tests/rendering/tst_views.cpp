// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"
#include "support/framebuilding.h"
#include "support/rendering.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

using namespace ViewGeometry;

using namespace FrameBuilding;

namespace {

void showFrame(const Frame &frame, bool showBlankedLines, bool showDots)
{
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    document.addFrame(frame);
    document.setCurrentIndex(0);
    document.setShowBlankedLines(showBlankedLines);
    document.setShowDots(showDots);
}

// What a view widget of the given size shows for the document's current frame.
QImage grabView(int kind, QSize size)
{
    std::unique_ptr<IldaView> view(createView(kind));
    view->resize(size);
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The picture drawn literally, one pen change and one call per segment and
// per dot, each pass from the first point to the last, on a device of the
// view's size. The positions come from the plain geometry functions, not
// from the view's hooks.
//
// Where a line leaves the view, the painter's clipping, and so the last
// pixels drawn, depend on the size of the device: each view draws on an
// image of its own size, so a view shows these pixels wherever it lies in
// the window.
//
// literalImage draws points at the given pixel positions; referenceImage at
// the positions the geometry gives for view kind under the current state.
QImage literalImage(QSize size, const Frame &frame, const std::function<QPoint(int)> &pos, bool showBlankedLines,
                    bool showDots, const QString &title, const QFont &font, bool active)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(0, 0, w, h, Qt::black);
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(QPointF(6.0, 15.0), title);
    const int n = frame.pointCount();
    auto colour = [&](int i) {
        const FramePoint p = frame.point(i);
        return QColor(p.red, p.green, p.blue);
    };
    auto dot = [&](QPoint p, const QColor &c) {
        painter.setPen(c);
        const QPoint corners[5] = {{p.x() - 1, p.y() - 1},
                                   {p.x() + 1, p.y() - 1},
                                   {p.x() + 1, p.y() + 1},
                                   {p.x() - 1, p.y() + 1},
                                   {p.x() - 1, p.y() - 1}};
        painter.drawPolyline(corners, 5);
    };
    if (showBlankedLines) {
        for (int i = 1; i < n; ++i) {
            if (frame.point(i).blanked) {
                painter.setPen(QColor(48, 48, 48));
                painter.drawLine(pos(i - 1), pos(i));
            }
        }
    }
    for (int i = 1; i < n; ++i) {
        if (!frame.point(i).blanked) {
            painter.setPen(colour(i));
            painter.drawLine(pos(i - 1), pos(i));
        }
    }
    if (showDots) {
        if (showBlankedLines) {
            for (int j = 0; j < n; ++j) {
                if (frame.point(j).blanked && (j == n - 1 || frame.point(j + 1).blanked))
                    dot(pos(j), QColor(48, 48, 48));
            }
        }
        for (int j = 0; j < n; ++j) {
            if (!frame.point(j).blanked)
                dot(pos(j), colour(j));
            else if (j + 1 < n && !frame.point(j + 1).blanked)
                dot(pos(j), colour(j + 1));
        }
    }
    painter.setPen(active ? QColor(60, 140, 240) : QColor(192, 192, 192));
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.drawRect(1, 1, w - 3, h - 3);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage referenceImage(int kind, QSize size, const Frame &frame, bool showBlankedLines, bool showDots,
                      const QString &title, const QFont &font)
{
    return literalImage(
        size, frame, [&](int i) { return pixelOf(kind, viewState(), frame.point(i), size); }, showBlankedLines,
        showDots, title, font, kind == viewState().activeView);
}

QString differingPixels(const QImage &drawn, const QImage &expected)
{
    int differing = 0;
    QPoint first;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
        }
    }
    return QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(differing).arg(first.x()).arg(first.y());
}

// A busy frame: runs of one colour, blanked runs, short steps and long jumps
// that cross each other, repeated points, and the extremes of the range.
Frame busyFrame(int count)
{
    QRandomGenerator random(20261217);
    QList<FramePoint> points;
    const QRgb palette[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),     qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(255, 255, 255), qRgb(10, 200, 90)};
    int x = 0, y = 0, z = 0;
    while (points.size() < count) {
        const bool blanked = random.bounded(5) == 0;
        const QRgb colour = palette[random.bounded(6)];
        const int run = 1 + random.bounded(25);
        const bool jumps = random.bounded(3) == 0;
        for (int k = 0; k < run && points.size() < count; ++k) {
            const int step = jumps ? 30000 : 600;
            x = qBound(-32768, x + int(random.bounded(2 * step + 1)) - step, 32767);
            y = qBound(-32768, y + int(random.bounded(2 * step + 1)) - step, 32767);
            z = qBound(-32768, z + int(random.bounded(2 * step + 1)) - step, 32767);
            if (random.bounded(40) == 0) {
                x = random.bounded(2) ? 32767 : -32768;
                z = random.bounded(2) ? 32767 : -32768;
            }
            const FramePoint p = blanked ? blank(x, y, z) : lit(x, y, z, colour);
            points.append(p);
            if (random.bounded(30) == 0)
                points.append(p); // zero-length segment
        }
    }
    return makeFrame(points);
}

// Like the benchmark's frames: a laser path (steps of a few pixels, runs of
// one colour, about a fifth blanked) or random long lines.
Frame pathLikeFrame(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<FramePoint> points;
    double x = 0, y = 0, z = 0, heading = 0;
    QRgb colour = qRgb(255, 0, 0);
    int blankRun = 0;
    for (int i = 0; i < count; ++i) {
        if (random.bounded(30) == 0)
            colour = qRgb(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)));
        if (blankRun > 0)
            --blankRun;
        else if (random.bounded(50) == 0)
            blankRun = 5 + int(random.bounded(16));
        heading += random.bounded(0.6) - 0.3;
        const double step = 200 + random.bounded(300);
        x = qBound(-32768.0, x + step * std::cos(heading), 32767.0);
        y = qBound(-32768.0, y + step * std::sin(heading), 32767.0);
        z = qBound(-32768.0, z + step * std::sin(heading * 0.7), 32767.0);
        if (qAbs(x) > 28000 || qAbs(y) > 28000 || qAbs(z) > 28000)
            heading += 3.14159;
        points.append(blankRun > 0 ? blank(int(x), int(y), int(z)) : lit(int(x), int(y), int(z), colour));
    }
    return makeFrame(points);
}

Frame randomLinesFrame(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<FramePoint> points;
    for (int i = 0; i < count; ++i) {
        const int x = int(random.bounded(65536)) - 32768;
        const int y = int(random.bounded(65536)) - 32768;
        const int z = int(random.bounded(65536)) - 32768;
        points.append(random.bounded(5) == 0 ? blank(x, y, z) : lit(x, y, z, random.generate() & 0xffffff));
    }
    return makeFrame(points);
}

int litPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) != 0;
    return count;
}

} // namespace

class TestViews : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void drawingSquare_data();
    void drawingSquare();
    void mapping();
    void orthographicPixels_data();
    void orthographicPixels();
    void perspectivePixels_data();
    void perspectivePixels();
    void viewsDrawAtThosePixels_data();
    void viewsDrawAtThosePixels();
    void noWrapAroundAtHighZoom();

    void emptyFrameDrawsTitleAndBorderOnly();
    void dotAndSegmentRules();
    void blankedOnlyFrameWithBlankedLinesOff();
    void busyFrameMatchesLiteralDrawing_data();
    void busyFrameMatchesLiteralDrawing();
    void benchmarkFramesMatchLiteralDrawing_data();
    void benchmarkFramesMatchLiteralDrawing();
    void farEndsMatchLiteralDrawing_data();
    void farEndsMatchLiteralDrawing();
    void pointsAtIntLimitsDrawNothing();
    void viewsInGridMatchLiteralDrawing();
    void pictureDrawnFromItsSceneAlone();
    void borderMarksActiveView();
    void titles();

    void pressActivates_data();
    void pressActivates();
};

void TestViews::init()
{
    viewState() = ViewState();
    rebuildRotation();
    showFrame(Frame(), true, true);
}

void TestViews::drawingSquare_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("offX");
    QTest::addColumn<int>("offY");
    QTest::addColumn<int>("span");
    QTest::newRow("wide") << QSize(400, 300) << 52 << 2 << 295;
    QTest::newRow("tall") << QSize(300, 401) << 2 << 52 << 295;
    QTest::newRow("square") << QSize(650, 650) << 2 << 2 << 645;
    QTest::newRow("odd difference") << QSize(401, 300) << 52 << 2 << 295;
}

void TestViews::drawingSquare()
{
    QFETCH(QSize, size);
    const DrawingSquare square = ViewGeometry::drawingSquare(size.width(), size.height());
    QTEST(square.offX, "offX");
    QTEST(square.offY, "offY");
    QTEST(square.span, "span");
}

void TestViews::mapping()
{
    const DrawingSquare square = ViewGeometry::drawingSquare(400, 300);
    QCOMPARE(mapToPixel(square, 0, 0), QPoint(200, 150));
    QCOMPARE(mapToPixel(square, -32768, -32768), QPoint(52, 297));
    QCOMPARE(mapToPixel(square, 32767, 32767), QPoint(347, 2));
    // Far outside at zoom 100: 32-bit products would overflow here.
    const DrawingSquare big = ViewGeometry::drawingSquare(8000, 8000);
    QCOMPARE(mapToPixel(big, 3276700, 0).x(), 2 + int((qint64(3276700 + 32768) * 7995 + 32768) / 65536));
    QVERIFY(mapToPixel(big, -3276800, 0).x() < 0);
}

void TestViews::orthographicPixels_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QVector<float>>("pan");
    QTest::addColumn<FramePoint>("point");
    QTest::addColumn<QPoint>("pixel");

    const FramePoint p = blank(16384, 8192, 16384);
    const QVector<float> none{0, 0, 0};
    const QVector<float> panned{10, 20, 30};
    QTest::newRow("front") << int(ViewFront) << 1.0 << none << p << QPoint(273, 113);
    QTest::newRow("side") << int(ViewSide) << 1.0 << none << p << QPoint(126, 113);
    QTest::newRow("top") << int(ViewTop) << 1.0 << none << p << QPoint(273, 223);
    QTest::newRow("front panned") << int(ViewFront) << 1.0 << panned << p << QPoint(283, 133);
    QTest::newRow("side panned") << int(ViewSide) << 1.0 << panned << p << QPoint(156, 133);
    QTest::newRow("top panned") << int(ViewTop) << 1.0 << panned << p << QPoint(283, 193);
    QTest::newRow("front zoom 2") << int(ViewFront) << 2.0 << none << p << QPoint(347, 76);
    QTest::newRow("side z min at right edge")
        << int(ViewSide) << 1.0 << none << blank(0, 0, -32768) << QPoint(347, 150);
    QTest::newRow("top z min at top edge") << int(ViewTop) << 1.0 << none << blank(0, 0, -32768) << QPoint(200, 2);
    QTest::newRow("side positive z left") << int(ViewSide) << 1.0 << none << blank(0, 0, 100) << QPoint(199, 150);
    QTest::newRow("top positive z below") << int(ViewTop) << 1.0 << none << blank(0, 0, 1000) << QPoint(200, 154);
}

void TestViews::orthographicPixels()
{
    QFETCH(int, kind);
    QFETCH(double, zoom);
    QFETCH(QVector<float>, pan);
    QFETCH(FramePoint, point);
    ViewState &state = viewState();
    state.zoom = zoom;
    state.panX = pan[0];
    state.panY = pan[1];
    state.panZ = pan[2];
    QTEST(pixelOf(kind, state, point, QSize(400, 300)), "pixel");
}

void TestViews::perspectivePixels_data()
{
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<FramePoint>("point");
    QTest::addColumn<QPoint>("pixel");

    QTest::newRow("x right") << 0.0f << 0.0f << 1.0 << blank(32767, 0) << QPoint(261, 150);
    QTest::newRow("y up") << 0.0f << 0.0f << 1.0 << blank(0, 16384) << QPoint(200, 119);
    QTest::newRow("nearer") << 0.0f << 0.0f << 1.0 << blank(16384, 0, 16384) << QPoint(238, 150);
    QTest::newRow("farther") << 0.0f << 0.0f << 1.0 << blank(16384, 0, -16384) << QPoint(225, 150);
    QTest::newRow("yaw 90") << 0.0f << 90.0f << 1.0 << blank(0, 0, 16384) << QPoint(169, 150);
    QTest::newRow("origin rotated") << 33.0f << -121.5f << 1.0 << blank(0, 0, 0) << QPoint(200, 150);
    QTest::newRow("origin zoomed") << 200.0f << 7.0f << 57.3 << blank(0, 0, 0) << QPoint(200, 150);
}

void TestViews::perspectivePixels()
{
    QFETCH(float, pitch);
    QFETCH(float, yaw);
    QFETCH(double, zoom);
    QFETCH(FramePoint, point);
    ViewState &state = viewState();
    state.pitch = pitch;
    state.yaw = yaw;
    state.perspectiveZoom = zoom;
    rebuildRotation();
    QTEST(pixelOf(ViewPerspective, state, point, QSize(400, 300)), "pixel");
    if (pitch == 0 && yaw == 0 && point.x == 32767)
        QCOMPARE(projectPerspective(point, state.rotation, 1.0).x(), 13762);
}

// The widgets put a point exactly where the geometry says: a dot is the
// outline of the 3 x 3 square around it, with the point itself left dark.
void TestViews::viewsDrawAtThosePixels_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("front") << int(ViewFront) << QPoint(283, 133);
    QTest::newRow("side") << int(ViewSide) << QPoint(156, 133);
    QTest::newRow("top") << int(ViewTop) << QPoint(283, 193);
    QTest::newRow("perspective") << int(ViewPerspective) << QPoint(0, 0); // from the geometry
}

void TestViews::viewsDrawAtThosePixels()
{
    QFETCH(int, kind);
    QFETCH(QPoint, pixel);
    ViewState &state = viewState();
    state.panX = 10;
    state.panY = 20;
    state.panZ = 30;
    state.pitch = 20;
    state.yaw = 40;
    rebuildRotation();
    const FramePoint point = lit(16384, 8192, 16384, qRgb(255, 0, 0));
    if (kind == ViewPerspective)
        pixel = pixelOf(kind, state, point, QSize(400, 300));
    showFrame(makeFrame({point}), true, true);
    const QImage image = grabView(kind, QSize(400, 300));
    QCOMPARE(image.pixel(pixel), qRgb(0, 0, 0));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy)
                QCOMPARE(image.pixel(pixel + QPoint(dx, dy)), qRgb(255, 0, 0));
    QCOMPARE(litPixels(image, QRect(20, 20, 360, 260)), 8);
}

void TestViews::noWrapAroundAtHighZoom()
{
    // In a 1320 x 1320 view (S 1315) at zoom 100, x 32767 lies 66405 pixels
    // to the right; 32-bit products would wrap that by 65536 to x 871, inside
    // the picture.
    viewState().zoom = 100;
    const QSize size(1320, 1320);
    showFrame(makeFrame({lit(32767, 0, 0, qRgb(255, 0, 0)), lit(32767, 300, 0, qRgb(0, 255, 0))}), true, true);
    QCOMPARE(pixelOf(ViewFront, viewState(), lit(32767, 0, 0, 0), size), QPoint(2 + 66405, 660));
    QCOMPARE(litPixels(grabView(ViewFront, size), QRect(20, 20, 1280, 1280)), 0);
    // A line from there to the far left crosses the whole picture.
    showFrame(makeFrame({lit(32767, 0, 0, qRgb(255, 0, 0)), lit(-32768, 0, 0, qRgb(0, 0, 255))}), true, false);
    const QImage image = grabView(ViewFront, size);
    QCOMPARE(image.pixel(100, 660), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(1200, 660), qRgb(0, 0, 255));
}

void TestViews::emptyFrameDrawsTitleAndBorderOnly()
{
    const QImage image = grabView(ViewSide, QSize(200, 150));
    QCOMPARE(litPixels(image, QRect(2, 20, 196, 128)), 0);
    QVERIFY(litPixels(image, QRect(2, 2, 60, 16)) > 0); // the title
    QCOMPARE(image.pixel(0, 0), qRgb(192, 192, 192));
    QCOMPARE(image.pixel(1, 148), qRgb(192, 192, 192));
    QCOMPARE(image.pixel(2, 147), qRgb(0, 0, 0));
}

// Segments belong to the point they end at; dots mark lit points and the
// starts of lit segments.
void TestViews::dotAndSegmentRules()
{
    const QSize size(400, 300);
    const QRect picture(20, 20, 360, 260);
    // One lit point: a dot only.
    showFrame(makeFrame({lit(0, 0, 0, qRgb(0, 255, 0))}), true, true);
    QCOMPARE(litPixels(grabView(ViewFront, size), picture), 8);
    showFrame(makeFrame({lit(0, 0, 0, qRgb(0, 255, 0))}), true, false);
    QCOMPARE(litPixels(grabView(ViewFront, size), picture), 0);

    // A blanked point followed by a lit one: the dot takes the lit colour.
    showFrame(makeFrame({blank(-16384, 0), lit(16384, 0, 0, qRgb(255, 0, 0))}), true, true);
    QImage image = grabView(ViewFront, size);
    const QPoint start = pixelOf(ViewFront, viewState(), blank(-16384, 0), size);
    QCOMPARE(image.pixel(start + QPoint(0, -1)), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(start + QPoint(-1, 1)), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(start + QPoint(10, 0)), qRgb(255, 0, 0)); // the lit segment

    // A blanked segment in grey, its trailing blanked end dotted in grey;
    // nothing joins the last point back to the first.
    showFrame(makeFrame({lit(-16384, 0, 0, qRgb(0, 0, 255)), lit(0, 16384, 0, qRgb(0, 0, 255)), blank(16384, 0)}), true,
              true);
    image = grabView(ViewFront, size);
    const QPoint end = pixelOf(ViewFront, viewState(), blank(16384, 0), size);
    QCOMPARE(image.pixel(end + QPoint(1, 1)), qRgb(48, 48, 48));
    const QPoint middleOfClosingLine = (start + end) / 2;
    QCOMPARE(image.pixel(middleOfClosingLine), qRgb(0, 0, 0));
    // With blanked lines off, no grey at all.
    showFrame(makeFrame({lit(-16384, 0, 0, qRgb(0, 0, 255)), lit(0, 16384, 0, qRgb(0, 0, 255)), blank(16384, 0)}),
              false, true);
    image = grabView(ViewFront, size);
    QCOMPARE(image.pixel(end + QPoint(1, 1)), qRgb(0, 0, 0));
}

void TestViews::blankedOnlyFrameWithBlankedLinesOff()
{
    showFrame(makeFrame({blank(-10000, 0), blank(10000, 5000), blank(0, -20000)}), false, true);
    QCOMPARE(litPixels(grabView(ViewFront, QSize(400, 300)), QRect(20, 20, 360, 260)), 0);
    showFrame(makeFrame({blank(-10000, 0), blank(10000, 5000), blank(0, -20000)}), true, true);
    QVERIFY(litPixels(grabView(ViewFront, QSize(400, 300)), QRect(20, 20, 360, 260)) > 100);
}

void TestViews::busyFrameMatchesLiteralDrawing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("showBlankedLines");
    QTest::addColumn<bool>("showDots");

    QTest::newRow("front 400x300 all") << int(ViewFront) << QSize(400, 300) << 1.0 << true << true;
    QTest::newRow("front no blanked") << int(ViewFront) << QSize(400, 300) << 1.0 << false << true;
    QTest::newRow("front no dots") << int(ViewFront) << QSize(400, 300) << 1.0 << true << false;
    QTest::newRow("front neither") << int(ViewFront) << QSize(400, 300) << 1.0 << false << false;
    QTest::newRow("side zoomed, dots at edges") << int(ViewSide) << QSize(257, 333) << 3.7 << true << true;
    QTest::newRow("top zoomed") << int(ViewTop) << QSize(333, 257) << 2.2 << true << true;
    QTest::newRow("perspective") << int(ViewPerspective) << QSize(300, 300) << 1.0 << true << true;
    QTest::newRow("perspective zoomed") << int(ViewPerspective) << QSize(310, 290) << 4.5 << true << true;
}

void TestViews::busyFrameMatchesLiteralDrawing()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    QFETCH(bool, showBlankedLines);
    QFETCH(bool, showDots);
    ViewState &state = viewState();
    state.zoom = zoom;
    state.perspectiveZoom = zoom;
    state.panX = -13.5f;
    state.panY = 21.25f;
    state.panZ = 7.0f;
    state.pitch = 23.0f;
    state.yaw = -61.5f;
    state.activeView = ViewSide;
    rebuildRotation();

    const Frame frame = busyFrame(4000);
    showFrame(frame, showBlankedLines, showDots);
    std::unique_ptr<IldaView> view(createView(kind));
    view->resize(size);
    const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected
        = referenceImage(kind, size, frame, showBlankedLines, showDots, view->viewTitle(), view->font());
    QCOMPARE(drawn.size(), expected.size());
    if (drawn != expected) {
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += drawn.pixel(x, y) != expected.pixel(x, y);
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }
    // paintFrame draws the same picture into any painter.
    QImage direct(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&direct);
        view->paintFrame(painter, size, frame, showBlankedLines, showDots);
    }
    QCOMPARE(direct.convertToFormat(QImage::Format_RGB32), expected);
}

// The frames the paint benchmark draws, at its view size and zoomed in so
// that many lines leave the view, or cross it between ends tens of thousands
// of pixels away (random lines at zoom 30 and 100): the fast drawing equals
// the literal one, in every view, about the centre and panned.
void TestViews::benchmarkFramesMatchLiteralDrawing_data()
{
    QTest::addColumn<bool>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("showBlankedLines");
    QTest::addColumn<bool>("showDots");
    QTest::addColumn<QVector<float>>("pan");
    const QVector<float> pan{311.0f, -127.5f, 0.0f};
    for (const bool path : {true, false}) {
        const QString name = path ? QStringLiteral("path") : QStringLiteral("lines");
        for (const double zoom : {1.0, 3.0}) {
            for (int options = 0; options < 4; ++options) {
                const bool blanked = options & 1;
                const bool dots = options & 2;
                const int kind = (options + int(zoom)) % 4;
                QTest::addRow("%s zoom %.0f kind %d blanked %d dots %d", qPrintable(name), zoom, kind, int(blanked),
                              int(dots))
                    << path << kind << zoom << blanked << dots << pan;
            }
        }
    }
    for (const bool path : {true, false}) {
        const QString name = path ? QStringLiteral("path") : QStringLiteral("lines");
        for (const double zoom : {3.0, 30.0, 100.0}) {
            // Away from the centre, where the path still has stretches.
            const QVector<float> farPan{-29.005f * float(zoom), 16.5025f * float(zoom), 7.77f * float(zoom)};
            for (int kind = 0; kind < 4; ++kind) {
                for (const bool panned : {false, true}) {
                    const int options = (kind + int(zoom) + int(panned)) % 4;
                    const bool blanked = options & 1;
                    const bool dots = options & 2;
                    QTest::addRow("%s zoom %.0f kind %d %s blanked %d dots %d", qPrintable(name), zoom, kind,
                                  panned ? "panned" : "centred", int(blanked), int(dots))
                        << path << kind << zoom << blanked << dots
                        << (panned ? farPan : QVector<float>{0.0f, 0.0f, 0.0f});
                }
            }
        }
    }
}

void TestViews::benchmarkFramesMatchLiteralDrawing()
{
    QFETCH(bool, path);
    QFETCH(int, kind);
    QFETCH(double, zoom);
    QFETCH(bool, showBlankedLines);
    QFETCH(bool, showDots);
    QFETCH(QVector<float>, pan);
    ViewState &state = viewState();
    state.zoom = zoom;
    state.perspectiveZoom = zoom;
    state.panX = pan[0];
    state.panY = pan[1];
    state.panZ = pan[2];
    state.pitch = 17.0f;
    state.yaw = 33.0f;
    rebuildRotation();
    const Frame frame = path ? pathLikeFrame(Frame::MaxPoints, 5) : randomLinesFrame(6000, 6);
    showFrame(frame, showBlankedLines, showDots);
    const QSize size(648, 648);
    std::unique_ptr<IldaView> view(createView(kind));
    view->resize(size);
    const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected
        = referenceImage(kind, size, frame, showBlankedLines, showDots, view->viewTitle(), view->font());
    if (drawn != expected) {
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += drawn.pixel(x, y) != expected.pixel(x, y);
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }
    // Something of the frame is in the view, or the comparison shows little.
    QVERIFY(litPixels(expected, QRect(2, 20, 644, 626)) > 200);
}

// Points anywhere in the int range, as far pixels are after clamping, drawn
// by the renderer: lines from inside the view to far away, lines crossing it
// between far ends, lines passing it, dots across its edges.
void TestViews::farEndsMatchLiteralDrawing_data()
{
    QTest::addColumn<int>("reach"); // how far outside the view points may lie
    QTest::addColumn<QSize>("size");
    QTest::newRow("near") << 40 << QSize(300, 200);
    QTest::newRow("thousands") << 5000 << QSize(648, 648);
    QTest::newRow("millions") << 3000000 << QSize(331, 517);
    QTest::newRow("whole int range") << 0 << QSize(648, 648);
}

void TestViews::farEndsMatchLiteralDrawing()
{
    QFETCH(int, reach);
    QFETCH(QSize, size);
    QRandomGenerator random(quint32(reach) + 77);
    const Frame frame = randomLinesFrame(3000, quint32(reach) + 78);
    // The ends of the range less one: the literal drawing's dot corners
    // must not overflow (pointsAtIntLimitsDrawNothing has the ends).
    auto coordinate = [&](int extent) {
        if (random.bounded(4) == 0) // a quarter of the points in the view
            return int(random.bounded(extent));
        if (reach > 0)
            return int(random.bounded(extent + 2 * reach)) - reach;
        switch (random.bounded(3)) {
        case 0:
            return INT_MIN + 1;
        case 1:
            return INT_MAX - 1;
        default:
            return qBound(INT_MIN + 1, int(random.generate()), INT_MAX - 1);
        }
    };
    std::vector<QPoint> pixels;
    for (int i = 0; i < frame.pointCount(); ++i)
        pixels.push_back(QPoint(coordinate(size.width()), coordinate(size.height())));
    const QFont font;
    for (int options = 0; options < 4; ++options) {
        ViewPaintOptions paintOptions;
        paintOptions.showBlankedLines = options & 1;
        paintOptions.showDots = options & 2;
        paintOptions.active = options == 3;
        QImage drawn(size, QImage::Format_RGB32);
        ViewRenderer::paintViewImage(drawn, font, QStringLiteral("Front"), frame, pixels.data(), paintOptions);
        const QImage expected = literalImage(
            size, frame, [&](int i) { return pixels[size_t(i)]; }, paintOptions.showBlankedLines, paintOptions.showDots,
            QStringLiteral("Front"), font, paintOptions.active);
        if (drawn != expected)
            QFAIL(qPrintable(QStringLiteral("options %1: %2").arg(options).arg(differingPixels(drawn, expected))));
    }
}

// Pixels clamped to the ends of the int range lie far outside: their lines
// and dots leave nothing in the view, nothing wraps around into it.
void TestViews::pointsAtIntLimitsDrawNothing()
{
    const QSize size(200, 150);
    const Frame frame = makeFrame({lit(0, 0, 0, qRgb(255, 0, 0)), lit(0, 0, 0, qRgb(0, 255, 0)), blank(0, 0),
                                   lit(0, 0, 0, qRgb(0, 0, 255)), blank(0, 0)});
    const QPoint pixels[]
        = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {INT_MIN, 75}};
    ViewPaintOptions options;
    QImage drawn(size, QImage::Format_RGB32);
    ViewRenderer::paintViewImage(drawn, QFont(), QString(), frame, pixels, options);
    QImage empty(size, QImage::Format_RGB32);
    ViewRenderer::paintViewImage(empty, QFont(), QString(), Frame(), pixels, options);
    QCOMPARE(drawn, empty);
}

// Views painted as children of a grid (through the container's backing
// store, translated and clipped) show the pixels of the literal drawing of
// their own size: a line leaving a view ends the same wherever the view lies.
void TestViews::viewsInGridMatchLiteralDrawing()
{
    ViewState &state = viewState();
    state.zoom = 2.5;
    state.panX = 40;
    state.pitch = -35;
    state.yaw = 150;
    rebuildRotation();
    const Frame frame = busyFrame(3000);
    showFrame(frame, true, true);
    IldaView *views[4];
    std::unique_ptr<QWidget> grid(createViewGrid(views));
    grid->resize(611, 457);
    grid->layout()->activate();
    const QImage image = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (IldaView *view : views) {
        const QRect cell = view->geometry();
        QVERIFY(cell.width() >= 300 && cell.height() >= 225);
        const QImage expected
            = referenceImage(view->viewKind(), cell.size(), frame, true, true, view->viewTitle(), view->font());
        const QImage drawn = image.copy(cell);
        QCOMPARE(drawn, expected);
    }
    QCOMPARE(
        TestRendering::renderDocument(ViewRenderer::Layout::All, QSize(611, 457)).convertToFormat(QImage::Format_RGB32),
        image);
}

// A picture is drawn from its scene alone: no widget is made, the window's
// navigation and display options stay as they are, and the picture is the
// one the window's grid shows under the scene's navigation.
void TestViews::pictureDrawnFromItsSceneAlone()
{
    const Frame frame = busyFrame(2000);
    showFrame(frame, false, true);
    ViewState &state = viewState();
    state.zoom = 3;
    state.panY = -25;
    state.yaw = 70;
    state.activeView = ViewTop;
    rebuildRotation();
    const ViewState before = state;

    ViewRenderer::Scene scene = ViewRenderer::freshScene(ViewRenderer::Layout::All, QSize(533, 401));
    scene.navigation.pitch = 20;
    scene.navigation.zoom = 0.5;
    scene.options.showBlankedLines = true;
    const qsizetype widgets = QApplication::allWidgets().size();
    const QImage picture = ViewRenderer::render(frame, scene);
    QCOMPARE(QApplication::allWidgets().size(), widgets);
    const ViewState &after = viewState();
    QCOMPARE(after.activeView, before.activeView);
    QCOMPARE(after.zoom, before.zoom);
    QCOMPARE(after.panY, before.panY);
    QCOMPARE(after.yaw, before.yaw);
    QCOMPARE(after.pitch, before.pitch);
    QVERIFY(!FrameDocument::instance().showBlankedLines());

    // The window's grid under the scene's navigation and options.
    state = scene.navigation;
    rebuildRotation();
    showFrame(frame, true, true);
    std::unique_ptr<QWidget> grid(createViewGrid());
    grid->resize(scene.size);
    grid->layout()->activate();
    QCOMPARE(grid->grab().toImage().convertToFormat(QImage::Format_RGB32), picture);
}

void TestViews::borderMarksActiveView()
{
    viewState().activeView = ViewTop;
    const QImage active = grabView(ViewTop, QSize(120, 90));
    const QImage other = grabView(ViewFront, QSize(120, 90));
    for (const QPoint p :
         {QPoint(0, 0), QPoint(1, 1), QPoint(119, 89), QPoint(118, 88), QPoint(60, 0), QPoint(0, 45)}) {
        QCOMPARE(active.pixel(p), qRgb(60, 140, 240));
        QCOMPARE(other.pixel(p), qRgb(192, 192, 192));
    }
    QCOMPARE(active.pixel(2, 2), qRgb(0, 0, 0));
    QCOMPARE(active.pixel(117, 87), qRgb(0, 0, 0));
}

void TestViews::titles()
{
    const char *expected[] = {"Front", "Side", "Top", "Perspective"};
    for (int kind = 0; kind < 4; ++kind) {
        std::unique_ptr<IldaView> view(createView(kind));
        QCOMPARE(view->viewKind(), kind);
        QCOMPARE(view->viewTitle(), QString::fromLatin1(expected[kind]));
    }
}

void TestViews::pressActivates_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestViews::pressActivates()
{
    QFETCH(Qt::MouseButton, button);
    QWidget parent;
    IldaView *side = createView(ViewSide);
    side->setParent(&parent);
    side->resize(100, 100);
    QSignalSpy spy(side, &IldaView::activeViewChanged);
    QTest::mousePress(side, button, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(viewState().activeView, int(ViewSide));
    QCOMPARE(spy.count(), 1);
    QTest::mouseRelease(side, button, Qt::NoModifier, QPoint(50, 50));
    QTest::mousePress(side, button, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(spy.count(), 1); // already active: no signal
    QTest::mouseRelease(side, button, Qt::NoModifier, QPoint(50, 50));
}

QTEST_MAIN(TestViews)
#include "tst_views.moc"
