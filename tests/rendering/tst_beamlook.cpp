// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The beam look: lit segments drawn as light. Light adds up where beams
// cross, a segment's light per pixel falls with its length and with the
// frame's points, black stays black, earlier frames fade while playing and
// leave nothing behind otherwise, a picture looks the same at every size,
// and the pictures for export are those of the views.
#include "export/exporter.h"
#include "model/framedocument.h"
#include "support/framebuilding.h"
#include "support/rendering.h"
#include "views/beamrenderer.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QDir>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace FrameBuilding;

namespace {

constexpr QSize ViewSize(400, 400);

// A segment from (x1, y1) to (x2, y2), reached by a blanked move.
QList<FramePoint> segment(int x1, int y1, int x2, int y2, QRgb colour)
{
    return {blank(x1, y1), lit(x2, y2, colour)};
}

ViewPaintOptions options(bool beam, bool blanked = false, bool dots = false)
{
    ViewPaintOptions o;
    o.beamLook = beam;
    o.showBlankedLines = blanked;
    o.showDots = dots;
    return o;
}

QImage render(const Frame &frame, const ViewPaintOptions &o, ViewRenderer::Layout layout = ViewRenderer::Layout::Front,
              QSize size = ViewSize)
{
    ViewRenderer::Scene scene;
    scene.layout = layout;
    scene.size = size;
    scene.options = o;
    scene.navigation = viewState();
    ViewRenderer::FrameRenderer renderer(scene);
    return renderer.render(frame).copy();
}

// Where the front view of ViewSize draws a laser point.
QPoint pixelAt(int x, int y)
{
    return ViewGeometry::pixelOf(ViewFront, viewState(), blank(x, y), ViewSize);
}

int brightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

// The mean of every channel of every pixel in the middle of image, away
// from a view's title and border (a tenth of each side left out).
double meanBrightness(const QImage &image)
{
    double sum = 0;
    const QRect middle(image.width() / 10, image.height() / 10, image.width() * 8 / 10, image.height() * 8 / 10);
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            sum += brightness(image.pixel(x, y));
    return sum / (3.0 * middle.width() * middle.height());
}

// Frames of bright lines that move from frame to frame, up and down by
// different amounts, each in its own colours: what one frame lights, the
// next leaves dark.
QList<Frame> movingLines()
{
    QList<Frame> frames;
    const int heights[] = {20000, 17500, 14000, 9000, 12000, -3000, -1000, -20000, -16000, 26000};
    for (int i = 0; i < int(std::size(heights)); ++i) {
        const int y = heights[i];
        const QRgb colour = i % 2 ? qRgb(255, 255, 255) : qRgb(255, 60 + 15 * i, 0);
        frames << makeFrame(segment(-20000 + 1000 * i, y, 24000, y, colour)
                            + segment(-6000, y - 900, 3000, y - 900, colour)
                            + QList<FramePoint>{blank(100 * i, y + 2000), lit(100 * i, y + 2000, colour)});
    }
    return frames;
}

void setDocument(const QList<Frame> &frames)
{
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    for (const Frame &frame : frames)
        document.addFrame(frame);
    document.setCurrentIndex(0);
}

} // namespace

class TestBeamLook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void offByDefault();
    void crossingBeamsAddUp();
    void shortSegmentBrighterPerPixel();
    void evenLineEvenlyBright();
    void blackFrameStaysBlack_data();
    void blackFrameStaysBlack();
    void glowAroundBrightLines();
    void persistenceFades();
    void viewsFadeWhilePlaying();
    void exportedFramesAreTheViewsPictures_data();
    void exportedFramesAreTheViewsPictures();
    void seriesFramesEqualSingleRenders_data();
    void seriesFramesEqualSingleRenders();
    void steppedViewsEqualFreshRenders();
    void addedPointsDimTheRest();
    void sameLookAtEverySize_data();
    void sameLookAtEverySize();
    void sameBrightnessAtEverySize();
};

void TestBeamLook::init()
{
    viewState() = ViewState();
    rebuildRotation();
}

void TestBeamLook::offByDefault()
{
    QVERIFY(!ViewPaintOptions().beamLook);
    QVERIFY(!std::unique_ptr<IldaView>(createView(ViewFront))->beamLook().on);
    QVERIFY(!ViewRenderer::BeamLook().persistence);
    const Frame frame = makeFrame(segment(-16000, 0, 16000, 0, qRgb(255, 0, 0)));
    QCOMPARE(render(frame, options(false)).pixel(pixelAt(0, 0)), qRgb(255, 0, 0));
    QVERIFY(render(frame, options(true)) != render(frame, options(false)));
}

