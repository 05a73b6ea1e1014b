// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "views/ildaview.h"
#include "views/viewgeometry.h"
#include "views/viewstate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Builds a mouse event at a position inside the widget, with the matching global point from
// mapToGlobal, and delivers it through sendEvent. The view's handler has therefore run, and the
// shared state has changed, by the time the call returns.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    // On a press, the changed button is also the only one held, so it fills both the button and
    // the buttons arguments.
    sendMouse(widget, QEvent::MouseButtonPress, position, button, button);
}

void move(QWidget *widget, QPoint position, Qt::MouseButtons buttons = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move changes no button, so button is NoButton and buttons tells the view which buttons are
    // held. The drag tests pass NoButton here to check that a move after the release pans nothing.
    sendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, buttons, modifiers);
}

void release(QWidget *widget, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    // After a release, no button is held any more.
    sendMouse(widget, QEvent::MouseButtonRelease, position, button, Qt::NoButton);
}

// Returns whether the view accepted the wheel event.
bool wheel(QWidget *widget, QPoint position, QPoint angleDelta, Qt::KeyboardModifiers modifiers)
{
    // The pixel delta stays empty, so the view sees only the angle delta. 120 is one notch of a
    // common wheel.
    QWheelEvent event(QPointF(position), QPointF(widget->mapToGlobal(position)), QPoint(), angleDelta, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // A new event starts out accepted. Without this reset the result would be true even when the
    // view ignores the wheel, and the "without ctrl" row could never fail.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A view of the given kind inside a parent, as the main window holds them.
// The time since a press is what held says, not the wall clock.
struct ViewInParent
{
    // createView builds the view from the kind. The view is then given to parent, whose destructor
    // deletes it along with the struct.
    explicit ViewInParent(int kind, QSize size = QSize(400, 300)) : view(createView(kind))
    {
        view->setParent(&parent);
        view->resize(size);
        // The lambda reads held at each call, so a test sets v.held between moves to stand for the
        // time since the press.
        view->setPressElapsedSource([this] { return held; });
    }
    QWidget parent;
    IldaView *view;
    qint64 held = 0; // milliseconds since the press
};

} // namespace

// Checks zoom, pan, rotation and reset rules on the shared view state. It does this both through
// the free functions directly and through mouse and wheel events sent to views.
class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void zoomStepsReachBounds();
    void zoomAtBoundScalesPanByReducedFactor();
    void zoomActiveViewByGroup();
    void panActiveView_data();
    void panActiveView();
    void angleWrap_data();
    void angleWrap();
    void resetGroups_data();
    void resetGroups();

    void ctrlWheel_data();
    void ctrlWheel();
    void wheelKeepsPointUnderCursor();

    void dragThresholdAndDelay();
    void dragByDistance();
    void fineDrag();
    void perspectiveDrag();
    void doubleClickResetsGroupOfView();
    void mouseChangesRepaintEveryView();
};

// Qt Test calls init() before every test function. Every test here reads or writes the one shared
// viewState(), so each one starts from the defaults.
void TestNavigation::init()
{
    viewState() = ViewState();
    // The rotation matrix is stored apart from pitch and yaw, so after the angles are reset it
    // must be rebuilt to match them.
    rebuildRotation();
}

void TestNavigation::zoomStepsReachBounds()
{
    // 1.41 to the 13th power is about 87.05, still under the bound of 100. A 14th step would give
    // about 122.7, so it is clamped to exactly 100, and further steps leave it there.
    for (int step = 1; step <= 13; ++step)
        zoomActiveView(ZoomInFactor);
    QVERIFY(std::fabs(viewState().zoom - std::pow(1.41, 13)) < 1e-9);
    QVERIFY(viewState().zoom < 87.1 && viewState().zoom > 87.0);
    zoomActiveView(ZoomInFactor);
    QCOMPARE(viewState().zoom, 100.0);
    zoomActiveView(ZoomInFactor);
    QCOMPARE(viewState().zoom, 100.0);

    // From 1.0, thirteen steps out stay above the lower bound of 0.01. The 14th would pass it and
    // is clamped to 0.01.
    viewState().zoom = 1.0;
    for (int step = 1; step <= 13; ++step)
        zoomActiveView(ZoomOutFactor);
    QVERIFY(viewState().zoom > 0.01);
    zoomActiveView(ZoomOutFactor);
    QCOMPARE(viewState().zoom, 0.01);
    zoomActiveView(ZoomOutFactor);
    QCOMPARE(viewState().zoom, 0.01);

    // Perspective has its own zoom with the same bounds. Fourteen steps in from 1.0 reach 100, and
    // 30 steps out from 100 are enough to pin it at 0.01.
    viewState().activeView = ViewPerspective;
    for (int step = 1; step <= 14; ++step)
        zoomActiveView(ZoomInFactor);
    QCOMPARE(viewState().perspectiveZoom, 100.0);
    for (int step = 1; step <= 30; ++step)
        zoomActiveView(ZoomOutFactor);
    QCOMPARE(viewState().perspectiveZoom, 0.01);
}

