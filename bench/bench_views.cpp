// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/frame.h"
#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewstate.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

// Painting runs on every frame step and every drag step: a full frame of
// 32768 points must repaint all four views quickly.
class BenchViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paintFourViews_data();
    void paintFourViews();
    void paintOneSegmentAtATime();

private:
    Frame m_frame;
};

namespace {
// A laser-like frame: short steps in runs of one colour, some blanked moves.
Frame fullFrame(int stepSize)
{
    QRandomGenerator random(7);
    Frame frame(QStringLiteral("bench"), QString(), 0, 1);
    int x = 0, y = 0, z = 0;
    quint8 r = 255, g = 0, b = 0;
    for (int i = 0; i < Frame::MaxPoints; ++i) {
        if (random.bounded(40) == 0) {
            r = quint8(random.bounded(256));
            g = quint8(random.bounded(256));
            b = quint8(random.bounded(256));
        }
        x = qBound(-32768, x + int(random.bounded(2 * stepSize + 1)) - stepSize, 32767);
        y = qBound(-32768, y + int(random.bounded(2 * stepSize + 1)) - stepSize, 32767);
        z = qBound(-32768, z + int(random.bounded(2 * stepSize + 1)) - stepSize, 32767);
        const bool blanked = random.bounded(50) == 0;
        frame.addPoint(FramePoint{qint16(x), qint16(y), qint16(z), quint8(blanked), r, g, b});
    }
    return frame;
}
} // namespace

void BenchViews::initTestCase()
{
    viewState() = ViewState();
    rebuildRotation();
}

void BenchViews::paintFourViews_data()
{
    QTest::addColumn<int>("stepSize");
    QTest::addColumn<bool>("showDots");
    QTest::addColumn<double>("zoom");
    QTest::newRow("short steps") << 800 << true << 1.0;
    QTest::newRow("short steps, no dots") << 800 << false << 1.0;
    QTest::newRow("long jumps") << 20000 << true << 1.0;
    // Zoomed in, most lines leave the views or cross them from far away.
    QTest::newRow("short steps, zoom 3") << 800 << true << 3.0;
    QTest::newRow("short steps, zoom 30") << 800 << true << 30.0;
    QTest::newRow("long jumps, zoom 3") << 20000 << true << 3.0;
    QTest::newRow("long jumps, zoom 30") << 20000 << true << 30.0;
}

void BenchViews::paintFourViews()
{
    QFETCH(int, stepSize);
    QFETCH(bool, showDots);
    QFETCH(double, zoom);
    viewState().zoom = zoom;
    viewState().perspectiveZoom = zoom;
    const Frame frame = fullFrame(stepSize);
    // Four views of a 1300 x 1000 window's grid.
    const QSize size(648, 498);
    std::unique_ptr<IldaView> views[4];
    for (int kind = 0; kind < 4; ++kind)
        views[kind].reset(createView(kind));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QBENCHMARK {
        for (const auto &view : views) {
            QPainter painter(&image);
            view->paintFrame(painter, size, frame, true, showDots);
        }
    }
    viewState().zoom = 1.0;
    viewState().perspectiveZoom = 1.0;
}

// The same picture drawn one pen change and one call per segment and dot,
// as a yardstick for the batched drawing.
void BenchViews::paintOneSegmentAtATime()
{
    const Frame frame = fullFrame(800);
    const QSize size(648, 498);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QBENCHMARK {
        for (int kind = 0; kind < 4; ++kind) {
            QPainter painter(&image);
            painter.fillRect(image.rect(), Qt::black);
            const int n = frame.pointCount();
            QPoint previous = ViewGeometry::pixelOf(kind, viewState(), frame.point(0), size);
            for (int i = 1; i < n; ++i) {
                const FramePoint p = frame.point(i);
                const QPoint pixel = ViewGeometry::pixelOf(kind, viewState(), p, size);
                if (!p.blanked) {
                    painter.setPen(QColor(p.red, p.green, p.blue));
                    painter.drawLine(previous, pixel);
                }
                previous = pixel;
            }
            for (int j = 0; j < n; ++j) {
                const FramePoint p = frame.point(j);
                if (p.blanked)
                    continue;
                const QPoint c = ViewGeometry::pixelOf(kind, viewState(), p, size);
                const QPoint corners[5] = {{c.x() - 1, c.y() - 1},
                                           {c.x() + 1, c.y() - 1},
                                           {c.x() + 1, c.y() + 1},
                                           {c.x() - 1, c.y() + 1},
                                           {c.x() - 1, c.y() - 1}};
                painter.setPen(QColor(p.red, p.green, p.blue));
                painter.drawPolyline(corners, 5);
            }
        }
    }
}

QTEST_MAIN(BenchViews)
#include "bench_views.moc"