// Two lines of one length crossing: at the crossing the light of both adds
// up (brighter than either alone); beams of two colours mix there.
void TestBeamLook::crossingBeamsAddUp()
{
    const QRgb colour = qRgb(128, 0, 0);
    const QList<FramePoint> across = segment(-16000, 0, 16000, 0, colour);
    const QList<FramePoint> upward = segment(0, -16000, 0, 16000, colour);
    const QPoint crossing = pixelAt(0, 0);
    const QRgb alone1 = render(makeFrame(across), options(true)).pixel(crossing);
    const QRgb alone2 = render(makeFrame(upward), options(true)).pixel(crossing);
    const QRgb both = render(makeFrame(across + upward), options(true)).pixel(crossing);
    QVERIFY2(qRed(alone1) > 40 && qRed(alone2) > 40, "each line alone is lit at the crossing");
    QVERIFY2(qRed(both) > qRed(alone1) + 10 && qRed(both) > qRed(alone2) + 10,
             qPrintable(QStringLiteral("%1 %2 %3").arg(qRed(alone1)).arg(qRed(alone2)).arg(qRed(both))));
    // Away from the crossing each line keeps its own brightness.
    const QPoint onLine = pixelAt(8000, 0);
    QCOMPARE(render(makeFrame(across + upward), options(true)).pixel(onLine),
             render(makeFrame(across), options(true)).pixel(onLine));

    const QRgb mixed = render(makeFrame(segment(-16000, 0, 16000, 0, qRgb(200, 0, 0))
                                        + segment(0, -16000, 0, 16000, qRgb(0, 200, 0))),
                              options(true))
                           .pixel(crossing);
    QVERIFY(qRed(mixed) > 100 && qGreen(mixed) > 100);
}

// The scanner spends one point's time on each segment: a short one puts
// the same light on fewer pixels and glows brighter per pixel than a long
// one of the same colour.
void TestBeamLook::shortSegmentBrighterPerPixel()
{
    const QRgb colour = qRgb(0, 0, 160);
    const Frame frame
        = makeFrame(segment(-16000, 12000, 16000, 12000, colour) + segment(0, -12000, 600, -12000, colour));
    const QImage image = render(frame, options(true));
    const int longLine = qBlue(image.pixel(pixelAt(8000, 12000)));
    const int shortLine = qBlue(image.pixel(pixelAt(400, -12000)));
    QVERIFY2(shortLine > longLine + 20, qPrintable(QStringLiteral("%1 %2").arg(shortLine).arg(longLine)));
    // A point repeated in place glows brighter still than the short segment.
    const Frame dwell = makeFrame(segment(-16000, 12000, 16000, 12000, colour)
                                  + QList<FramePoint>{blank(-8000, -12000), lit(-8000, -12000, colour),
                                                      lit(-8000, -12000, colour), lit(-8000, -12000, colour)});
    QVERIFY(qBlue(render(dwell, options(true)).pixel(pixelAt(-8000, -12000))) >= shortLine);
}

// A long straight line of evenly spaced points shines evenly along its
// middle, in either direction, across every row and column it passes.
void TestBeamLook::evenLineEvenlyBright()
{
    const QSize size(261, 261); // 256 laser units a pixel: points 4 pixels apart
    for (bool upward : {true, false}) {
        QList<FramePoint> points{upward ? blank(0, -16384) : blank(-16384, 0)};
        for (int i = -15; i <= 16; ++i)
            points << (upward ? lit(0, 1024 * i, qRgb(0, 160, 0)) : lit(1024 * i, 0, qRgb(0, 160, 0)));
        const QImage image = render(makeFrame(points), options(true), ViewRenderer::Layout::Front, size);
        QList<int> values;
        for (int t = -8192; t <= 8192; t += 256) {
            const QPoint p = ViewGeometry::pixelOf(ViewFront, viewState(), upward ? blank(0, t) : blank(t, 0), size);
            values << qGreen(image.pixel(p));
        }
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        QVERIFY2(*low > 100 && *high - *low <= 1, qPrintable(QStringLiteral("%1 .. %2").arg(*low).arg(*high)));
    }
}

