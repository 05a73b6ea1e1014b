// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/pixelwriter.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <climits>

// The views write most lines and dots straight into their image; the pixels
// must be exactly those QPainter sets. Each case draws the same shapes in the
// same order both ways, each shape in its own colour, and compares the images.
class TestPixelWriter : public QObject
{
    Q_OBJECT

private slots:
    void linesMatchPainter_data();
    void linesMatchPainter();
    void shortLinesMatchPainter();
    void dotsMatchPainter();
    void shapesNearEdgesAreLeftToPainter();
    void clippedLinesMatchPainter_data();
    void clippedLinesMatchPainter();
    void clippedLinesAroundSmallImages_data();
    void clippedLinesAroundSmallImages();
    void dotsOutsideDrawNothing();
};

namespace {

QImage blackImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(Qt::black));
    return image;
}

QRgb colourFor(int i)
{
    return qRgb(40 + (i * 37) % 216, 40 + (i * 91) % 216, 40 + (i * 53) % 216);
}

QString firstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first difference at (%1, %2)").arg(x).arg(y);
    return QString();
}

struct Segment
{
    QPoint a;
    QPoint b;
};

// Draws segments both ways; returns how many the writer drew itself.
int compareSegments(const QList<Segment> &segments, QSize size)
{
    QImage expected = blackImage(size);
    QImage drawn = blackImage(size);
    int written = 0;
    {
        QPainter reference(&expected);
        PixelWriter writer(drawn);
        QPainter fallback(&drawn);
        for (int i = 0; i < segments.size(); ++i) {
            const Segment &s = segments.at(i);
            reference.setPen(QColor(colourFor(i)));
            reference.drawLine(s.a, s.b);
            if (writer.line(s.a.x(), s.a.y(), s.b.x(), s.b.y(), PixelWriter::pixelValue(colourFor(i)))) {
                ++written;
            } else {
                fallback.setPen(QColor(colourFor(i)));
                fallback.drawLine(s.a, s.b);
            }
        }
    }
    if (drawn != expected)
        QTest::qFail(qPrintable(firstDifference(drawn, expected)), __FILE__, __LINE__);
    return written;
}

// Draws segments with clippedLine() alone and with the painter; on a
// difference, fails naming the first segment that draws differently on its
// own.
void compareClippedSegments(const QList<Segment> &segments, QSize size)
{
    QImage expected = blackImage(size);
    QImage drawn = blackImage(size);
    {
        QPainter reference(&expected);
        PixelWriter writer(drawn);
        for (int i = 0; i < segments.size(); ++i) {
            const Segment &s = segments.at(i);
            reference.setPen(QColor(colourFor(i)));
            reference.drawLine(s.a, s.b);
            writer.clippedLine(s.a.x(), s.a.y(), s.b.x(), s.b.y(), PixelWriter::pixelValue(colourFor(i)));
        }
    }
    if (drawn == expected)
        return;
    for (const Segment &s : segments) {
        QImage alone = blackImage(size);
        QImage byPainter = blackImage(size);
        PixelWriter(alone).clippedLine(s.a.x(), s.a.y(), s.b.x(), s.b.y(), 0xffffffffu);
        {
            QPainter painter(&byPainter);
            painter.setPen(Qt::white);
            painter.drawLine(s.a, s.b);
        }
        if (alone != byPainter) {
            QTest::qFail(qPrintable(QStringLiteral("in a %1 x %2 image, the line (%3, %4) - (%5, %6): %7")
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(s.a.x())
                                        .arg(s.a.y())
                                        .arg(s.b.x())
                                        .arg(s.b.y())
                                        .arg(firstDifference(alone, byPainter))),
                         __FILE__, __LINE__);
            return;
        }
    }
    QTest::qFail(qPrintable(firstDifference(drawn, expected)), __FILE__, __LINE__);
}

// One end coordinate along an image side of the given extent, by kind.
enum EndKind { Around, NearClipBounds, Far, VeryFar, AnyInt };

int endCoordinate(QRandomGenerator &random, EndKind kind, int extent)
{
    switch (kind) {
    case Around: // up to 300 pixels outside
        return int(random.bounded(extent + 601)) - 300;
    case NearClipBounds: // the painter clips at -1 and at extent + 1
        return random.bounded(2) ? int(random.bounded(7)) - 4 : extent + int(random.bounded(7)) - 3;
    case Far:
        return int(random.bounded(2000001)) - 1000000;
    case VeryFar: // far beyond what 26.6 fixed point holds in an int
        return int(random.bounded(400000001)) - 200000000;
    case AnyInt: // the whole range, often its ends, where far pixels are clamped
        switch (random.bounded(4)) {
        case 0:
            return INT_MIN;
        case 1:
            return INT_MAX;
        default:
            return int(random.generate());
        }
    }
    return 0;
}

} // namespace

