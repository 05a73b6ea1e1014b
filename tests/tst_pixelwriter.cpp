#include "views/pixelwriter.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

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

QTEST_MAIN(TestPixelWriter)
#include "tst_pixelwriter.moc"