void TestNavigation::zoomAtBoundScalesPanByReducedFactor()
{
    ViewState &state = viewState();
    state.zoom = 80.0;
    state.panX = 10.0f;
    state.panY = -4.0f;
    zoomOrthographic(ZoomInFactor, 0, 0, 0); // 112.8 would pass the bound: the factor becomes 1.25
    // The pan scales by the factor actually applied, not the one requested: 10 × 1.25 = 12.5 and
    // −4 × 1.25 = −5.
    QCOMPARE(state.zoom, 100.0);
    QCOMPARE(state.panX, 12.5f);
    QCOMPARE(state.panY, -5.0f);
    // The pan is still 12.5, −5, so scaling by the reduced factor brings it back to exactly 10,
    // −4.
    state.zoom = 0.0125;
    zoomOrthographic(ZoomOutFactor, 0, 0, 0); // factor 0.8
    QCOMPARE(state.zoom, 0.01);
    QCOMPARE(state.panX, 10.0f);
    QCOMPARE(state.panY, -4.0f);
}

void TestNavigation::zoomActiveViewByGroup()
{
    ViewState &state = viewState();
    // The three orthographic views share zoom, and perspective uses perspectiveZoom. Each step
    // changes only the group of the active view.
    state.activeView = ViewTop;
    zoomActiveView(ZoomInFactor);
    QCOMPARE(state.zoom, 1.41);
    QCOMPARE(state.perspectiveZoom, 1.0);
    state.activeView = ViewPerspective;
    zoomActiveView(ZoomOutFactor);
    QCOMPARE(state.zoom, 1.41);
    // perspectiveZoom started at 1.0, so one step leaves it equal to the factor itself.
    QCOMPARE(state.perspectiveZoom, ZoomOutFactor);
    // 9 names no view, so neither zooming nor moving changes anything, pan and angles included.
    state.activeView = 9;
    zoomActiveView(ZoomInFactor);
    moveActiveView(5, 5);
    QCOMPARE(state.zoom, 1.41);
    QCOMPARE(state.perspectiveZoom, ZoomOutFactor);
    QCOMPARE(state.panX, 0.0f);
    QCOMPARE(state.yaw, 0.0f);
}

void TestNavigation::panActiveView_data()
{
    // Each row gives the pan expected after panning by (3, 4) in one view. Front maps the two
    // values to X and Y, Side to Z and Y, and Top to X and minus Z. Perspective does not pan at
    // all.
    QTest::addColumn<int>("active");
    QTest::addColumn<float>("panX");
    QTest::addColumn<float>("panY");
    QTest::addColumn<float>("panZ");
    QTest::newRow("front") << int(ViewFront) << 3.0f << 4.0f << 0.0f;
    QTest::newRow("side") << int(ViewSide) << 0.0f << 4.0f << 3.0f;
    QTest::newRow("top") << int(ViewTop) << 3.0f << 0.0f << -4.0f;
    QTest::newRow("perspective") << int(ViewPerspective) << 0.0f << 0.0f << 0.0f;
}

void TestNavigation::panActiveView()
{
    QFETCH(int, active);
    // The global panActiveView acts on whichever view is active. It is named with :: because this
    // test slot has the same name.
    viewState().activeView = active;
    ::panActiveView(3, 4);
    QTEST(viewState().panX, "panX");
    QTEST(viewState().panY, "panY");
    QTEST(viewState().panZ, "panZ");
    // The arrow-key moves pan the orthographic views by the same rule.
    viewState() = ViewState();
    // Back to the defaults first, or the second pan would add to the first.
    viewState().activeView = active;
    moveActiveView(3, 4);
    QTEST(viewState().panX, "panX");
    QTEST(viewState().panY, "panY");
    QTEST(viewState().panZ, "panZ");
}

