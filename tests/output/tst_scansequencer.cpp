// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/scanpath.h"
#include "output/scansequencer.h"

#include "support/framebuilding.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(ProjectorProfile)

using namespace FrameBuilding;

namespace {

// A closed square, 4000 units wide, lit red: scanned again and again it needs
// no move between its scans.
Frame square(int x0)
{
    return makeFrame({lit(x0, 0, qRgb(255, 0, 0)), lit(x0 + 4000, 0, qRgb(255, 0, 0)),
                      lit(x0 + 4000, 4000, qRgb(255, 0, 0)), lit(x0, 4000, qRgb(255, 0, 0)),
                      lit(x0, 0, qRgb(255, 0, 0))});
}

std::vector<DacPoint> take(ScanSequencer &sequencer, int count)
{
    std::vector<DacPoint> out(static_cast<size_t>(count));
    out.resize(size_t(sequencer.fill(out.data(), count)));
    return out;
}

// The frame of every point of the stream so far.
QList<int> framesOf(const ScanSequencer &sequencer)
{
    QList<int> frames;
    for (qint64 i = 0; i < sequencer.pointsProduced(); ++i)
        frames.append(sequencer.frameAt(i));
    return frames;
}

bool allDark(const std::vector<DacPoint> &points)
{
    return std::none_of(points.begin(), points.end(), [](const DacPoint &p) { return p.isLit() || p.intensity; });
}

// A white circle 40,000 units across, of 64 points.
Frame circle()
{
    QList<FramePoint> points;
    for (int i = 0; i <= 64; ++i) {
        const double angle = 6.283185307179586 * i / 64;
        points.append(lit(int(std::lround(20000 * std::cos(angle))), int(std::lround(20000 * std::sin(angle))),
                          qRgb(255, 255, 255)));
    }
    return makeFrame(points);
}

ProjectorProfile sized(int percent, bool allowStaticBeams = false)
{
    ProjectorProfile profile;
    profile.sizePercent = percent;
    profile.allowStaticBeams = allowStaticBeams;
    return profile;
}

} // namespace

class TestScanSequencer : public QObject
{
    Q_OBJECT

private slots:
    void darkUntilArmed();
    void scanRateScansEveryFrameOnce();
    void frameRateRepeatsWholeScans();
    void staticBeamsGoOutDark();
    void staticBeamsAreJudgedAsTheyGoOut_data();
    void staticBeamsAreJudgedAsTheyGoOut();
    void aNewProfileIsJudgedAtOnce();
    void passesEndTheStream();
    void orderOfScans_data();
    void orderOfScans();
    void holdSwitchesAtAScanBoundary();
    void nothingToShowRestsDark();
};

void TestScanSequencer::darkUntilArmed()
{
    ScanSequencer sequencer({square(0)}, ScanPlan());
    const std::vector<DacPoint> dark = take(sequencer, 7);
    QVERIFY(allDark(dark));
    // The scanner moves all the same.
    QCOMPARE(dark[1].x, qint16(4000));
    QCOMPARE(dark[2].y, qint16(4000));

    sequencer.setArmed(true);
    const std::vector<DacPoint> lit = take(sequencer, 3);
    QCOMPARE(lit[0], DacPoints::fromFramePoint(square(0).point(2)));
    QCOMPARE(lit[0].red, quint16(65535));

    // A disarm is never late: the very next point is dark.
    sequencer.setArmed(false);
    QVERIFY(allDark(take(sequencer, 1)));
}