void TestBeamLook::blackFrameStaysBlack_data()
{
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<bool>("dots");
    QTest::addColumn<bool>("hint"); // says that all points are blanked

    const QList<FramePoint> blackLines = segment(-16000, 0, 16000, 0, qRgb(0, 0, 0))
        + segment(0, -16000, 0, 16000, qRgb(0, 0, 0)) + QList<FramePoint>{lit(100, 100, 0), lit(100, 100, 0)};
    QTest::newRow("no points") << makeFrame({}) << true << false;
    QTest::newRow("all blanked") << makeFrame({blank(0, 0), blank(16000, 0), blank(0, 16000)}) << true << true;
    QTest::newRow("lit black, dots") << makeFrame(blackLines) << true << false;
    QTest::newRow("lit black, no dots") << makeFrame(blackLines) << false << false;
}

// A frame without lit colour emits no light: the picture is the one without
// the beam look (black but for title, border, the black dots and the hint
// that all points are blanked), and inside the border no other pixel is lit.
void TestBeamLook::blackFrameStaysBlack()
{
    QFETCH(Frame, frame);
    QFETCH(bool, dots);
    QFETCH(bool, hint);
    const QImage beam = render(frame, options(true, false, dots));
    QCOMPARE(beam, render(frame, options(false, false, dots)));
    if (hint)
        return;
    for (int y = 20; y < beam.height() - 2; ++y)
        for (int x = 2; x < beam.width() - 2; ++x)
            QCOMPARE(beam.pixel(x, y), qRgb(0, 0, 0));
}

// Light spreads beyond the line: pixels a few steps beside a bright line are
// lit, dimmer than the line, fading with distance; blanked moves keep their
// own colour where the light is darker.
void TestBeamLook::glowAroundBrightLines()
{
    const Frame frame
        = makeFrame(segment(-16000, 0, 16000, 0, qRgb(255, 255, 255)) + QList<FramePoint>{blank(16000, -20000)});
    const QImage image = render(frame, options(true, true, false));
    const QPoint on = pixelAt(0, 0);
    const int line = brightness(image.pixel(on));
    const int near = brightness(image.pixel(on + QPoint(0, 3)));
    const int far = brightness(image.pixel(on + QPoint(0, 8)));
    QVERIFY2(line > near && near > far && far > 0, qPrintable(QStringLiteral("%1 %2 %3").arg(line).arg(near).arg(far)));
    QCOMPARE(brightness(image.pixel(on + QPoint(0, 60))), 0);
    // The blanked move from (16000, 0) down to (16000, -20000), away from the
    // line, keeps the blanked colour.
    const QPoint onMove = pixelAt(16000, -10000);
    QCOMPARE(image.pixel(onMove), ViewRenderer::blankedColour() | 0xff000000u);
}

// While playing, light fades over about 40 ms instead of vanishing; a still
// frame looks as it does without persistence; off, nothing lingers.
void TestBeamLook::persistenceFades()
{
    const Frame lineFrame = makeFrame(segment(-16000, 0, 16000, 0, qRgb(0, 200, 0)));
    const Frame empty = makeFrame({});
    const QSize size = ViewSize;
    std::vector<QPoint> pixels;
    for (int i = 0; i < lineFrame.pointCount(); ++i)
        pixels.push_back(ViewGeometry::pixelOf(ViewFront, viewState(), lineFrame.point(i), size));
    const QPoint on = pixelAt(0, 0);
    auto lightOf = [&](BeamRenderer &beam, const Frame &frame) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        beam.addLight(image, frame, pixels.data());
        return qGreen(image.pixel(on));
    };

    BeamRenderer still;
    const int shown = lightOf(still, lineFrame);
    QVERIFY(shown > 100);
    QCOMPARE(lightOf(still, empty), 0);

    BeamRenderer playing;
    playing.setPersistence(true);
    QVERIFY(qAbs(lightOf(playing, lineFrame) - shown) <= 1);
    playing.elapse(16);
    QVERIFY(qAbs(lightOf(playing, lineFrame) - shown) <= 1);
    playing.elapse(10);
    const int after10 = lightOf(playing, empty);
    playing.elapse(10);
    const int after20 = lightOf(playing, empty);
    playing.elapse(30);
    const int after50 = lightOf(playing, empty);
    QVERIFY2(shown > after10 && after10 > after20 && after20 > after50 && after50 > 0,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(shown).arg(after10).arg(after20).arg(after50)));
    playing.elapse(200);
    QCOMPARE(lightOf(playing, empty), 0);

    // Off again: the kept light is forgotten at once.
    lightOf(playing, lineFrame);
    playing.setPersistence(false);
    playing.elapse(1);
    QCOMPARE(lightOf(playing, empty), 0);
}