void TestNavigation::angleWrap_data()
{
    // Each row moves the perspective view by (dx, dy) from the given pitch and yaw. Yaw changes by
    // minus dx and pitch by minus dy, one degree per unit. A result that reaches 360 in either
    // direction wraps back toward 0 and keeps its sign: 359.5 + 1 = 360.5 becomes 0.5, and 359 + 1
    // = 360 becomes 0.
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<float>("newPitch");
    QTest::addColumn<float>("newYaw");
    QTest::newRow("move left") << 0.0f << 0.0f << -1.0f << 0.0f << 0.0f << 1.0f;
    QTest::newRow("move left past 360") << 0.0f << 359.5f << -1.0f << 0.0f << 0.0f << 0.5f;
    QTest::newRow("move right past -360") << 0.0f << -359.5f << 1.0f << 0.0f << 0.0f << -0.5f;
    QTest::newRow("move down") << 10.0f << 0.0f << 0.0f << 1.0f << 9.0f << 0.0f;
    QTest::newRow("pitch past -360") << -359.75f << 0.0f << 0.0f << 0.5f << -0.25f << 0.0f;
    QTest::newRow("to exactly 360") << 359.0f << 0.0f << 0.0f << -1.0f << 0.0f << 0.0f;
}

void TestNavigation::angleWrap()
{
    QFETCH(float, pitch);
    QFETCH(float, yaw);
    QFETCH(float, dx);
    QFETCH(float, dy);
    ViewState &state = viewState();
    state.activeView = ViewPerspective;
    state.pitch = pitch;
    state.yaw = yaw;
    moveActiveView(dx, dy);
    QTEST(state.pitch, "newPitch");
    QTEST(state.yaw, "newYaw");
    // The matrix follows the angles.
    float expected[3][3];
    // moveActiveView must also rebuild the stored matrix, so each entry is compared with a matrix
    // built afresh from the new angles.
    ViewGeometry::rotationMatrix(state.pitch, state.yaw, expected);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(state.rotation[r][c], expected[r][c]);
}

void TestNavigation::resetGroups_data()
{
    // Rows say which group resetViews should restore. Front and Side restore the orthographic
    // group, Perspective restores the perspective group, and the value 4 restores nothing. When
    // all is true, both groups are restored whatever view is active.
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("orthographicReset");
    QTest::addColumn<bool>("perspectiveReset");
    QTest::newRow("front") << int(ViewFront) << false << true << false;
    QTest::newRow("side") << int(ViewSide) << false << true << false;
    QTest::newRow("perspective") << int(ViewPerspective) << false << false << true;
    QTest::newRow("other value") << 4 << false << false << false;
    QTest::newRow("all") << int(ViewTop) << true << true << true;
}

void TestNavigation::resetGroups()
{
    QFETCH(int, active);
    QFETCH(bool, all);
    QFETCH(bool, orthographicReset);
    QFETCH(bool, perspectiveReset);
    ViewState &state = viewState();
    state.zoom = 3;
    state.panX = state.panY = state.panZ = 5;
    state.perspectiveZoom = 2;
    state.pitch = 30;
    state.yaw = 40;
    // Without this, the matrix would still match the zero angles from init(), and the check that
    // rotation[0][2] is non-zero for an untouched perspective group would fail.
    rebuildRotation();
    state.activeView = active;
    resetViews(all);
    // Each group is either fully back at its defaults or fully untouched. The paired checks also
    // catch a partial reset.
    QCOMPARE(state.zoom == 1.0 && state.panX == 0 && state.panY == 0 && state.panZ == 0, orthographicReset);
    QCOMPARE(state.zoom == 3.0 && state.panX == 5 && state.panY == 5 && state.panZ == 5, !orthographicReset);
    QCOMPARE(state.perspectiveZoom == 1.0 && state.pitch == 0 && state.yaw == 0 && state.rotation[0][2] == 0.0f,
             perspectiveReset);
    QCOMPARE(state.perspectiveZoom == 2.0 && state.pitch == 30 && state.yaw == 40 && state.rotation[0][2] != 0.0f,
             !perspectiveReset);
    // Resetting leaves the active view as it was.
    QCOMPARE(state.activeView, active);
}

