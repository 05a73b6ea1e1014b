// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/framedocument.h"

#include <QTest>

#include <array>
#include <memory>

class TestFrameDocument : public QObject
{
    Q_OBJECT

private slots:
    void emptyDocumentGivesNeutralAnswers();
    void cursorStaysInRange_data();
    void cursorStaysInRange();
    void setCurrentIndexIgnoresOutOfRange();
    void frameKeepsAtMost32768Points();
    void frameCountsThePointsItDrops();
    void outOfRangePointIsBlankedBlackOrigin();
    void framesBehaveAsIndependentValues();
    void currentFrameIsASnapshot();
    void clearingGivesTheFrameListsStorageBack();
    void resetPalettesLoadsDefaults();
    void startsWithBothOptionsOn();
};

// Frames built here have name "f", company "c" and, as currentFrameIsASnapshot reads back, frame
// number 1 of 2. Point i has x = i, so a point's x tells its position.
static Frame frameWithPoints(int n)
{
    Frame frame(QStringLiteral("f"), QStringLiteral("c"), 1, 2);
    for (int i = 0; i < n; ++i)
        frame.addPoint(FramePoint{qint16(i), 0, 0, 0, 1, 2, 3});
    return frame;
}

void TestFrameDocument::emptyDocumentGivesNeutralAnswers()
{
    auto doc = std::make_unique<FrameDocument>();
    QCOMPARE(doc->frameCount(), 0);
    // With no frames, currentFrame gives a default frame: no points, no name, frame number 0 of 1.
    const Frame empty = doc->currentFrame();
    QCOMPARE(empty.pointCount(), 0);
    QCOMPARE(empty.totalFrames(), 1);
    QCOMPARE(empty.frameNumber(), 0);
    QVERIFY(empty.name().isEmpty());
    // An empty document counts as both first and last.
    QVERIFY(doc->isFirst());
    QVERIFY(doc->isLast());
    doc->next();
    doc->previous();
    QCOMPARE(doc->currentIndex(), 0);
    doc->first();
    QCOMPARE(doc->currentIndex(), 0);
    // last() on an empty document moves to count - 1, which is -1. setCurrentIndex(0) then leaves
    // it there, since 0 is out of range for a count of 0.
    doc->last();
    QCOMPARE(doc->currentIndex(), -1);
    // Even at index -1, currentFrame gives the empty default.
    QCOMPARE(doc->currentFrame().pointCount(), 0);
    doc->setCurrentIndex(0);
    QCOMPARE(doc->currentIndex(), -1);
}

// Three frames, with indexes 0 to 2: a move past either end leaves the cursor where it is.
void TestFrameDocument::cursorStaysInRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("isFirst");
    QTest::addColumn<bool>("isLast");

    QTest::newRow("next at last") << 2 << "next" << 2 << false << true;
    QTest::newRow("previous at first") << 0 << "previous" << 0 << true << false;
    QTest::newRow("next in middle") << 1 << "next" << 2 << false << true;
    QTest::newRow("previous in middle") << 1 << "previous" << 0 << true << false;
    QTest::newRow("first") << 2 << "first" << 0 << true << false;
    QTest::newRow("last") << 0 << "last" << 2 << false << true;
}

void TestFrameDocument::cursorStaysInRange()
{
    QFETCH(int, start);
    QFETCH(QString, operation);
    auto doc = std::make_unique<FrameDocument>();
    // Frame i holds i + 1 points, so the last check can tell which frame is current from its point
    // count.
    for (int i = 0; i < 3; ++i)
        doc->addFrame(frameWithPoints(i + 1));
    doc->setCurrentIndex(start);
    if (operation == QLatin1String("next"))
        doc->next();
    else if (operation == QLatin1String("previous"))
        doc->previous();
    else if (operation == QLatin1String("first"))
        doc->first();
    else
        doc->last();
    QTEST(doc->currentIndex(), "expected");
    QTEST(doc->isFirst(), "isFirst");
    QTEST(doc->isLast(), "isLast");
    QCOMPARE(doc->currentFrame().pointCount(), doc->currentIndex() + 1);
}