// The window's side: with persistence on, a view shows the last frame's
// light fading by the beam time between its paints, also a view made while
// playing; exports never fade; off, the light goes at once.
void TestBeamLook::viewsFadeWhilePlaying()
{
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    document.addFrame(makeFrame(segment(-16000, 0, 16000, 0, qRgb(0, 200, 0))));
    document.addFrame(makeFrame({}));
    document.setShowBlankedLines(false);
    document.setShowDots(false);
    // As the window keeps it while playing: every paint is told the time.
    ViewRenderer::BeamLook look{true, true, 0};
    const QPoint on = pixelAt(0, 0);
    std::unique_ptr<IldaView> view(createView(ViewFront));
    view->resize(ViewSize);
    auto shown = [&](int frame) {
        document.setCurrentIndex(frame);
        view->setBeamLook(look);
        return qGreen(view->grab().toImage().pixel(on));
    };
    const int lit = shown(0);
    QVERIFY(lit > 100);
    look.time += 10;
    const int after10 = shown(1);
    look.time += 10;
    const int after20 = shown(1);
    QVERIFY2(lit > after10 && after10 > after20 && after20 > 0,
             qPrintable(QStringLiteral("%1 %2 %3").arg(lit).arg(after10).arg(after20)));
    // An export of the empty frame meanwhile is black.
    QCOMPARE(qGreen(render(document.frames().at(1), options(true)).pixel(on)), 0);
    look.time += 200;
    QCOMPARE(shown(1), 0);

    // A view made while playing fades too.
    view.reset(createView(ViewFront));
    view->resize(ViewSize);
    QCOMPARE(shown(0), lit);
    look.time += 10;
    QCOMPARE(shown(1), after10);

    look.persistence = false;
    QCOMPARE(shown(0), lit);
    QCOMPARE(shown(1), 0);
}

void TestBeamLook::exportedFramesAreTheViewsPictures_data()
{
    QTest::addColumn<bool>("beam");
    QTest::addColumn<int>("layout");
    QTest::newRow("front") << false << int(ViewRenderer::Layout::Front);
    QTest::newRow("grid") << false << int(ViewRenderer::Layout::All);
    QTest::newRow("front, beam look") << true << int(ViewRenderer::Layout::Front);
    QTest::newRow("grid, beam look") << true << int(ViewRenderer::Layout::All);
}

// What the export renderer draws is, pixel for pixel, what the view widgets
// paint for the document's current frame.
void TestBeamLook::exportedFramesAreTheViewsPictures()
{
    QFETCH(bool, beam);
    QFETCH(int, layout);
    Frame frame
        = makeFrame(segment(-16000, 0, 16000, 9000, qRgb(255, 128, 0)) + segment(0, -30000, 0, 16000, qRgb(0, 90, 255))
                    + QList<FramePoint>{blank(-32768, 32767), lit(32767, -32768, qRgb(255, 255, 255))});
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    document.addFrame(frame);
    document.setCurrentIndex(0);
    document.setShowBlankedLines(true);
    document.setShowDots(true);
    viewState().activeView = ViewTop;

    const QSize size(451, 333);
    std::unique_ptr<QWidget> widget;
    if (ViewRenderer::Layout(layout) == ViewRenderer::Layout::All)
        widget.reset(createViewGrid());
    else
        widget.reset(createView(ViewFront));
    widget->resize(size);
    if (widget->layout())
        widget->layout()->activate();
    TestRendering::setBeamLook(*widget, {beam});
    const QImage painted = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(render(frame, options(beam, true, true), ViewRenderer::Layout(layout), size), painted);
    QCOMPARE(
        TestRendering::renderDocument(ViewRenderer::Layout(layout), size, beam).convertToFormat(QImage::Format_RGB32),
        painted);
}