void TestNavigation::ctrlWheel_data()
{
    // Each row sends one wheel event to a 400 × 300 view centred at (200, 150), and the pan shifts
    // to keep the point under the cursor. At (300, 150), 100 pixels right of the centre, zooming
    // by 1.41 moves panX by 100 × (1 − 1.41) = −41.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("perspectiveZoom");
    QTest::addColumn<QVector<float>>("pan");

    const int ctrl = int(Qt::ControlModifier);
    const QPoint forward(0, 120);
    QTest::newRow("front") << int(ViewFront) << QPoint(300, 150) << forward << ctrl << true << 1.41 << 1.0
                           << QVector<float>{-41, 0, 0};
    // A backward delta zooms out, and the shift is 100 × (1 − ZoomOutFactor).
    QTest::newRow("front backward") << int(ViewFront) << QPoint(300, 150) << QPoint(0, -120) << ctrl << true
                                    << ZoomOutFactor << 1.0 << QVector<float>{float(100 - ZoomOutFactor * 100), 0, 0};
    // In Side, the cursor is 100 pixels right and 50 up. Z gets 100 × (−0.41) = −41, and Y gets
    // −50 × (−0.41) = 20.5.
    QTest::newRow("side") << int(ViewSide) << QPoint(300, 100) << forward << ctrl << true << 1.41 << 1.0
                          << QVector<float>{0, 20.5f, -41};
    // In Top, the cursor is 100 pixels left and 50 down. X gets −100 × (−0.41) = 41. Z has its
    // sign flipped against the pixel rows, so it gets 20.5.
    QTest::newRow("top") << int(ViewTop) << QPoint(100, 200) << forward << ctrl << true << 1.41 << 1.0
                         << QVector<float>{41, 0, 20.5f};
    // Perspective changes only its own zoom and pans nothing.
    QTest::newRow("perspective") << int(ViewPerspective) << QPoint(300, 100) << forward << ctrl << true << 1.0 << 1.41
                                 << QVector<float>{0, 0, 0};
    // A horizontal delta counts as well, and a negative one zooms out. At the centre, no pan is
    // needed.
    QTest::newRow("horizontal wheel") << int(ViewFront) << QPoint(200, 150) << QPoint(-120, 0) << ctrl << true
                                      << ZoomOutFactor << 1.0 << QVector<float>{0, 0, 0};
    // Without Ctrl, the view leaves the event unaccepted and nothing changes.
    QTest::newRow("without ctrl") << int(ViewFront) << QPoint(300, 150) << forward << 0 << false << 1.0 << 1.0
                                  << QVector<float>{0, 0, 0};
    // A zero delta is accepted but neither zooms nor pans.
    QTest::newRow("delta 0") << int(ViewFront) << QPoint(300, 150) << QPoint(0, 0) << ctrl << true << 1.0 << 1.0
                             << QVector<float>{0, 0, 0};
}

void TestNavigation::ctrlWheel()
{
    QFETCH(int, kind);
    QFETCH(QPoint, position);
    QFETCH(QPoint, angleDelta);
    QFETCH(int, modifiers);
    QFETCH(QVector<float>, pan);
    // Built after init(), so the state starts at its defaults.
    ViewInParent v(kind);
    QTEST(wheel(v.view, position, angleDelta, Qt::KeyboardModifiers(modifiers)), "accepted");
    QTEST(viewState().zoom, "zoom");
    QTEST(viewState().perspectiveZoom, "perspectiveZoom");
    QCOMPARE(viewState().panX, pan[0]);
    QCOMPARE(viewState().panY, pan[1]);
    QCOMPARE(viewState().panZ, pan[2]);
}