void TestPixelWriter::linesMatchPainter_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("margin"); // how far ends may lie outside the image
    QTest::newRow("1 to 3 pixels") << 3 << 0;
    QTest::newRow("up to 10 pixels") << 10 << 0;
    QTest::newRow("up to 100 pixels") << 100 << 0;
    QTest::newRow("up to 700 pixels") << 700 << 0;
    QTest::newRow("leaving the image") << 700 << 300;
}

void TestPixelWriter::linesMatchPainter()
{
    QFETCH(int, maxLength);
    QFETCH(int, margin);
    const QSize size(643, 517);
    QRandomGenerator random(quint32(maxLength * 31 + margin));
    int written = 0;
    int total = 0;
    for (int batch = 0; batch < 40; ++batch) {
        QList<Segment> segments;
        for (int i = 0; i < 250; ++i) {
            const QPoint a(int(random.bounded(size.width() + 2 * margin)) - margin,
                           int(random.bounded(size.height() + 2 * margin)) - margin);
            // Every octant and slope: a random direction and length.
            const int dx = int(random.bounded(2 * maxLength + 1)) - maxLength;
            const int dy = int(random.bounded(2 * maxLength + 1)) - maxLength;
            segments.append({a, a + QPoint(dx, dy)});
        }
        written += compareSegments(segments, size);
        total += int(segments.size());
        if (QTest::currentTestFailed())
            return;
    }
    // Most lines inside the image must take the writer's way, or the test
    // proves nothing.
    QVERIFY(written > total / (margin ? 50 : 10));
}

// Exact slopes where rounding is closest: diagonals, slopes of 1/2 and 2,
// single steps, zero length, in all eight directions.
void TestPixelWriter::shortLinesMatchPainter()
{
    QList<Segment> segments;
    int i = 0;
    for (int dy = -9; dy <= 9; ++dy) {
        for (int dx = -9; dx <= 9; ++dx) {
            const QPoint a(20 + (i % 20) * 25, 20 + (i / 20) * 25);
            segments.append({a, a + QPoint(dx, dy)});
            ++i;
        }
    }
    for (int k = 1; k < 190; k += 7) {
        for (const QPoint d : {QPoint(k, k), QPoint(-k, k), QPoint(2 * k, k), QPoint(k, -2 * k), QPoint(k, 0),
                               QPoint(0, -k), QPoint(-2 * k, -k), QPoint(-k, 2 * k)})
            segments.append({QPoint(400, 400), QPoint(400, 400) + d});
    }
    QCOMPARE(compareSegments(segments, QSize(800, 800)), int(segments.size()));
}

// A dot is the closed polyline through the corners of the 3 x 3 square
// around the point: its eight outer pixels, the centre left alone.
void TestPixelWriter::dotsMatchPainter()
{
    const QSize size(97, 71);
    QRandomGenerator random(11);
    QImage expected = blackImage(size);
    QImage drawn = blackImage(size);
    {
        QPainter reference(&expected);
        PixelWriter writer(drawn);
        for (int i = 0; i < 3000; ++i) {
            const int x = 2 + int(random.bounded(size.width() - 4));
            const int y = 2 + int(random.bounded(size.height() - 4));
            reference.setPen(QColor(colourFor(i)));
            const QPoint corners[5] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}, {x - 1, y - 1}};
            reference.drawPolyline(corners, 5);
            QVERIFY(writer.dot(x, y, PixelWriter::pixelValue(colourFor(i))));
        }
    }
    QCOMPARE(drawn, expected);

    QImage single = blackImage(QSize(9, 9));
    PixelWriter(single).dot(4, 4, PixelWriter::pixelValue(qRgb(255, 0, 0)));
    int lit = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            lit += single.pixel(x, y) == qRgb(255, 0, 0);
    QCOMPARE(lit, 8);
    QCOMPARE(single.pixel(4, 4), qRgb(0, 0, 0));
}

void TestPixelWriter::shapesNearEdgesAreLeftToPainter()
{
    QImage image = blackImage(QSize(50, 40));
    PixelWriter writer(image);
    const quint32 white = PixelWriter::pixelValue(qRgb(255, 255, 255));
    QVERIFY(!writer.line(1, 10, 30, 12, white));
    QVERIFY(!writer.line(10, 10, 48, 12, white));
    QVERIFY(!writer.line(10, 38, 30, 12, white));
    QVERIFY(!writer.line(-500, 10, 30, 12, white));
    QVERIFY(!writer.dot(1, 20, white));
    QVERIFY(!writer.dot(20, 38, white));
    QCOMPARE(image, blackImage(QSize(50, 40)));
    QVERIFY(writer.line(2, 2, 47, 37, white));
    QVERIFY(writer.dot(47, 37, white));
}

