// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/projectorprofile.h"

#include <QTest>

Q_DECLARE_METATYPE(ProjectorProfile)
Q_DECLARE_METATYPE(DacPoint)

namespace {

DacPoint lit(qint16 x, qint16 y, quint16 r = 65535, quint16 g = 65535, quint16 b = 65535)
{
    DacPoint p = DacPoints::dark(x, y);
    p.red = r;
    p.green = g;
    p.blue = b;
    p.intensity = std::max({r, g, b});
    return p;
}

ProjectorProfile with(void (*change)(ProjectorProfile &))
{
    ProjectorProfile profile;
    change(profile);
    return profile;
}

} // namespace

class TestProjectorProfile : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void colour_data();
    void colour();
    void colourFollowsLate();
};

void TestProjectorProfile::geometry_data()
{
    QTest::addColumn<ProjectorProfile>("profile");
    QTest::addColumn<DacPoint>("in");
    QTest::addColumn<DacPoint>("out");

    QTest::newRow("as it is") << ProjectorProfile() << lit(1234, -5678) << lit(1234, -5678);
    QTest::newRow("half size") << with([](ProjectorProfile &p) { p.sizePercent = 50; }) << lit(2000, -32768)
                               << lit(1000, -16384);
    QTest::newRow("size, then offset") << with([](ProjectorProfile &p) {
        p.sizePercent = 50;
        p.offsetX = 1000;
        p.offsetY = -1000;
    }) << lit(2000, 2000) << lit(2000, 0);
    QTest::newRow("offset, then flip") << with([](ProjectorProfile &p) {
        p.offsetX = 100;
        p.flipX = true;
        p.flipY = true;
    }) << lit(1000, 50) << lit(-1100, -50);
    QTest::newRow("flip, then swap") << with([](ProjectorProfile &p) {
        p.flipX = true;
        p.swapXY = true;
    }) << lit(1000, 50) << lit(50, -1000);
    QTest::newRow("clamped to the field")
        << with([](ProjectorProfile &p) { p.offsetX = 20000; }) << lit(30000, 0) << lit(32767, 0);
    QTest::newRow("flip of the lowest value stays in the field")
        << with([](ProjectorProfile &p) { p.flipY = true; }) << lit(0, -32768) << lit(0, 32767);
    QTest::newRow("keystone moves its corner fully") << with([](ProjectorProfile &p) {
        p.keystone[0] = {1000, 2000};
    }) << lit(-32768, -32768) << lit(-31768, -30768);
    QTest::newRow("keystone leaves the opposite corner") << with([](ProjectorProfile &p) {
        p.keystone[0] = {1000, 2000};
    }) << lit(32767, 32767) << lit(32767, 32767);
    QTest::newRow("keystone moves the centre by a quarter") << with([](ProjectorProfile &p) {
        p.keystone[3] = {-4000, 4000};
    }) << lit(0, 0) << lit(-1000, 1000);
    QTest::newRow("values out of range are clamped")
        << with([](ProjectorProfile &p) { p.sizePercent = 400; }) << lit(1000, 1000) << lit(1000, 1000);
}

// Both tables: one point through a stage of the row's profile.
void TestProjectorProfile::geometry()
{
    QFETCH(ProjectorProfile, profile);
    QFETCH(DacPoint, in);
    QFETCH(DacPoint, out);
    ProfileStage stage(profile);
    stage.apply(&in, 1);
    QCOMPARE(in.x, out.x);
    QCOMPARE(in.y, out.y);
    QCOMPARE(in, out);
}

void TestProjectorProfile::colour_data()
{
    QTest::addColumn<ProjectorProfile>("profile");
    QTest::addColumn<DacPoint>("in");
    QTest::addColumn<DacPoint>("out");

    QTest::newRow("half red, intensity follows") << with([](ProjectorProfile &p) {
        p.colourScalePercent = {50, 100, 100};
    }) << lit(0, 0, 65535, 257, 0) << lit(0, 0, 32768, 257, 0);
    QTest::newRow("a lit channel starts at its minimum") << with([](ProjectorProfile &p) {
        p.minimumLit = {1000, 1000, 1000};
    }) << lit(0, 0, 65535, 257, 0) << lit(0, 0, 65535, 1253, 0);
    QTest::newRow("a dark channel stays dark") << with([](ProjectorProfile &p) {
        p.minimumLit = {1000, 1000, 1000};
        p.colourScalePercent = {0, 0, 0};
    }) << DacPoints::dark(5, 5) << DacPoints::dark(5, 5);
    QTest::newRow("scale 0 leaves only the minimum") << with([](ProjectorProfile &p) {
        p.minimumLit = {1000, 0, 0};
        p.colourScalePercent = {0, 0, 0};
    }) << lit(0, 0, 65535, 65535, 65535) << lit(0, 0, 1000, 0, 0);
}

void TestProjectorProfile::colour()
{
    geometry(); // the same check on the colour table
}

void TestProjectorProfile::colourFollowsLate()
{
    ProjectorProfile profile;
    profile.colourDelayPoints = 2;
    std::vector<DacPoint> points;
    for (qint16 i = 1; i <= 6; ++i)
        points.push_back(lit(i, -i, quint16(i), 0, 0));

    // Positions as they were; colours two points late, dark at the start.
    std::vector<DacPoint> whole = points;
    ProfileStage(profile).apply(whole);
    for (size_t i = 0; i < whole.size(); ++i) {
        QCOMPARE(whole[i].x, qint16(i + 1));
        QCOMPARE(whole[i].red, quint16(i < 2 ? 0 : i - 1));
        QCOMPARE(whole[i].intensity, whole[i].red);
    }

    // Cut into pieces, the stream comes out the same.
    std::vector<DacPoint> pieces = points;
    ProfileStage stage(profile);
    stage.apply(pieces.data(), 1);
    stage.apply(pieces.data() + 1, 4);
    stage.apply(pieces.data() + 5, 1);
    QCOMPARE(pieces, whole);

    // After a reset the colours in flight are gone.
    stage.reset();
    std::vector<DacPoint> again = points;
    stage.apply(again);
    QCOMPARE(again, whole);
}

QTEST_GUILESS_MAIN(TestProjectorProfile)
#include "tst_projectorprofile.moc"