// The laser point under the cursor stays there (up to rounding) in the view
// zoomed in, and the other orthographic views scale with it.
void TestNavigation::wheelKeepsPointUnderCursor()
{
    const QSize size(400, 300);
    const FramePoint point{9000, -12000, 15000, 0, 255, 0, 0};
    for (int kind : {int(ViewFront), int(ViewSide), int(ViewTop)}) {
        init();
        ViewInParent v(kind, size);
        // The point's pixel before zooming, where the cursor stays for all five steps.
        const QPoint before = ViewGeometry::pixelOf(kind, viewState(), point, size);
        for (int step = 0; step < 5; ++step)
            wheel(v.view, before, QPoint(0, 120), Qt::ControlModifier);
        const QPoint after = ViewGeometry::pixelOf(kind, viewState(), point, size);
        // Rounding to whole pixels at each step lets the point drift, so up to 4 pixels in all is
        // allowed.
        QVERIFY2((after - before).manhattanLength() <= 4, qPrintable(QStringLiteral("view %1").arg(kind)));
    }
    // Zooming in the Front view also enlarges the Side view about Z 0.
    init();
    ViewInParent front(ViewFront, size);
    const FramePoint behind{0, 0, -16384, 0, 0, 0, 0};
    // At zoom 1, the Side view puts Z −16384 73 pixels right of its centre. One step in the Front
    // view, at its centre, leaves the pan alone and scales the shared zoom, so 73 × 1.41 ≈ 103
    // gives x = 303.
    QCOMPARE(ViewGeometry::pixelOf(ViewSide, viewState(), behind, size), QPoint(273, 150));
    wheel(front.view, QPoint(200, 150), QPoint(0, 120), Qt::ControlModifier);
    QCOMPARE(ViewGeometry::pixelOf(ViewSide, viewState(), behind, size), QPoint(303, 150));
    QCOMPARE(ViewGeometry::pixelOf(ViewTop, viewState(), behind, size), QPoint(200, 46));
}

void TestNavigation::dragThresholdAndDelay()
{
    ViewInParent v(ViewFront);
    move(v.view, QPoint(150, 150)); // no press: nothing
    QCOMPARE(viewState().panX, 0.0f);

    // A drag starts only once the pointer is far enough from the press or the button has been held
    // long enough. Three pixels at 0 ms and at 249 ms meet neither condition.
    press(v.view, QPoint(100, 100));
    move(v.view, QPoint(103, 100));
    QCOMPARE(viewState().panX, 0.0f);
    v.held = 249;
    move(v.view, QPoint(103, 100));
    QCOMPARE(viewState().panX, 0.0f);
    // From 250 ms held, the delay alone starts the drag, even though 4 pixels (16 squared) fall
    // short of the distance.
    v.held = 250;
    move(v.view, QPoint(104, 100)); // all the movement since the press
    QCOMPARE(viewState().panX, 4.0f);
    // Front pans X and Y by the pixels moved, with downward movement counting as positive.
    move(v.view, QPoint(105, 101));
    QCOMPARE(viewState().panX, 5.0f);
    QCOMPARE(viewState().panY, 1.0f);
    release(v.view, QPoint(105, 101));
    // After the release, a move with no button held pans nothing.
    move(v.view, QPoint(150, 150), Qt::NoButton);
    QCOMPARE(viewState().panX, 5.0f);
}

void TestNavigation::dragByDistance()
{
    // Side maps horizontal moves to Z and vertical moves to Y. held stays at 0, so only distance
    // can start the drag here.
    ViewInParent v(ViewSide);
    press(v.view, QPoint(100, 100));
    move(v.view, QPoint(102, 102)); // squared distance 8: not yet
    QCOMPARE(viewState().panZ, 0.0f);
    move(v.view, QPoint(103, 104)); // 25: a drag, measured from the press
    QCOMPARE(viewState().panZ, 3.0f);
    QCOMPARE(viewState().panY, 4.0f);
    QCOMPARE(viewState().panX, 0.0f);
    move(v.view, QPoint(104, 104)); // once dragging, every pixel counts
    QCOMPARE(viewState().panZ, 4.0f);
}

void TestNavigation::fineDrag()
{
    // Alt makes the drag fine: (8, 16) pixels pan by one eighth, giving X 1 and, flipped for Top,
    // Z −2.
    ViewInParent v(ViewTop);
    press(v.view, QPoint(100, 100));
    move(v.view, QPoint(108, 116), Qt::LeftButton, Qt::AltModifier);
    QCOMPARE(viewState().panX, 1.0f);
    QCOMPARE(viewState().panZ, -2.0f);
    release(v.view, QPoint(108, 116));

    viewState() = ViewState();
    // The middle button drags finely without Alt: 16 pixels give 2.
    press(v.view, QPoint(100, 100), Qt::MiddleButton);
    move(v.view, QPoint(116, 100), Qt::MiddleButton);
    QCOMPARE(viewState().panX, 2.0f);
    // Holding the left button as well keeps the drag fine: 24 pixels from the press give 3.
    move(v.view, QPoint(124, 100), Qt::MiddleButton | Qt::LeftButton);
    QCOMPARE(viewState().panX, 3.0f);
}