// -1 and 3, one step outside each end of three frames, are both ignored and leave index 1.
void TestFrameDocument::setCurrentIndexIgnoresOutOfRange()
{
    auto doc = std::make_unique<FrameDocument>();
    for (int i = 0; i < 3; ++i)
        doc->addFrame(frameWithPoints(1));
    doc->setCurrentIndex(1);
    doc->setCurrentIndex(-1);
    QCOMPARE(doc->currentIndex(), 1);
    doc->setCurrentIndex(3);
    QCOMPARE(doc->currentIndex(), 1);
}

void TestFrameDocument::frameKeepsAtMost32768Points()
{
    // Of 40000 added points the first 32768 are kept. The last one kept has x = 32767, so later
    // points are dropped rather than replacing earlier ones.
    const Frame frame = frameWithPoints(40000);
    QCOMPARE(frame.pointCount(), 32768);
    QCOMPARE(frame.point(32767).x, qint16(32767));

    Frame allocated;
    // allocatePoints reports success for 40000 points yet holds only 32768, the same limit.
    QVERIFY(allocated.allocatePoints(40000));
    QCOMPARE(allocated.pointCount(), 32768);
}

void TestFrameDocument::frameCountsThePointsItDrops()
{
    QCOMPARE(frameWithPoints(32768).droppedPoints(), 0);
    Frame frame = frameWithPoints(40000);
    // 40000 - 32768 = 7232 points dropped.
    QCOMPARE(frame.droppedPoints(), 7232);
    // A new frame's projector is 0.
    QCOMPARE(frame.projector(), 0);
    frame.setProjector(255);
    // Copies carry both.
    const Frame copy = frame;
    QCOMPARE(copy.droppedPoints(), 7232);
    QCOMPARE(copy.projector(), 255);
}

// Any index outside 0 to count - 1, including every index of an empty frame, gives a blanked point
// at the origin with all colours 0.
void TestFrameDocument::outOfRangePointIsBlankedBlackOrigin()
{
    const Frame frame = frameWithPoints(3);
    const FramePoint expected{0, 0, 0, 1, 0, 0, 0};
    QCOMPARE(frame.point(-1), expected);
    QCOMPARE(frame.point(3), expected);
    QCOMPARE(Frame().point(0), expected);
    // An index in range gives the stored point: point 2 has x = 2 and the colours 1, 2, 3 that
    // frameWithPoints sets.
    QCOMPARE(frame.point(2), (FramePoint{2, 0, 0, 0, 1, 2, 3}));
}

void TestFrameDocument::framesBehaveAsIndependentValues()
{
    Frame original = frameWithPoints(4);
    Frame copy = original;
    QCOMPARE(copy.constData(), original.constData()); // shared until one changes

    // Adding to the copy detaches it: the original keeps 4 points, and each later change stays in
    // its own frame.
    copy.addPoint(FramePoint{99, 0, 0, 0, 0, 0, 0});
    QCOMPARE(original.pointCount(), 4);
    QCOMPARE(copy.pointCount(), 5);
    original.addPoint(FramePoint{-7, 0, 0, 0, 0, 0, 0});
    QCOMPARE(copy.point(4).x, qint16(99));
    QCOMPARE(original.point(4).x, qint16(-7));

    // Frames over shared storage copy before they change.
    auto block = std::make_shared<std::array<FramePoint, 2>>();
    (*block)[0] = FramePoint{1, 1, 1, 0, 9, 9, 9};
    (*block)[1] = FramePoint{2, 2, 2, 0, 9, 9, 9};
    Frame shared;
    // The frame is given the block's owner, a pointer to its first point and a count of 2.
    shared.setSharedPoints(block, block->data(), 2);
    // Adding a point leaves the block as it was: block still holds its values, and point 0 of the
    // frame still reads x = 1.
    shared.addPoint(FramePoint{3, 3, 3, 0, 0, 0, 0});
    QCOMPARE(shared.pointCount(), 3);
    QCOMPARE((*block)[1].x, qint16(2));
    QCOMPARE(shared.point(0).x, qint16(1));
}

