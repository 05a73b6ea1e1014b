// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The scan figures and warnings of single frames, worked out by hand, and
// the texts they are printed as.
#include "model/framestats.h"

#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <cmath>

Q_DECLARE_METATYPE(Frame)

namespace {

constexpr quint8 Lit = 0;
constexpr quint8 Blanked = 1;

FramePoint point(qint16 x, qint16 y, qint16 z, quint8 blanked, quint8 red = 255, quint8 green = 255, quint8 blue = 255)
{
    return FramePoint{x, y, z, blanked, red, green, blue};
}

Frame frameOf(std::initializer_list<FramePoint> points)
{
    Frame frame;
    for (const FramePoint &p : points)
        frame.addPoint(p);
    return frame;
}

Frame repeated(int count, const FramePoint &p)
{
    Frame frame;
    for (int i = 0; i < count; ++i)
        frame.addPoint(p);
    return frame;
}

} // namespace

class TestFrameStats : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void lengthsAreSummedExactly();
    void sameAsThePlainWay();
    void threadsChangeNothing();
    void sharedPointsAreWorkedOutOnce();
    void cancelStopsBetweenFrames();
    void texts_data();
    void texts();
    void warningCodesInOrder();
    void lightSpread_data();
    void lightSpread();
};

// Each row: the frame, the scan rate and its printed line (frame number 1),
// written with spaces between the columns:
// frame points lit blanked lit_black min_x max_x min_y max_y min_z max_z
// lit_path blanked_path longest_move longest_dwell scan_ms refresh_hz warnings
void TestFrameStats::figures_data()
{
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<int>("scanRate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << Frame() << 30000 << "1 0 0 0 0 - - - - - - 0 0 0 0 0.000 - -";
    // A lit point on its own is a beam standing still.
    QTest::newRow("one point") << frameOf({point(5, -7, 3, Lit, 255, 0, 0)}) << 30000
                               << "1 1 1 0 0 5 5 -7 -7 3 3 0 0 0 1 0.033 30000.0 static-beam";
    // 3-4-5 and 4: all moves blanked, no lit point, no static beam.
    QTest::newRow("all blanked") << frameOf({point(0, 0, 0, Blanked), point(3, 4, 0, Blanked), point(3, 0, 0, Blanked)})
                                 << 30000 << "1 3 0 3 0 0 3 0 4 0 0 0 9 5 1 0.100 10000.0 -";
    // A 30000-40000 move of 50000: lit, over half the field, and invisible.
    QTest::newRow("all lit black")
        << frameOf({point(-20000, -10000, 0, Lit, 0, 0, 0), point(10000, 30000, 0, Lit, 0, 0, 0)}) << 30000
        << "1 2 2 0 2 -20000 10000 -10000 30000 0 0 50000 0 50000 1 0.067 15000.0 long-jump,lit-black";
    // Blanked black points are not lit black; a lit segment is the one that
    // ends at a lit point, wherever it starts: 5000 and 8000 lit, 5000 not.
    QTest::newRow("lit is where the segment ends")
        << frameOf({point(0, 0, 0, Blanked, 0, 0, 0), point(3000, 4000, 0, Lit), point(6000, 8000, 0, Blanked, 0, 0, 0),
                    point(6000, 0, 0, Lit, 0, 255, 0)})
        << 30000 << "1 4 2 2 0 0 6000 0 8000 0 0 13000 5000 8000 1 0.133 7500.0 -";
    // Five points at one x and y (their z differs): a dwell of 5. The lit
    // move is 1000 * sqrt(2) = 1414.2, the blanked one 3000.
    QTest::newRow("dwell of 5") << frameOf(
        {point(0, 0, 0, Lit), point(1000, 1000, -10, Lit), point(1000, 1000, -20, Lit), point(1000, 1000, -30, Lit),
         point(1000, 1000, -40, Lit), point(1000, 1000, -50, Lit), point(1000, 4000, -60, Blanked)})
                                << 30000 << "1 7 6 1 0 0 1000 0 4000 -60 0 1414 3000 3000 5 0.233 4285.7 -";
    // The lit points span 655 by 655; the blanked point far off does not count.
    QTest::newRow("static spot just inside")
        << frameOf({point(0, 0, 0, Lit), point(655, 0, 0, Lit), point(655, 655, 0, Lit), point(30000, 655, 0, Blanked)})
        << 30000 << "1 4 3 1 0 0 30000 0 655 0 0 1310 29345 29345 1 0.133 7500.0 static-beam";
    QTest::newRow("static spot just outside in x")
        << frameOf({point(0, 0, 0, Lit), point(656, 0, 0, Lit), point(656, 655, 0, Lit), point(30000, 655, 0, Blanked)})
        << 30000 << "1 4 3 1 0 0 30000 0 655 0 0 1311 29344 29344 1 0.133 7500.0 -";
    QTest::newRow("static spot just outside in y")
        << frameOf({point(0, 0, 0, Lit), point(655, 0, 0, Lit), point(655, 656, 0, Lit), point(30000, 656, 0, Blanked)})
        << 30000 << "1 4 3 1 0 0 30000 0 656 0 0 1311 29345 29345 1 0.133 7500.0 -";
    // 32768 / 1000 s = 32.768 s per frame, 0.03 Hz.
    QTest::newRow("32768 points at 1000 pps")
        << repeated(32768, point(0, 0, 0, Lit)) << 1000
        << "1 32768 32768 0 0 0 0 0 0 0 0 0 0 0 32768 32768.000 0.0 static-beam,flicker";
    // 30000 / 1200 = 25 Hz exactly; 30000 / 1201 = 24.98 Hz shows as 25.0
    // and flickers all the same.
    QTest::newRow("refresh of exactly 25 Hz")
        << repeated(1200, point(0, 0, 0, Blanked)) << 30000 << "1 1200 0 1200 0 0 0 0 0 0 0 0 0 0 1200 40.000 25.0 -";
    QTest::newRow("refresh just below 25 Hz") << repeated(1201, point(0, 0, 0, Blanked)) << 30000
                                              << "1 1201 0 1201 0 0 0 0 0 0 0 0 0 0 1201 40.033 25.0 flicker";
    QTest::newRow("jump of exactly 32768") << frameOf({point(-16384, 0, 0, Lit), point(16384, 0, 0, Lit)}) << 30000
                                           << "1 2 2 0 0 -16384 16384 0 0 0 0 32768 0 32768 1 0.067 15000.0 -";
    QTest::newRow("jump of 32769") << frameOf({point(-16384, 0, 0, Lit), point(16385, 0, 0, Lit)}) << 30000
                                   << "1 2 2 0 0 -16384 16385 0 0 0 0 32769 0 32769 1 0.067 15000.0 long-jump";
    // sqrt(23171^2 + 23170^2) = 32768.035: shown as 32768, and over half the
    // field; blanked moves count as well.
    QTest::newRow("blanked diagonal jump just over")
        << frameOf({point(0, 0, 0, Lit), point(23171, 23170, 0, Blanked)}) << 30000
        << "1 2 1 1 0 0 23171 0 23170 0 0 0 32768 32768 1 0.067 15000.0 static-beam,long-jump";
    // Corner to corner: 65535 * sqrt(2) = 92680.49 (its square overflows 32 bits).
    QTest::newRow("whole diagonal")
        << frameOf({point(-32768, -32768, -32768, Lit), point(32767, 32767, 32767, Lit)}) << 30000
        << "1 2 2 0 0 -32768 32767 -32768 32767 -32768 32767 92680 0 92680 1 0.067 15000.0 long-jump";
    // Two moves of sqrt(2): 2.83 in all, the longest 1.41.
    QTest::newRow("lengths rounded after summing")
        << frameOf({point(0, 0, 0, Lit), point(1, 1, 0, Lit), point(2, 2, 0, Lit)}) << 30000
        << "1 3 3 0 0 0 2 0 2 0 0 3 0 1 1 0.100 10000.0 static-beam";
    // 1 / 80000 s = 0.0125 ms and 1001 / 4 = 250.25 Hz: halves round up.
    QTest::newRow("scan time half rounds up")
        << frameOf({point(0, 0, 0, Blanked)}) << 80000 << "1 1 0 1 0 0 0 0 0 0 0 0 0 0 1 0.013 80000.0 -";
    QTest::newRow("refresh half rounds up")
        << repeated(4, point(0, 0, 0, Blanked)) << 1001 << "1 4 0 4 0 0 0 0 0 0 0 0 0 0 4 3.996 250.3 -";
}

void TestFrameStats::figures()
{
    QFETCH(Frame, frame);
    QFETCH(int, scanRate);
    QFETCH(QString, expected);
    expected.replace(QLatin1Char(' '), QLatin1Char('\t')) += QLatin1Char('\n');
    QCOMPARE(QString::fromLatin1(FrameStats::line(1, FrameStats::analyze(frame), scanRate)), expected);
    QCOMPARE(QString::fromLatin1(
                 FrameStats::line(1, FrameStats::analyzePortable(frame.constData(), frame.pointCount()), scanRate)),
             expected);
}

// A long path of short irrational moves: the sum is the true sum, rounded
// once, whatever the number of moves.
void TestFrameStats::lengthsAreSummedExactly()
{
    // 32767 moves of sqrt(1 + 4) = 2.2360679775: 73269.24
    Frame frame;
    for (int i = 0; i < Frame::MaxPoints; ++i)
        frame.addPoint(point(qint16(i % 2 ? 1 : 0), qint16(2 * (i % 2 ? 1 : 0)), 0, Lit));
    FrameStats::Figures f = FrameStats::analyze(frame);
    QCOMPARE(f.litPath, qint64(73269));
    QCOMPARE(f.longestMove, qint64(2));

    // 32767 moves of sqrt(2) * 3 = 4.2426406871: 139018.6... with the
    // blanked and the lit half split: 16384 lit, 16383 blanked.
    Frame split;
    for (int i = 0; i < Frame::MaxPoints; ++i)
        split.addPoint(point(qint16(3 * (i % 2)), qint16(3 * (i % 2)), 0, quint8(i % 2 ? Lit : Blanked)));
    f = FrameStats::analyze(split);
    QCOMPARE(f.litPath, qint64(69511));     // 16384 * 4.2426406871 = 69511.42
    QCOMPARE(f.blankedPath, qint64(69507)); // 16383 * 4.2426406871 = 69507.18
}

namespace {

// The figures the plain way: a loop per question, lengths with hypot, sums
// in long double rounded at the end. Returns the unrounded path sums too.
FrameStats::Figures plainFigures(const Frame &frame, long double &litSum, long double &blankedSum)
{
    FrameStats::Figures f;
    const int n = frame.pointCount();
    f.points = n;
    litSum = blankedSum = 0;
    if (n == 0)
        return f;
    f.minX = f.maxX = frame.point(0).x;
    f.minY = f.maxY = frame.point(0).y;
    f.minZ = f.maxZ = frame.point(0).z;
    int litMinX = 99999, litMaxX = -99999, litMinY = 99999, litMaxY = -99999;
    for (int i = 0; i < n; ++i) {
        const FramePoint p = frame.point(i);
        f.minX = std::min(f.minX, p.x);
        f.maxX = std::max(f.maxX, p.x);
        f.minY = std::min(f.minY, p.y);
        f.maxY = std::max(f.maxY, p.y);
        f.minZ = std::min(f.minZ, p.z);
        f.maxZ = std::max(f.maxZ, p.z);
        if (p.blanked)
            continue;
        ++f.lit;
        if (p.red == 0 && p.green == 0 && p.blue == 0)
            ++f.litBlack;
        litMinX = std::min(litMinX, int(p.x));
        litMaxX = std::max(litMaxX, int(p.x));
        litMinY = std::min(litMinY, int(p.y));
        litMaxY = std::max(litMaxY, int(p.y));
    }
    double longest = 0;
    int run = 1;
    f.longestDwell = 1;
    for (int i = 1; i < n; ++i) {
        const FramePoint a = frame.point(i - 1);
        const FramePoint b = frame.point(i);
        const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
        (b.blanked ? blankedSum : litSum) += length;
        longest = std::max(longest, length);
        run = (a.x == b.x && a.y == b.y) ? run + 1 : 1;
        f.longestDwell = std::max(f.longestDwell, run);
    }
    f.litPath = std::llround(litSum);
    f.blankedPath = std::llround(blankedSum);
    f.longestMove = std::llround(longest);
    if (f.lit > 0 && litMaxX - litMinX <= 655 && litMaxY - litMinY <= 655)
        f.fixedWarnings |= FrameStats::StaticBeam;
    if (longest > 32768)
        f.fixedWarnings |= FrameStats::LongJump;
    if (f.litBlack > 0)
        f.fixedWarnings |= FrameStats::LitBlack;
    return f;
}

// Frames of every kind the fast way must meet: the whole field or a small
// spot, runs of blanked points and of repeated points, black and coloured,
// from no points up to the most a frame holds.
QList<Frame> randomFrames(int count, quint32 seed, int fullEvery = 50)
{
    QRandomGenerator random(seed);
    QList<Frame> frames;
    for (int f = 0; f < count; ++f) {
        Frame frame;
        const int n = f % fullEvery == 7 % fullEvery ? Frame::MaxPoints : int(random.bounded(f % 5 == 0 ? 3 : 2000));
        const int spread = QList<int>{65536, 1400, 700, 656, 40}.at(int(random.bounded(5)));
        const int centre = int(random.bounded(65536 - spread + 1)) - 32768;
        FramePoint p = point(0, 0, 0, Lit);
        for (int i = 0; i < n; ++i) {
            if (i == 0 || random.bounded(4) != 0) { // else the point repeats: a dwell
                p.x = qint16(centre + int(random.bounded(spread)));
                p.y = qint16(centre + int(random.bounded(spread)));
                p.z = qint16(int(random.bounded(65536)) - 32768);
            }
            if (random.bounded(8) == 0)
                p.blanked = quint8(1 - p.blanked);
            const bool black = random.bounded(10) == 0;
            p.red = black ? 0 : quint8(random.bounded(256));
            p.green = black ? 0 : quint8(random.bounded(2));
            p.blue = black ? 0 : quint8(random.bounded(2));
            frame.addPoint(p);
        }
        frames << frame;
    }
    return frames;
}

QByteArray linesOf(const std::vector<FrameStats::Figures> &figures)
{
    QByteArray lines;
    for (size_t f = 0; f < figures.size(); ++f)
        lines += FrameStats::line(int(f) + 1, figures[f], 30000);
    return lines;
}

} // namespace

void TestFrameStats::sameAsThePlainWay()
{
    const QList<Frame> frames = randomFrames(600, 7);
    for (int f = 0; f < frames.size(); ++f) {
        long double litSum, blankedSum;
        FrameStats::Figures expected = plainFigures(frames.at(f), litSum, blankedSum);
        const FrameStats::Figures fast = FrameStats::analyze(frames.at(f));
        const FrameStats::Figures portable
            = FrameStats::analyzePortable(frames.at(f).constData(), frames.at(f).pointCount());
        QCOMPARE(FrameStats::line(f + 1, portable, 30000), FrameStats::line(f + 1, fast, 30000));
        QCOMPARE(portable.fixedWarnings, fast.fixedWarnings);
        // A sum within 10^-4 of a half may round either way; no such sum
        // is expected among these frames, but it would not be a fault.
        if (std::fabs(std::fabs(litSum - std::floor(litSum)) - 0.5L) < 1e-4L)
            expected.litPath = fast.litPath;
        if (std::fabs(std::fabs(blankedSum - std::floor(blankedSum)) - 0.5L) < 1e-4L)
            expected.blankedPath = fast.blankedPath;
        QCOMPARE(FrameStats::line(f + 1, fast, 30000), FrameStats::line(f + 1, expected, 30000));
        QCOMPARE(fast.fixedWarnings, expected.fixedWarnings);
    }
}

// Frames split over threads give what one thread gives, in frame order.
void TestFrameStats::threadsChangeNothing()
{
    const QList<Frame> frames = randomFrames(130, 11, 1); // 4.3 million points: up to 4 threads
    const QByteArray one = linesOf(FrameStats::analyzeAll(frames));
    QCOMPARE(FrameStats::analyzeAll(frames).size(), size_t(130));
    for (int threads : {2, 3, 8, 1000})
        QCOMPARE(linesOf(FrameStats::analyzeAll(frames, nullptr, threads)), one);
}

// Frames that share their points (copies of one frame, as an animation
// holds them) get the figures of their own points all the same.
void TestFrameStats::sharedPointsAreWorkedOutOnce()
{
    const QList<Frame> distinct = randomFrames(20, 13);
    QList<Frame> frames;
    std::vector<FrameStats::Figures> expected;
    for (int i = 0; i < 200; ++i) {
        const Frame &frame = distinct.at((i * 7) % distinct.size());
        frames << frame;
        expected.push_back(FrameStats::analyze(frame));
    }
    // A frame whose points start where a longer one's do, but fewer of them.
    Frame shorter;
    shorter.setSharedPoints(nullptr, distinct.at(7).constData(), distinct.at(7).pointCount() / 2);
    frames << shorter;
    expected.push_back(FrameStats::analyze(shorter));
    QCOMPARE(linesOf(FrameStats::analyzeAll(frames)), linesOf(expected));
}

void TestFrameStats::cancelStopsBetweenFrames()
{
    const QList<Frame> frames{frameOf({point(0, 0, 0, Lit)}), Frame(), frameOf({point(1, 1, 1, Blanked)})};
    const std::vector<FrameStats::Figures> all = FrameStats::analyzeAll(frames);
    QCOMPARE(all.size(), size_t(3));
    QCOMPARE(all[2].points, 1);
    QCOMPARE(all[2].lit, 0);
    std::atomic<bool> cancel{true};
    QCOMPARE(FrameStats::analyzeAll(frames, &cancel).size(), size_t(0));
}

void TestFrameStats::texts_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("scanRate");
    QTest::addColumn<QByteArray>("scanMs");
    QTest::addColumn<QByteArray>("refreshHz");
    QTest::addColumn<bool>("flickers");

    QTest::newRow("none") << 0 << 30000 << QByteArray("0.000") << QByteArray("-") << false;
    QTest::newRow("one at the top rate") << 1 << 100000 << QByteArray("0.010") << QByteArray("100000.0") << false;
    QTest::newRow("most at the bottom rate") << 32768 << 1000 << QByteArray("32768.000") << QByteArray("0.0") << true;
    QTest::newRow("40 at 1000") << 40 << 1000 << QByteArray("40.000") << QByteArray("25.0") << false;
    QTest::newRow("41 at 1000") << 41 << 1000 << QByteArray("41.000") << QByteArray("24.4") << true;
    QTest::newRow("4000 at 100000") << 4000 << 100000 << QByteArray("40.000") << QByteArray("25.0") << false;
    QTest::newRow("4001 at 100000") << 4001 << 100000 << QByteArray("40.010") << QByteArray("25.0") << true;
    QTest::newRow("3 at 30000") << 3 << 30000 << QByteArray("0.100") << QByteArray("10000.0") << false;
}