void TestBeamLook::seriesFramesEqualSingleRenders_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QSize>("size");
    QTest::newRow("front") << int(ViewRenderer::Layout::Front) << QSize(400, 400);
    QTest::newRow("grid") << int(ViewRenderer::Layout::All) << QSize(451, 333);
    QTest::newRow("front, large") << int(ViewRenderer::Layout::Front) << QSize(900, 700);
}

// An exported series holds, for every frame, exactly the picture that
// --render draws of that frame alone: no light of the frames before it
// lingers.
void TestBeamLook::seriesFramesEqualSingleRenders()
{
    QFETCH(int, layout);
    QFETCH(QSize, size);
    setDocument(movingLines());
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(true);
    document.setShowDots(true);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Export::Job job;
    job.view.layout = ViewRenderer::Layout(layout);
    job.view.size = size;
    job.view.options = options(true, true, true);
    job.fileName = folder.filePath(QStringLiteral("f%02d.png"));
    job.first = 0;
    job.last = document.frameCount() - 1;
    QCOMPARE(int(Export::writeFrames(job).outcome), int(Export::Outcome::Written));
    for (int frame = 0; frame <= job.last; ++frame) {
        document.setCurrentIndex(frame);
        const QImage alone
            = TestRendering::renderDocument(job.view.layout, size, true).convertToFormat(QImage::Format_RGB32);
        const QImage written(folder.filePath(QStringLiteral("f%1.png").arg(frame + 1, 2, 10, QLatin1Char('0'))));
        QVERIFY2(written.convertToFormat(QImage::Format_RGB32) == alone,
                 qPrintable(QStringLiteral("frame %1").arg(frame + 1)));
    }
}

// The window's views, stepped through the frames with the beam look (also
// of a file opened after another), show each frame as a fresh render of it.
void TestBeamLook::steppedViewsEqualFreshRenders()
{
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(true);
    document.setShowDots(false);
    const QSize size(460, 380);
    std::unique_ptr<QWidget> grid(createViewGrid());
    grid->resize(size);
    grid->layout()->activate();
    TestRendering::setBeamLook(*grid, {true});
    auto check = [&](int frame) {
        document.setCurrentIndex(frame);
        const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = TestRendering::renderDocument(ViewRenderer::Layout::All, size, true);
        QVERIFY2(shown == fresh, qPrintable(QStringLiteral("frame %1").arg(frame + 1)));
    };
    QList<Frame> frames = movingLines();
    setDocument(frames);
    for (int frame = 0; frame < frames.size(); ++frame)
        check(frame);
    for (int frame = frames.size() - 1; frame >= 0; frame -= 3)
        check(frame);
    // Another file: the light of the one before does not stay.
    std::reverse(frames.begin(), frames.end());
    frames.removeLast();
    setDocument(frames);
    for (int frame = 0; frame < frames.size(); ++frame)
        check(frame);
}

// Brightness follows the scanner: with a long line added to a frame, the
// scanner spends less of its time on a square that stays, so the square
// gets dimmer in the window and in exports, never brighter.
void TestBeamLook::addedPointsDimTheRest()
{
    const QRgb colour = qRgb(0, 200, 0);
    const QList<FramePoint> square{blank(-4000, -4000), lit(4000, -4000, colour), lit(4000, 4000, colour),
                                   lit(-4000, 4000, colour), lit(-4000, -4000, colour)};
    const QList<Frame> frames{makeFrame(square),
                              makeFrame(square + segment(-30000, 20000, 30000, 20000, qRgb(200, 0, 0)))};
    setDocument(frames);
    FrameDocument &document = FrameDocument::instance();
    document.setShowBlankedLines(false);
    document.setShowDots(false);
    const QPoint onSquare = pixelAt(0, -4000);
    // The window's pictures, and the exported series, of the two frames.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Export::Job job;
    job.fileName = folder.filePath(QStringLiteral("f%d.png"));
    job.first = 0;
    job.last = 1;
    job.view.size = ViewSize;
    job.view.options = options(true);
    QCOMPARE(int(Export::writeFrames(job).outcome), int(Export::Outcome::Written));
    QList<int> lights;
    for (int frame : {0, 1}) {
        document.setCurrentIndex(frame);
        const QImage image = TestRendering::renderDocument(ViewRenderer::Layout::Front, ViewSize, true);
        lights << qGreen(image.pixel(onSquare));
        QCOMPARE(
            QImage(folder.filePath(QStringLiteral("f%1.png").arg(frame + 1))).convertToFormat(QImage::Format_RGB32),
            image.convertToFormat(QImage::Format_RGB32));
    }
    QVERIFY2(lights[0] > 60 && lights[1] < lights[0] && lights[1] > 0,
             qPrintable(QStringLiteral("%1 %2").arg(lights[0]).arg(lights[1])));
}