void TestFrameDocument::currentFrameIsASnapshot()
{
    auto doc = std::make_unique<FrameDocument>();
    doc->addFrame(frameWithPoints(5));
    // The copy outlives clearFrames with all its points, its name, company, frame number and
    // total.
    const Frame snapshot = doc->currentFrame();
    doc->clearFrames();
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(snapshot.pointCount(), 5);
    QCOMPARE(snapshot.point(4).x, qint16(4));
    QCOMPARE(snapshot.name(), QStringLiteral("f"));
    QCOMPARE(snapshot.company(), QStringLiteral("c"));
    QCOMPARE(snapshot.frameNumber(), 1);
    QCOMPARE(snapshot.totalFrames(), 2);
}

// A load empties the document first: what a file of millions of frames made
// the list hold must not stay behind for the small file loaded after it.
void TestFrameDocument::clearingGivesTheFrameListsStorageBack()
{
    auto doc = std::make_unique<FrameDocument>();
    for (int i = 0; i < 10000; ++i)
        doc->addFrame(Frame());
    // 10000 default frames make the list grow to at least that capacity.
    QVERIFY(doc->frames().capacity() >= 10000);
    // The copy holds the old list. clearFrames must still bring the document's list to capacity 0
    // while the copy keeps all 10000 frames.
    const QList<Frame> copy = doc->frames();
    doc->clearFrames();
    QCOMPARE(doc->frameCount(), 0);
    QCOMPARE(doc->frames().capacity(), 0);
    QCOMPARE(copy.size(), 10000);
    // Clearing an already empty document keeps the capacity at 0.
    doc->clearFrames();
    QCOMPARE(doc->frames().capacity(), 0);
}

void TestFrameDocument::resetPalettesLoadsDefaults()
{
    auto doc = std::make_unique<FrameDocument>();
    // The first argument is the palette and the second the index; resetPalettes must undo changes
    // in both palettes 7 and 255.
    doc->setPaletteEntry(7, 0, {1, 2, 3});
    doc->setPaletteEntry(255, 255, {4, 5, 6});
    doc->resetPalettes();
    // Palettes 0, 7, 128 and 255, the changed ones included, all read the same defaults; indexes
    // 64 and 255 both read white.
    for (int p : {0, 7, 128, 255}) {
        QCOMPARE(doc->paletteEntry(p, 0), (Rgb{255, 0, 0}));
        QCOMPARE(doc->paletteEntry(p, 16), (Rgb{255, 255, 0}));
        QCOMPARE(doc->paletteEntry(p, 24), (Rgb{0, 255, 0}));
        QCOMPARE(doc->paletteEntry(p, 31), (Rgb{0, 255, 255}));
        QCOMPARE(doc->paletteEntry(p, 40), (Rgb{0, 0, 255}));
        QCOMPARE(doc->paletteEntry(p, 48), (Rgb{255, 0, 255}));
        QCOMPARE(doc->paletteEntry(p, 56), (Rgb{255, 255, 255}));
        QCOMPARE(doc->paletteEntry(p, 57), (Rgb{255, 224, 224}));
        QCOMPARE(doc->paletteEntry(p, 63), (Rgb{255, 32, 32}));
        QCOMPARE(doc->paletteEntry(p, 64), (Rgb{255, 255, 255}));
        QCOMPARE(doc->paletteEntry(p, 255), (Rgb{255, 255, 255}));
    }
}

// A new document shows blanked lines and dots and starts at index 0 though it has no frames;
// showDots can then be switched off.
void TestFrameDocument::startsWithBothOptionsOn()
{
    auto doc = std::make_unique<FrameDocument>();
    QVERIFY(doc->showBlankedLines());
    QVERIFY(doc->showDots());
    QCOMPARE(doc->currentIndex(), 0);
    doc->setShowDots(false);
    QVERIFY(!doc->showDots());
    // The shared instance also holds the default palette: palette 3, index 0 is red.
    QCOMPARE(FrameDocument::instance().paletteEntry(3, 0), (Rgb{255, 0, 0}));
}

QTEST_GUILESS_MAIN(TestFrameDocument)
#include "tst_framedocument.moc"