void TestScanSequencer::scanRateScansEveryFrameOnce()
{
    ScanPlan plan;
    plan.timing = ScanPlan::Timing::ScanRate;
    // Two squares 10000 units apart: a dark move of 1 + 4 + 3 points joins
    // them (the second ends where it began, so it joins the first the same).
    ScanSequencer sequencer({square(0), square(10000)}, plan);
    sequencer.setArmed(true);
    const std::vector<DacPoint> points = take(sequencer, 2 * (5 + 8));
    const std::vector<DacPoint> move(points.begin() + 5, points.begin() + 13);
    QVERIFY(allDark(move));
    QCOMPARE(move.front().x, qint16(0));
    QCOMPARE(move.back().x, qint16(10000));
    QCOMPARE(points[13], DacPoints::fromFramePoint(square(10000).point(0)));
    QCOMPARE(points[13 + 5].x, qint16(10000)); // the move back begins where the frame ended
    QCOMPARE(framesOf(sequencer),
             QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

void TestScanSequencer::frameRateRepeatsWholeScans()
{
    ScanPlan plan;
    plan.timing = ScanPlan::Timing::FrameRate;
    plan.scanRate = 1000;
    plan.framesPerSecond = 100; // a frame lasts 10 points
    ScanSequencer sequencer({square(0), square(0)}, plan);
    take(sequencer, 60);
    // Frame k begins at the first scan boundary at or after point 10 k:
    // scans of 5 points end at 5, 10, 15 ... so every frame gets two scans.
    QList<int> expected;
    for (int i = 0; i < 60; ++i)
        expected.append((i / 10) % 2);
    QCOMPARE(framesOf(sequencer), expected);

    // With scans that do not divide the frame time, frames still start
    // where they are due, never mid-scan, and the time does not drift:
    // 7.5 points a frame against scans of 5.
    plan.framesPerSecond = 1000.0 / 7.5;
    ScanSequencer uneven({square(0), square(0)}, plan);
    take(uneven, 60);
    const QList<int> frames = framesOf(uneven);
    QList<int> starts;
    for (int i = 1; i < frames.size(); ++i)
        if (frames[i] != frames[i - 1])
            starts.append(i);
    // Due at 7.5, 15, 22.5, 30 ...: the scans end at 10, 15, 25, 30 ...
    QCOMPARE(starts.mid(0, 6), QList<int>({10, 15, 25, 30, 40, 45}));
}

void TestScanSequencer::staticBeamsGoOutDark()
{
    const Frame spot = makeFrame({lit(100, 100, qRgb(0, 255, 0)), lit(600, 700, qRgb(0, 255, 0))});
    ScanSequencer guarded({spot}, ScanPlan());
    guarded.setArmed(true);
    QVERIFY(allDark(take(guarded, 10)));
    QVERIFY(guarded.staticBeamBlanked());

    ScanPlan allowed;
    allowed.allowStaticBeams = true;
    ScanSequencer shown({spot}, allowed);
    shown.setArmed(true);
    QVERIFY(!allDark(take(shown, 10)));
    QVERIFY(!shown.staticBeamBlanked());

    ScanSequencer moving({square(0)}, ScanPlan());
    moving.setArmed(true);
    QVERIFY(!allDark(take(moving, 10)));
    QVERIFY(!moving.staticBeamBlanked());
}

void TestScanSequencer::staticBeamsAreJudgedAsTheyGoOut_data()
{
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<ProjectorProfile>("profile");
    QTest::addColumn<bool>("blanked");

    // Black points are no light, unblanked or not, as the analysis counts
    // them (lit-black).
    QList<FramePoint> spotAndBlack;
    for (int i = 0; i < 100; ++i)
        spotAndBlack.append(lit(1000, 1000, qRgb(255, 255, 255)));
    for (int i = 0; i < 100; ++i)
        spotAndBlack.append(lit(-20000 + 400 * i, 20000, qRgb(0, 0, 0)));
    QTest::newRow("white spot, black points far away") << makeFrame(spotAndBlack) << ProjectorProfile() << true;
    // The limit applies to the DAC's coordinates: 1 % of 40,000 units is a
    // 400-unit spot, 2 % an 800-unit circle.
    QTest::newRow("circle at 1 %") << circle() << sized(1) << true;
    QTest::newRow("circle at 1 %, static beams allowed") << circle() << sized(1, true) << false;
    QTest::newRow("circle at 2 %") << circle() << sized(2) << false;
    QTest::newRow("circle at full size") << circle() << ProjectorProfile() << false;
    ProjectorProfile placed = sized(1);
    placed.offsetX = 30000;
    placed.flipY = true;
    placed.keystone[3] = {-2000, 1500};
    QTest::newRow("circle at 1 %, moved, flipped, keystoned") << circle() << placed << true;
    // Light the colour balance takes away is none either.
    ProjectorProfile noRed;
    noRed.colourScalePercent = {0, 100, 100};
    QList<FramePoint> spotAndRed = spotAndBlack.mid(0, 100);
    for (int i = 0; i < 100; ++i)
        spotAndRed.append(lit(-20000 + 400 * i, 20000, qRgb(255, 0, 0)));
    QTest::newRow("white spot, red points far away, no red") << makeFrame(spotAndRed) << noRed << true;
    QTest::newRow("white spot, red points far away") << makeFrame(spotAndRed) << ProjectorProfile() << false;
}

void TestScanSequencer::staticBeamsAreJudgedAsTheyGoOut()
{
    QFETCH(Frame, frame);
    QFETCH(ProjectorProfile, profile);
    QFETCH(bool, blanked);
    ScanPlan plan;
    plan.allowStaticBeams = profile.allowStaticBeams;
    ScanSequencer sequencer({frame}, plan, profile);
    sequencer.setArmed(true);
    QCOMPARE(allDark(take(sequencer, 300)), blanked);
    QCOMPARE(sequencer.staticBeamBlanked(), blanked);
}

// A profile that makes the scan going out a static beam darkens its very
// next point, and one that undoes it lights the next.
void TestScanSequencer::aNewProfileIsJudgedAtOnce()
{
    ScanSequencer sequencer({circle()}, ScanPlan());
    sequencer.setArmed(true);
    QVERIFY(!allDark(take(sequencer, 10)));
    sequencer.setProfile(sized(1));
    QVERIFY(allDark(take(sequencer, 10)));
    QVERIFY(sequencer.staticBeamBlanked());
    sequencer.setProfile(sized(100));
    const std::vector<DacPoint> next = take(sequencer, 10);
    QVERIFY(next.front().isLit());
    QVERIFY(!sequencer.staticBeamBlanked());
}

void TestScanSequencer::passesEndTheStream()
{
    ScanPlan plan;
    plan.timing = ScanPlan::Timing::ScanRate;
    plan.passes = 2;
    ScanSequencer sequencer({square(0), square(0)}, plan);
    QCOMPARE(take(sequencer, 100).size(), size_t(20));
    QVERIFY(sequencer.finished());
    QCOMPARE(take(sequencer, 100).size(), size_t(0));
}

void TestScanSequencer::orderOfScans_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("bounce");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QList<int>>("expected"); // the frame of every scan, to the end or the first 9
    QTest::addColumn<bool>("ends");

    QTest::newRow("loop") << 3 << 0 << -1 << 0 << false << 0 << QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2} << false;
    QTest::newRow("bounce") << 3 << 0 << -1 << 0 << true << 0 << QList<int>{0, 1, 2, 1, 0, 1, 2, 1, 0} << false;
    QTest::newRow("bounce from the middle")
        << 4 << 0 << -1 << 2 << true << 0 << QList<int>{2, 3, 2, 1, 0, 1, 2, 3, 2} << false;
    QTest::newRow("bounce from the last frame")
        << 3 << 0 << -1 << 2 << true << 0 << QList<int>{2, 1, 0, 1, 2, 1, 0, 1, 2} << false;
    QTest::newRow("bounce within a range")
        << 6 << 1 << 3 << 1 << true << 0 << QList<int>{1, 2, 3, 2, 1, 2, 3, 2, 1} << false;
    QTest::newRow("bounce of one frame") << 1 << 0 << -1 << 0 << true << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0}
                                         << false;
    QTest::newRow("bounce of two frames")
        << 2 << 0 << -1 << 0 << true << 0 << QList<int>{0, 1, 0, 1, 0, 1, 0, 1, 0} << false;
    QTest::newRow("bounce, one pass is there and back")
        << 3 << 0 << -1 << 0 << true << 1 << QList<int>{0, 1, 2, 1, 0} << true;
    QTest::newRow("bounce, two passes") << 3 << 0 << -1 << 0 << true << 2 << QList<int>{0, 1, 2, 1, 0, 1, 2, 1, 0}
                                        << true;
}