void TestBeamLook::sameLookAtEverySize_data()
{
    QTest::addColumn<int>("side"); // of the smaller picture
    QTest::newRow("512 and 1024") << 512;
    QTest::newRow("1024 and 2048") << 1024;
}

// A picture twice as large, scaled down to half its size, is the smaller
// picture: the beams and their glow take the same part of it and shine as
// brightly.
void TestBeamLook::sameLookAtEverySize()
{
    QFETCH(int, side);
    QList<FramePoint> points = segment(-20000, 9000, 22000, 15000, qRgb(255, 255, 255))
        + segment(-30000, -25000, 25000, -8000, qRgb(255, 120, 0)) + segment(0, -30000, 5000, 30000, qRgb(0, 90, 255))
        + QList<FramePoint>{blank(-12000, 20000), lit(-12000, 20000, qRgb(0, 255, 0))};
    for (int i = 0; i < 40; ++i) // a circle of short segments
        points << lit(int(16000 + 9000 * std::cos(i * 0.16)), int(-16000 + 9000 * std::sin(i * 0.16)),
                      qRgb(255, 0, 200));
    const Frame frame = makeFrame(points);
    auto picture = [&](int size) {
        std::vector<QPoint> pixels;
        for (int i = 0; i < frame.pointCount(); ++i) {
            const FramePoint &p = frame.point(i);
            pixels.emplace_back(int((p.x + 32768) * qint64(size) / 65536), int((32768 - p.y) * qint64(size) / 65536));
        }
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::black);
        BeamRenderer beam;
        beam.addLight(image, frame, pixels.data());
        return image;
    };
    const QImage small = picture(side);
    const QImage large = picture(2 * side);
    // Scaled down: each pixel the mean of four, channel by channel.
    double difference = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb four[4] = {large.pixel(2 * x, 2 * y), large.pixel(2 * x + 1, 2 * y),
                                  large.pixel(2 * x, 2 * y + 1), large.pixel(2 * x + 1, 2 * y + 1)};
            const int mean[3] = {(qRed(four[0]) + qRed(four[1]) + qRed(four[2]) + qRed(four[3]) + 2) / 4,
                                 (qGreen(four[0]) + qGreen(four[1]) + qGreen(four[2]) + qGreen(four[3]) + 2) / 4,
                                 (qBlue(four[0]) + qBlue(four[1]) + qBlue(four[2]) + qBlue(four[3]) + 2) / 4};
            const QRgb pixel = small.pixel(x, y);
            const int apart
                = std::max({qAbs(mean[0] - qRed(pixel)), qAbs(mean[1] - qGreen(pixel)), qAbs(mean[2] - qBlue(pixel))});
            difference += apart;
        }
    }
    const double meanDifference = difference / (double(side) * side);
    const double lit = meanBrightness(small);
    QVERIFY2(lit > 2.0, qPrintable(QString::number(lit)));
    QVERIFY2(meanDifference < 0.05 * lit && qAbs(meanBrightness(large) - lit) < 0.05 * lit,
             qPrintable(QStringLiteral("%1 %2 %3").arg(meanDifference).arg(meanBrightness(large)).arg(lit)));
}

// A small animation and a large video of one frame are as bright.
void TestBeamLook::sameBrightnessAtEverySize()
{
    QList<FramePoint> points{blank(-20000, -20000)};
    for (int i = 0; i <= 300; ++i)
        points << lit(int(20000 * std::cos(i * 0.0628)), int(20000 * std::sin(i * 0.0628 * 3)), qRgb(255, 160, 40));
    const Frame frame = makeFrame(points);
    const double small = meanBrightness(render(frame, options(true), ViewRenderer::Layout::Front, QSize(325, 325)));
    const double large = meanBrightness(render(frame, options(true), ViewRenderer::Layout::Front, QSize(1300, 1300)));
    QVERIFY2(small > 5 && qAbs(large - small) < 0.1 * small, qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
}

QTEST_MAIN(TestBeamLook)
#include "tst_beamlook.moc"
