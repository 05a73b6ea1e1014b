// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The quiet hint a view shows for a frame of blanked points only while
// blanked moves are hidden; every other picture stays as it was.
#include "model/framedocument.h"
#include "support/framebuilding.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace FrameBuilding;

namespace {

void showFrame(const Frame &frame, bool showBlankedLines)
{
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    document.addFrame(frame);
    document.setCurrentIndex(0);
    document.setShowBlankedLines(showBlankedLines);
    document.setShowDots(true);
}

QImage grabView(int kind, QSize size)
{
    std::unique_ptr<IldaView> view(createView(kind));
    view->resize(size);
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the hint's grey text (anything but black, the dark grey of
// blanked moves and the red of lit ones) within area.
int hintPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xffffff;
            count += p != 0 && p != (qRgb(48, 48, 48) & 0xffffff) && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
        }
    }
    return count;
}

// The rows in which area has hint pixels: first and last.
QPair<int, int> hintRows(const QImage &image, const QRect &area)
{
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (hintPixels(image, QRect(area.left(), y, area.width(), 1)) > 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

} // namespace

class TestBlankedHint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hintText();
    void shownOnlyForHiddenBlankedFrames_data();
    void shownOnlyForHiddenBlankedFrames();
    void everyViewAndBothPaintPaths();
    void narrowViewsWrapBelowTheTitle();
};

void TestBlankedHint::init()
{
    viewState() = ViewState();
    rebuildRotation();
}

void TestBlankedHint::hintText()
{
    QCOMPARE(ViewRenderer::blankedHint(), QStringLiteral("All points blanked: Options > Show Blanked Lines"));
}

void TestBlankedHint::shownOnlyForHiddenBlankedFrames_data()
{
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<bool>("showBlankedLines");
    QTest::addColumn<bool>("hint");

    // The points stay away from the bottom edge, where the hint goes.
    const Frame blanked = makeFrame({blank(-10000, 0), blank(10000, 5000), blank(0, 20000)});
    QTest::newRow("all blanked, hidden") << blanked << false << true;
    QTest::newRow("all blanked, shown") << blanked << true << false;
    QTest::newRow("one blanked point, hidden") << makeFrame({blank(0, 0)}) << false << true;
    QTest::newRow("one lit point among blanked ones")
        << makeFrame({blank(-10000, 0), lit(10000, 5000, qRgb(255, 0, 0)), blank(0, 20000)}) << false << false;
    QTest::newRow("no points") << Frame() << false << false;
}

void TestBlankedHint::shownOnlyForHiddenBlankedFrames()
{
    QFETCH(Frame, frame);
    QFETCH(bool, showBlankedLines);
    QFETCH(bool, hint);
    showFrame(frame, showBlankedLines);
    const QImage image = grabView(ViewFront, QSize(400, 300));
    // Quiet: along the bottom edge, below the picture's area.
    const QRect bottom(4, 276, 392, 20);
    QCOMPARE(hintPixels(image, bottom) > 50, hint);
    QCOMPARE(hintPixels(image, QRect(20, 20, 360, 250)), 0);
    if (hint) {
        // In a smaller font than the title's.
        int left = -1;
        int right = -1;
        for (int x = bottom.left(); x <= bottom.right(); ++x) {
            if (hintPixels(image, QRect(x, bottom.top(), 1, bottom.height())) > 0) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        const int fullSize = QFontMetrics(QApplication::font()).horizontalAdvance(ViewRenderer::blankedHint());
        QVERIFY2(right - left + 1 < fullSize * 95 / 100, qPrintable(QStringLiteral("%1").arg(right - left + 1)));
        QVERIFY(hintRows(image, bottom).second <= 296);
    }
}

void TestBlankedHint::everyViewAndBothPaintPaths()
{
    showFrame(makeFrame({blank(-10000, 0), blank(10000, 5000)}), false);
    const QSize size(500, 320);
    for (int kind : {ViewFront, ViewSide, ViewTop, ViewPerspective}) {
        std::unique_ptr<IldaView> view(createView(kind));
        view->resize(size);
        const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(hintPixels(drawn, QRect(4, 296, 492, 20)) > 50, qPrintable(view->viewTitle()));
        // The painter's drawing, for devices the view does not draw into
        // an image of its own, shows the same picture.
        const Frame frame = FrameDocument::instance().currentFrame();
        QList<QPoint> pixels;
        for (int i = 0; i < frame.pointCount(); ++i)
            pixels << ViewGeometry::pixelOf(kind, viewState(), frame.point(i), size);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&painted);
        painter.setFont(view->font());
        ViewPaintOptions options;
        options.showBlankedLines = false;
        options.active = kind == viewState().activeView;
        ViewRenderer::paintView(painter, size, view->viewTitle(), frame, pixels.constData(), options);
        painter.end();
        QCOMPARE(painted.convertToFormat(QImage::Format_RGB32), drawn);
    }
}

void TestBlankedHint::narrowViewsWrapBelowTheTitle()
{
    showFrame(makeFrame({blank(0, 0), blank(100, 100)}), false);
    const QImage wide = grabView(ViewFront, QSize(600, 200));
    const QImage narrow = grabView(ViewFront, QSize(150, 150));
    const QPair<int, int> oneLine = hintRows(wide, QRect(4, 20, 592, 178));
    const QPair<int, int> wrapped = hintRows(narrow, QRect(4, 20, 142, 128));
    QVERIFY(oneLine.first > 0 && wrapped.first > 0);
    QVERIFY(wrapped.second - wrapped.first > (oneLine.second - oneLine.first) * 3 / 2);
    // Nothing of it up among the title.
    QCOMPARE(hintPixels(narrow, QRect(40, 2, 106, 18)), 0);
}

QTEST_MAIN(TestBlankedHint)
#include "tst_blankedhint.moc"