void TestNavigation::perspectiveDrag()
{
    ViewInParent v(ViewPerspective);
    // Pressing in a view makes it the active view.
    press(v.view, QPoint(100, 100));
    QCOMPARE(viewState().activeView, int(ViewPerspective));
    move(v.view, QPoint(110, 100)); // right: yaw decreases, half a degree per pixel
    QCOMPARE(viewState().yaw, -5.0f);
    move(v.view, QPoint(110, 120));
    // Moving down 20 pixels lowers pitch by 10, again half a degree per pixel.
    QCOMPARE(viewState().pitch, -10.0f);
    // With Alt, the 8 pixels turn yaw by an eighth of the usual 4 degrees, and the perspective
    // view still pans nothing.
    move(v.view, QPoint(118, 120), Qt::LeftButton, Qt::AltModifier);
    QCOMPARE(viewState().yaw, -5.5f);
    QCOMPARE(viewState().panX, 0.0f);
    float expected[3][3];
    ViewGeometry::rotationMatrix(-10.0f, -5.5f, expected);
    QCOMPARE(viewState().rotation[1][2], expected[1][2]);
}

void TestNavigation::doubleClickResetsGroupOfView()
{
    // The state is set before the view is made, because building the view does not reset it.
    ViewState &state = viewState();
    state.zoom = 4;
    state.panX = 7;
    state.perspectiveZoom = 3;
    state.yaw = 12;
    ViewInParent v(ViewSide);
    press(v.view, QPoint(50, 50));
    // The press before the double click made Side active, and the double click resets only the
    // orthographic group.
    sendMouse(v.view, QEvent::MouseButtonDblClick, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    release(v.view, QPoint(50, 50));
    QCOMPARE(state.activeView, int(ViewSide));
    QCOMPARE(state.zoom, 1.0);
    QCOMPARE(state.panX, 0.0f); // shared with the Front and Top views
    QCOMPARE(state.perspectiveZoom, 3.0);
    QCOMPARE(state.yaw, 12.0f);
}

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Counts through an event filter, so the widget's own paint handling is left untouched.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event reach the widget as well.
        return false;
    }
};
} // namespace

// A change of the shared state made in one view shows in its siblings too.
void TestNavigation::mouseChangesRepaintEveryView()
{
    QWidget parent;
    parent.resize(400, 200);
    // Two views sit side by side in one shown window, sharing viewState().
    IldaView *front = createView(ViewFront);
    IldaView *side = createView(ViewSide);
    front->setParent(&parent);
    side->setParent(&parent);
    front->setGeometry(0, 0, 200, 200);
    side->setGeometry(200, 0, 200, 200);
    parent.show();
    // Paint events arrive only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    PaintCounter sideCounter(side);
    // Side starts as the active view, so a press in Front changes the active view.
    viewState().activeView = ViewSide;

    auto expectRepaint = [&](const std::function<void()> &action) {
        // Pending paints from earlier steps are handled first, so they are not counted for this
        // action.
        QCoreApplication::processEvents();
        sideCounter.paints = 0;
        action();
        // Repaints are queued rather than done at once, so QTRY_VERIFY keeps processing events
        // until a paint arrives or the wait times out.
        QTRY_VERIFY(sideCounter.paints > 0);
    };
    expectRepaint([&] { press(front, QPoint(50, 50)); }); // new active view: borders change
    expectRepaint([&] { move(front, QPoint(80, 80)); });
    // The release itself is not checked; it ends the drag before the wheel step.
    release(front, QPoint(80, 80));
    expectRepaint([&] { wheel(front, QPoint(50, 50), QPoint(0, 120), Qt::ControlModifier); });
    expectRepaint(
        [&] { sendMouse(front, QEvent::MouseButtonDblClick, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton); });
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