// Lines that leave the image, cross it from far away or lie wholly outside:
// clippedLine() draws them all, exactly as the painter does. Each row mixes
// ends of two kinds (inside the image, or as the row says) in every
// combination, in several image sizes.
void TestPixelWriter::clippedLinesMatchPainter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    const struct
    {
        const char *name;
        EndKind kind;
    } kinds[] = {{"around", Around},
                 {"near the clip bounds", NearClipBounds},
                 {"far", Far},
                 {"very far", VeryFar},
                 {"anywhere in int", AnyInt}};
    for (const auto &k : kinds) {
        for (const QSize size : {QSize(643, 517), QSize(648, 648), QSize(40, 700), QSize(1, 1)})
            QTest::addRow("%s, %dx%d", k.name, size.width(), size.height()) << int(k.kind) << size;
    }
}

void TestPixelWriter::clippedLinesMatchPainter()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QRandomGenerator random(quint32(kind * 1009 + size.width() * 7 + size.height()));
    for (int batch = 0; batch < 40; ++batch) {
        QList<Segment> segments;
        for (int i = 0; i < 250; ++i) {
            // Each end inside the image or of the row's kind, so that lines
            // run in, out, across and past.
            QPoint ends[2];
            for (QPoint &end : ends) {
                if (random.bounded(3) == 0)
                    end = QPoint(int(random.bounded(size.width())), int(random.bounded(size.height())));
                else
                    end = QPoint(endCoordinate(random, EndKind(kind), size.width()),
                                 endCoordinate(random, EndKind(kind), size.height()));
            }
            // Now and then one end on a line through the other, for
            // horizontal, vertical and diagonal lines.
            switch (random.bounded(8)) {
            case 0:
                ends[1].setY(ends[0].y());
                break;
            case 1:
                ends[1].setX(ends[0].x());
                break;
            case 2: {
                const qint64 y = qint64(ends[0].y()) + (qint64(ends[1].x()) - ends[0].x());
                if (y >= INT_MIN && y <= INT_MAX)
                    ends[1].setY(int(y));
                break;
            }
            default:
                break;
            }
            segments.append({ends[0], ends[1]});
        }
        compareClippedSegments(segments, size);
        if (QTest::currentTestFailed())
            return;
    }
}

// Every line between two points of a grid that reaches four pixels beyond
// each edge of a small image: all the ways a line can meet the clip bounds.
void TestPixelWriter::clippedLinesAroundSmallImages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("9x6") << QSize(9, 6);
    QTest::newRow("2x3") << QSize(2, 3);
}

void TestPixelWriter::clippedLinesAroundSmallImages()
{
    QFETCH(QSize, size);
    QList<QPoint> grid;
    for (int y = -4; y <= size.height() + 4; ++y)
        for (int x = -4; x <= size.width() + 4; ++x)
            grid.append(QPoint(x, y));
    for (const QPoint &a : grid) {
        QList<Segment> segments;
        for (const QPoint &b : grid)
            segments.append({a, b});
        compareClippedSegments(segments, size);
        if (QTest::currentTestFailed())
            return;
    }
}

// A dot none of whose eight pixels lies in the image: dotOutside() says so,
// and the painter indeed draws nothing of it. (Of some dots across an edge
// the painter draws nothing either; those are simply left to it.)
void TestPixelWriter::dotsOutsideDrawNothing()
{
    const QSize size(7, 5);
    int outside = 0;
    for (int y = -4; y <= size.height() + 3; ++y) {
        for (int x = -4; x <= size.width() + 3; ++x) {
            QImage image = blackImage(size);
            {
                QPainter painter(&image);
                painter.setPen(Qt::white);
                const QPoint corners[5]
                    = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}, {x - 1, y - 1}};
                painter.drawPolyline(corners, 5);
            }
            const bool drawsNothing = image == blackImage(size);
            const bool pixelsOutside = x < -1 || y < -1 || x > size.width() || y > size.height();
            QCOMPARE(PixelWriter(image).dotOutside(x, y), pixelsOutside);
            if (pixelsOutside)
                QVERIFY(drawsNothing);
            outside += pixelsOutside;
        }
    }
    QVERIFY(outside > 0);
    QImage image = blackImage(size);
    for (const QPoint far : {QPoint(INT_MIN, 2), QPoint(3, INT_MAX), QPoint(-100000, -5), QPoint(INT_MAX, INT_MIN)})
        QVERIFY(PixelWriter(image).dotOutside(far.x(), far.y()));
}

QTEST_MAIN(TestPixelWriter)
#include "tst_pixelwriter.moc"