void TestScanSequencer::orderOfScans()
{
    QFETCH(int, frames);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, start);
    QFETCH(bool, bounce);
    QFETCH(int, passes);
    QFETCH(QList<int>, expected);
    QFETCH(bool, ends);
    ScanPlan plan;
    plan.timing = ScanPlan::Timing::ScanRate;
    plan.first = first;
    plan.last = last;
    plan.start = start;
    plan.bounce = bounce;
    plan.passes = passes;
    // Squares in one place: every scan is its five points, with no move between.
    ScanSequencer sequencer(QList<Frame>(frames, square(0)), plan);
    QList<int> scans;
    while (scans.size() < 9 && take(sequencer, 5).size() == 5)
        scans.append(sequencer.frameAt(sequencer.pointsProduced() - 1));
    QCOMPARE(scans, expected);
    QCOMPARE(take(sequencer, 100).empty(), ends);
}

void TestScanSequencer::holdSwitchesAtAScanBoundary()
{
    ScanPlan plan;
    plan.start = 1;
    ScanSequencer sequencer({square(0), square(10000), square(20000)}, plan);
    take(sequencer, 7);
    sequencer.hold(2);
    take(sequencer, 3 + 8 + 5);
    QCOMPARE(framesOf(sequencer), QList<int>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
}

void TestScanSequencer::nothingToShowRestsDark()
{
    ScanSequencer sequencer({}, ScanPlan());
    sequencer.setArmed(true);
    const std::vector<DacPoint> points = take(sequencer, 50);
    QCOMPARE(points.size(), size_t(50));
    QVERIFY(allDark(points));
    QCOMPARE(points.back(), DacPoints::dark(0, 0));
}

QTEST_GUILESS_MAIN(TestScanSequencer)
#include "tst_scansequencer.moc"