void TestFrameStats::texts()
{
    QFETCH(int, points);
    QFETCH(int, scanRate);
    QTEST(FrameStats::scanMsText(points, scanRate), "scanMs");
    QTEST(FrameStats::refreshHzText(points, scanRate), "refreshHz");
    QTEST(FrameStats::flickers(points, scanRate), "flickers");
}

void TestFrameStats::warningCodesInOrder()
{
    using namespace FrameStats;
    QCOMPARE(warningCodes(0), QByteArray("-"));
    QCOMPARE(warningCodes(LitBlack | StaticBeam), QByteArray("static-beam,lit-black"));
    QCOMPARE(warningCodes(LitBlack | LongJump | Flicker | StaticBeam),
             QByteArray("static-beam,flicker,long-jump,lit-black"));
    QCOMPARE(headerLine(),
             QByteArray("frame\tpoints\tlit\tblanked\tlit_black\tmin_x\tmax_x\tmin_y\tmax_y\tmin_z\t"
                        "max_z\tlit_path\tblanked_path\tlongest_move\tlongest_dwell\tscan_ms\t"
                        "refresh_hz\twarnings\n"));
}

void TestFrameStats::lightSpread_data()
{
    QTest::addColumn<QList<Frame>>("frames");
    QTest::addColumn<double>("spread");

    // 4 points, 2 lit, lit path 3000 + 1000: 4 x 2000.
    const Frame square = frameOf(
        {point(0, 0, 0, Blanked), point(3000, 0, 0, Lit), point(3000, 1000, 0, Blanked), point(3000, 2000, 0, Lit)});
    QTest::newRow("one frame") << QList<Frame>{square} << 4.0 * 2000;
    QTest::newRow("blanked points count") << QList<Frame>{frameOf(
        {point(0, 0, 0, Blanked), point(100, 0, 0, Blanked), point(0, 0, 0, Blanked), point(2000, 0, 0, Lit)})}
                                          << 4.0 * 2000;
    QTest::newRow("dwell: the least mean length")
        << QList<Frame>{repeated(10, point(5, 5, 0, Lit))} << 10.0 * FrameStats::MinMeanLitLength;
    QTest::newRow("no lit point") << QList<Frame>{repeated(3, point(5, 5, 0, Blanked))} << 0.0;
    QTest::newRow("no frame") << QList<Frame>{} << 0.0;
    QTest::newRow("frames without light left out")
        << QList<Frame>{Frame(), square, repeated(3, point(5, 5, 0, Blanked))} << 4.0 * 2000;
    // The median, not the mean: 100 x 64, 4 x 2000 and 2 x 30000.
    QTest::newRow("median") << QList<Frame>{repeated(100, point(1, 1, 0, Lit)), square,
                                            frameOf({point(-15000, 0, 0, Blanked), point(15000, 0, 0, Lit)})}
                            << 4.0 * 2000;
    // Of many frames, samples spread evenly from the first to the last
    // (every third of 190 frames): the square's 64 frames among them win.
    QList<Frame> many;
    for (int i = 0; i < 190; ++i)
        many << (i % 3 == 0 ? square : repeated(3, point(0, 0, 0, Lit)));
    QTest::newRow("samples") << many << 4.0 * 2000;
}

// A frame's light spread is its points times its mean lit segment length;
// a file's the median over its frames with lit points.
void TestFrameStats::lightSpread()
{
    QFETCH(QList<Frame>, frames);
    QFETCH(double, spread);
    QCOMPARE(FrameStats::typicalLightSpread(frames), spread);
    if (frames.size() == 1)
        QCOMPARE(FrameStats::lightSpread(FrameStats::analyze(frames.first())), spread);
}

QTEST_APPLESS_MAIN(TestFrameStats)
#include "tst_framestats.moc"
