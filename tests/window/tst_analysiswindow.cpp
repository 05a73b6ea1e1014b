// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The Analysis window and the figures in the status bar: the menu entry,
// the table with its sorting and its filter, the selection in step with the
// main window both ways, the scan rate, and the analysis off the window's
// thread.
#include "app/quorvaneapp.h"
#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/analysisrunner.h"
#include "ui/analysistablemodel.h"
#include "ui/analysiswindow.h"
#include "ui/infowindow.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <memory>

using namespace WindowTesting;
using namespace Ilda;

namespace {

// Six 2D true-colour frames:
//   1: 10 lit white points 1000 apart       no warnings
//   2:  9 lit white points on one spot      static beam
//   3: 100 lit black points 100 apart       lit without colour
//   4:  2 lit points 40000 apart            jump over half the field
//   5:  2 blanked points 1000 apart         no warnings
//   6: 50 blanked points 100 apart          flickers below 1250 points per second
QByteArray sixFrames()
{
    // Each frame is a header carrying its point count, followed by that many points that the
    // callback builds from the point's index. The file ends with eofHeader. The counts 10, 9, 100,
    // 2, 2 and 50 drive every sort order and scan-rate figure below.
    QByteArray bytes;
    auto frame = [&bytes](int points, const std::function<QByteArray(int)> &point) {
        bytes += header(5, quint16(points));
        for (int i = 0; i < points; ++i)
            bytes += point(i);
    };
    // x = i * 1000 for i from 0 to 9 runs from 0 to 9000, which gives a lit path of 9 × 1000 =
    // 9000, as row 1 expects.
    frame(10, [](int i) { return truePoint2(qint16(i * 1000), 0, 0, 255, 255, 255); });
    frame(9, [](int) { return truePoint2(0, 0, 0, 255, 255, 255); });
    frame(100, [](int i) { return truePoint2(qint16(i * 100), 0, 0, 0, 0, 0); });
    // x of -20000 and 20000 gives frame 4's single 40000 move, the jump over half the field.
    frame(2, [](int i) { return truePoint2(i ? 20000 : -20000, 0, 0, 255, 255, 255); });
    // 0x40 in the third place is the only difference from the lit frames. Per the table above it
    // makes frames 5 and 6 blanked, so their distances count as blanked path.
    frame(2, [](int i) { return truePoint2(qint16(i * 1000), 0, 0x40, 255, 255, 255); });
    frame(50, [](int i) { return truePoint2(qint16(i * 100), 0, 0x40, 255, 255, 255); });
    return bytes + eofHeader();
}

} // namespace

// Each case opens with startWindowTest and closes with endWindowTest from WindowFixture. The
// helpers read the table through the view's own model, so they see rows as the view currently
// sorts and filters them.
class TestAnalysisWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuEntry();
    void shortcutAndClosing();
    void tableShowsFiguresOfEveryFrame();
    void sorting_data();
    void sorting();
    void sortingByClickingTitles();
    void filterKeepsFramesWithWarnings();
    void textsShowWhole_data();
    void textsShowWhole();
    void selectionBothWays();
    void statusBarShowsCurrentFrame();
    void scanRateFromSettings_data();
    void scanRateFromSettings();
    void setScanRateUpdatesTableAndStatus();
    void analysisRunsOffTheWindowThread();
    void newLoadDiscardsStaleResult();
    void runnerGivesTheOnePassFigures();

private:
    QString sixFramesFile() { return files->write(QStringLiteral("six.ild"), sixFrames()); }
    AnalysisWindow &analysis() { return window->analysis(); }
    QTableView *table() { return analysis().tableView(); }
    // The frame column of the table's rows, top to bottom.
    QList<int> shownFrames();
    // The frame of the selected row, -1 for none.
    int selectedFrame();
    void clickFrameRow(int frame);
    FrameFiguresLabel *status() { return window->findChild<FrameFiguresLabel *>(QStringLiteral("analysisStatus")); }
};

void TestAnalysisWindow::init()
{
    startWindowTest();
}

void TestAnalysisWindow::cleanup()
{
    endWindowTest();
}

// Frame numbers are read from the view's model, not from analysis().model(), so the list follows
// the current sort and filter. The numbers are 1-based, as the table shows them.
QList<int> TestAnalysisWindow::shownFrames()
{
    QList<int> frames;
    QAbstractItemModel *model = table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        frames << model->index(row, AnalysisTableModel::FrameColumn).data().toInt();
    return frames;
}

// -1 is also the answer when more than one row is selected.
int TestAnalysisWindow::selectedFrame()
{
    const QModelIndexList rows = table()->selectionModel()->selectedRows(AnalysisTableModel::FrameColumn);
    return rows.size() == 1 ? rows.first().data().toInt() : -1;
}

// The click lands in the middle of the row's Points cell on the viewport, as a user's would. A
// QVERIFY failure here returns only from this helper: the caller goes on, but the case is already
// marked failed.
void TestAnalysisWindow::clickFrameRow(int frame)
{
    const int row = int(shownFrames().indexOf(frame));
    QVERIFY(row >= 0);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(row, AnalysisTableModel::PointsColumn)).center());
}

void TestAnalysisWindow::menuEntry()
{
    MainWindow &w = makeWindow();
    // A '-' in the expected list is a separator; the Analysis entry comes last.
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Options")),
             (QStringList{"Show &Blanked Lines", "Show &Dots", "-", "Show &Information", "Show &Analysis"}));
    QAction *show = action(w, "optionsShowAnalysisAction");
    QCOMPARE(show->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    QCOMPARE(show->shortcutContext(), Qt::WindowShortcut);
    QVERIFY(show->isCheckable());
    QVERIFY(!show->isChecked());
    QVERIFY(!analysis().isVisible());
    QCOMPARE(analysis().windowTitle(), QStringLiteral("Analysis"));

    // No two entries of the menu share an access key, nor two shortcuts of the window.
    QSet<QChar> keys;
    // The letter after the first '&' of each entry is compared lower-cased, so 'B' and 'b' would
    // clash. Entries without '&' are skipped.
    for (const QString &entry : visibleMenuEntries(w, QStringLiteral("&Options"))) {
        const qsizetype at = entry.indexOf(QLatin1Char('&'));
        if (at >= 0)
            QVERIFY2(!keys.contains(entry.at(at + 1).toLower()), qPrintable(entry));
        if (at >= 0)
            keys.insert(entry.at(at + 1).toLower());
    }
    QSet<QKeySequence> shortcuts;
    // Every action under the window that has a shortcut is checked, not only those in the menu, so
    // Ctrl+Shift+A must not collide with Ctrl+A or any other shortcut.
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->shortcut().isEmpty())
            continue;
        QVERIFY2(!shortcuts.contains(a->shortcut()), qPrintable(a->shortcut().toString()));
        shortcuts.insert(a->shortcut());
    }
}

void TestAnalysisWindow::shortcutAndClosing()
{
    MainWindow &w = makeWindow();
    // The window must be active, because the shortcut's context is WindowShortcut.
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(analysis().isVisible());
    QVERIFY(action(w, "optionsShowAnalysisAction")->isChecked());
    QVERIFY(action(w, "viewAllAction")->isChecked()); // Ctrl+A, the All entry, was not touched

    // Closing the Analysis window directly, not through the action, must still uncheck the menu
    // entry.
    analysis().close(); // as its title-bar button does
    QVERIFY(!analysis().isVisible());
    QVERIFY(!action(w, "optionsShowAnalysisAction")->isChecked());

    action(w, "optionsShowAnalysisAction")->trigger();
    QVERIFY(analysis().isVisible());
    action(w, "optionsShowAnalysisAction")->trigger();
    QVERIFY(!analysis().isVisible());
}

void TestAnalysisWindow::tableShowsFiguresOfEveryFrame()
{
    makeWindow(sixFramesFile());
    AnalysisTableModel *model = analysis().model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles,
             (QStringList{"Frame", "Points", "Lit", "Blanked", "Lit black", "Min X", "Max X", "Min Y", "Max Y", "Min Z",
                          "Max Z", "Lit path", "Blanked path", "Longest move", "Longest dwell", "Scan ms", "Refresh Hz",
                          "Warnings"}));
    QVERIFY(analysis().hasFigures()); // a small file is done at once
    QCOMPARE(shownFrames(), (QList<int>{1, 2, 3, 4, 5, 6}));

    auto rowText = [model](int row) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(row, c).data().toString();
        return cells.join(QLatin1Char('|'));
    };
    // The cells are joined by '|', in column order. Frame 1's 10 points at the default 30000 per
    // second take 10 / 30000 s = 0.333 ms and refresh at 30000 / 10 = 3000.0 Hz. Its longest move
    // is the 1000 step and its longest dwell is 1 point.
    QCOMPARE(rowText(0), QStringLiteral("1|10|10|0|0|0|9000|0|0|0|0|9000|0|1000|1|0.333|3000.0|"));
    // Frame 2's nine points share one spot, so every min and max is 0, the path is 0 and the
    // longest dwell is 9.
    QCOMPARE(rowText(1), QStringLiteral("2|9|9|0|0|0|0|0|0|0|0|0|0|0|9|0.300|3333.3|Static beam"));
    // Frame 3's 100 black points count both as lit and as lit black. 100 / 30000 s gives 3.333 ms
    // and 300.0 Hz.
    QCOMPARE(rowText(2),
             QStringLiteral("3|100|100|0|100|0|9900|0|0|0|0|9900|0|100|1|3.333|300.0|"
                            "Lit points without colour"));
    QCOMPARE(rowText(3),
             QStringLiteral("4|2|2|0|0|-20000|20000|0|0|0|0|40000|0|40000|1|0.067|15000.0|"
                            "Jump over half the field"));
    // Blanked frames put their distance in the blanked path column and leave the lit path at 0.
    // The 1000 step still counts as the longest move.
    QCOMPARE(rowText(4), QStringLiteral("5|2|0|2|0|0|1000|0|0|0|0|0|1000|1000|1|0.067|15000.0|"));
    QCOMPARE(rowText(5), QStringLiteral("6|50|0|50|0|0|4900|0|0|0|0|0|4900|100|1|1.667|600.0|"));

    // The warning icon marks the rows with warnings.
    const int warnings = AnalysisTableModel::WarningsColumn;
    // Only rows with warnings carry the icon, and the tooltip repeats the warning text.
    QVERIFY(model->index(1, warnings).data(Qt::DecorationRole).value<QIcon>().isNull() == false);
    QVERIFY(!model->index(0, warnings).data(Qt::DecorationRole).isValid());
    QCOMPARE(model->index(1, warnings).data(Qt::ToolTipRole).toString(), QStringLiteral("Static beam"));
}

void TestAnalysisWindow::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("frames");

    using M = AnalysisTableModel;
    // Numbers sort as numbers (2 < 9 < 10 < 50 < 100); equal values keep the frame order.
    QTest::newRow("points up") << int(M::PointsColumn) << int(Qt::AscendingOrder) << QList<int>{4, 5, 2, 1, 6, 3};
    QTest::newRow("points down") << int(M::PointsColumn) << int(Qt::DescendingOrder) << QList<int>{3, 6, 1, 2, 4, 5};
    QTest::newRow("frame down") << int(M::FrameColumn) << int(Qt::DescendingOrder) << QList<int>{6, 5, 4, 3, 2, 1};
    // Lit paths are 9000, 0, 9900, 40000, 0 and 0, so the three zeros come first, in frame order.
    QTest::newRow("lit path up") << int(M::LitPathColumn) << int(Qt::AscendingOrder) << QList<int>{2, 5, 6, 1, 3, 4};
    // Only frame 4 reaches below 0, at -20000; the rest all start at 0 and keep file order.
    QTest::newRow("min x up") << int(M::MinXColumn) << int(Qt::AscendingOrder) << QList<int>{4, 1, 2, 3, 5, 6};
    // Scan time grows with the point count, so sorting it downward gives the same order as points
    // down.
    QTest::newRow("scan time down") << int(M::ScanMsColumn) << int(Qt::DescendingOrder) << QList<int>{3, 6, 1, 2, 4, 5};
    // The lowest refresh rate first: the frames with the most points.
    QTest::newRow("refresh up") << int(M::RefreshHzColumn) << int(Qt::AscendingOrder) << QList<int>{3, 6, 1, 2, 4, 5};
    // Frame 2 dwells for 9 points and every other frame for 1, so the others follow in file order.
    QTest::newRow("dwell down") << int(M::LongestDwellColumn) << int(Qt::DescendingOrder)
                                << QList<int>{2, 1, 3, 4, 5, 6};
    // Static beam, then long jump, then lit black, then none.
    QTest::newRow("warnings down") << int(M::WarningsColumn) << int(Qt::DescendingOrder)
                                   << QList<int>{2, 4, 3, 1, 5, 6};
}

void TestAnalysisWindow::sorting()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QList<int>, frames);
    makeWindow(sixFramesFile());
    // sortByColumn goes through the view, as a header click would, but without showing the window.
    table()->sortByColumn(column, Qt::SortOrder(order));
    QCOMPARE(shownFrames(), frames);
    // The current frame keeps its row selected wherever it went.
    QCOMPARE(selectedFrame(), 1);
}

void TestAnalysisWindow::sortingByClickingTitles()
{
    makeWindow(sixFramesFile());
    analysis().show();
    // The window must be exposed for the header clicks to land; each click hits the middle of a
    // section.
    QVERIFY(QTest::qWaitForWindowExposed(&analysis()));
    QHeaderView *header = table()->horizontalHeader();
    auto clickTitle = [header](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    QCOMPARE(shownFrames(), (QList<int>{1, 2, 3, 4, 5, 6}));
    // The first click on a title sorts ascending and a second click on it sorts descending. A new
    // title starts ascending again.
    clickTitle(AnalysisTableModel::PointsColumn);
    QCOMPARE(shownFrames(), (QList<int>{4, 5, 2, 1, 6, 3}));
    clickTitle(AnalysisTableModel::PointsColumn);
    QCOMPARE(shownFrames(), (QList<int>{3, 6, 1, 2, 4, 5}));
    clickTitle(AnalysisTableModel::FrameColumn);
    QCOMPARE(shownFrames(), (QList<int>{1, 2, 3, 4, 5, 6}));
}

void TestAnalysisWindow::filterKeepsFramesWithWarnings()
{
    MainWindow &w = makeWindow(sixFramesFile());
    QCheckBox *only = analysis().onlyWarningsBox();
    QCOMPARE(only->text(), QStringLiteral("Only frames with warnings"));
    QVERIFY(!only->isChecked());
    only->setChecked(true);
    // At the default rate only frames 2, 3 and 4 have warnings: the static beam, the lit black
    // points and the long jump.
    QCOMPARE(shownFrames(), (QList<int>{2, 3, 4}));
    // 50 points at 1000 per second: 20 Hz, a flicker.
    w.setScanRate(1000);
    // At 1000 per second frame 3 refreshes at 10 Hz, but it was already shown. Frames 1, 2 and 5
    // stay above the line at 100, 111.1 and 500 Hz.
    QCOMPARE(shownFrames(), (QList<int>{2, 3, 4, 6}));
    w.setScanRate(30000);
    QCOMPARE(shownFrames(), (QList<int>{2, 3, 4}));
    // Sorting applies to the filtered rows, which hold 100, 9 and 2 points.
    table()->sortByColumn(AnalysisTableModel::PointsColumn, Qt::DescendingOrder);
    QCOMPARE(shownFrames(), (QList<int>{3, 2, 4}));
    only->setChecked(false);
    // Turning the filter off keeps the sort.
    QCOMPARE(shownFrames(), (QList<int>{3, 6, 1, 2, 4, 5}));
}

void TestAnalysisWindow::textsShowWhole_data()
{
    QTest::addColumn<int>("scanRate");
    QTest::addColumn<QSize>("size"); // empty: the window's first size
    QTest::newRow("first size") << 30000 << QSize();
    // At 1000 per second frame 3 carries two warnings, the widest warnings text.
    QTest::newRow("two warnings a frame") << 1000 << QSize();
    QTest::newRow("narrow window") << 1000 << QSize(400, 300);
}

// No cell wraps or cuts its text: the columns are as wide as their widest
// texts, the warnings of a frame included; a narrow window scrolls.
void TestAnalysisWindow::textsShowWhole()
{
    QFETCH(int, scanRate);
    QFETCH(QSize, size);
    // The rate is stored before the window is made, so the window reads it from settings when it
    // starts.
    QSettings().setValue(QStringLiteral("ScanRate"), scanRate);
    makeWindow(sixFramesFile());
    action(*window, "optionsShowAnalysisAction")->trigger();
    if (size.isValid())
        analysis().resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(&analysis()));
    QCoreApplication::processEvents(); // the layout and the header follow the size
    QVERIFY(analysis().hasFigures());
    // cutColumns lists every column whose text does not fit; the joined list becomes the failure
    // message.
    const QStringList cut = cutColumns(*table());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestAnalysisWindow::selectionBothWays()
{
    MainWindow &w = makeWindow(sixFramesFile());
    action(w, "optionsShowAnalysisAction")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&analysis()));
    // The spy counts frameSelected, which should fire only when the current frame is picked in
    // this table.
    QSignalSpy reported(&analysis(), &AnalysisWindow::frameSelected);
    auto *label = w.findChild<QLabel *>(QStringLiteral("statusLabel"));
    auto *slider = w.findChild<QSlider *>(QStringLiteral("statusSlider"));
    auto infoRow = [&w]() {
        const QModelIndexList rows = w.information().tableView()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    };

    table()->sortByColumn(AnalysisTableModel::PointsColumn, Qt::AscendingOrder); // 4 5 2 1 6 3
    QCOMPARE(selectedFrame(), 1);

    // The table drives the other displays...
    clickFrameRow(3);
    // Frame 3 is index 2 in the document. The position label shows it as 3 / 6, and the slider and
    // the Information table show it as 2.
    QCOMPARE(FrameDocument::instance().currentIndex(), 2);
    QCOMPARE(label->text(), QStringLiteral("3 / 6"));
    QCOMPARE(slider->value(), 2);
    QCOMPARE(infoRow(), 2);
    QCOMPARE(reported.count(), 1);
    QCOMPARE(selectedFrame(), 3);

    // ...and follows them, without reporting back.
    action(w, "frameNextAction")->trigger();
    QCOMPARE(selectedFrame(), 4);
    // Slider value 4 is the fifth frame.
    slider->setValue(4);
    QCOMPARE(selectedFrame(), 5);
    QCOMPARE(reported.count(), 1);

    // Moving with the keys goes by the rows as they are sorted: after 5 comes 2.
    QTest::keyClick(table(), Qt::Key_Down);
    // In the order 4 5 2 1 6 3 the row after 5 is frame 2, index 1. A key move counts as a pick,
    // so it is reported.
    QCOMPARE(FrameDocument::instance().currentIndex(), 1);
    QCOMPARE(label->text(), QStringLiteral("2 / 6"));
    QCOMPARE(reported.count(), 2);

    // Filtering out the current frame's row leaves the current frame alone.
    action(w, "frameFirstAction")->trigger();
    // Frame 1 has no warnings, so the filter hides its row: nothing is selected, and the document
    // stays at index 0.
    analysis().onlyWarningsBox()->setChecked(true);
    QCOMPARE(selectedFrame(), -1);
    QCOMPARE(FrameDocument::instance().currentIndex(), 0);
    action(w, "frameNextAction")->trigger();
    // Frame 2 has a warning, so moving to it selects its row again.
    QCOMPARE(selectedFrame(), 2);
    analysis().onlyWarningsBox()->setChecked(false);
    QCOMPARE(selectedFrame(), 2);
    QCOMPARE(FrameDocument::instance().currentIndex(), 1);
    QCOMPARE(reported.count(), 2);
}

void TestAnalysisWindow::statusBarShowsCurrentFrame()
{
    MainWindow &w = makeWindow();
    QCOMPARE(status()->figuresText(), QString());
    QCOMPARE(status()->warningsText(), QString());

    recorder->openAnswer = sixFramesFile();
    action(w, "fileOpenAction")->trigger();
    // The status bar shows the current frame's figures, here 10 points at 30000 per second.
    QCOMPARE(status()->figuresText(), QStringLiteral("Points: 10 · 0.333 ms · 3000.0 Hz"));
    QCOMPARE(status()->warningsText(), QString());
    action(w, "frameNextAction")->trigger();
    QCOMPARE(status()->figuresText(), QStringLiteral("Points: 9 · 0.300 ms · 3333.3 Hz"));
    QCOMPARE(status()->warningsText(), QStringLiteral("Static beam"));
    w.setScanRate(1000);
    action(w, "frameNextAction")->trigger();
    // After setScanRate(1000), frame 3's 100 points take 100 ms and refresh at 10 Hz, which is
    // under 25. The flicker warning comes before the colour warning.
    QCOMPARE(status()->figuresText(), QStringLiteral("Points: 100 · 100.000 ms · 10.0 Hz"));
    QCOMPARE(status()->warningsText(), QStringLiteral("Flicker below 25 Hz, Lit points without colour"));

    // The figures, icon included, are no taller than the slider or the
    // position label: the status bar takes no height from the views.
    const int height = std::max(w.findChild<QSlider *>(QStringLiteral("statusSlider"))->sizeHint().height(),
                                w.findChild<QLabel *>(QStringLiteral("statusLabel"))->sizeHint().height());
    QVERIFY(status()->sizeHint().height() <= height);

    // A failed open leaves no frame.
    recorder->openAnswer = files->path(QStringLiteral("missing.ild"));
    action(w, "fileOpenAction")->trigger();
    QCOMPARE(status()->figuresText(), QString());
    // The Analysis model is emptied as well.
    QCOMPARE(analysis().model()->rowCount(), 0);
}

void TestAnalysisWindow::scanRateFromSettings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("rate");

    // Accepted rates run from 1000 to 100000 inclusive, and strings are read as numbers. A stored
    // value outside that range, not a whole number or not a single value leaves the default 30000.
    QTest::newRow("none") << QVariant() << 30000;
    QTest::newRow("5000") << QVariant(5000) << 5000;
    QTest::newRow("lowest") << QVariant(QStringLiteral("1000")) << 1000;
    QTest::newRow("highest") << QVariant(QStringLiteral("100000")) << 100000;
    QTest::newRow("below") << QVariant(QStringLiteral("999")) << 30000;
    QTest::newRow("above") << QVariant(QStringLiteral("100001")) << 30000;
    QTest::newRow("negative") << QVariant(-5000) << 30000;
    QTest::newRow("text") << QVariant(QStringLiteral("fast")) << 30000;
    QTest::newRow("fraction") << QVariant(QStringLiteral("5000.5")) << 30000;
    QTest::newRow("empty") << QVariant(QString()) << 30000;
    QTest::newRow("list") << QVariant(QStringList{"5000", "6000"}) << 30000;
    QTest::newRow("huge") << QVariant(QStringLiteral("99999999999999999999")) << 30000;
}

void TestAnalysisWindow::scanRateFromSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(int, rate);
    // A row without a stored value leaves the key unset.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("ScanRate"), stored);
    MainWindow &w = makeWindow(sixFramesFile());
    QCOMPARE(w.scanRate(), rate);
    QCOMPARE(analysis().model()->scanRate(), rate);
    // Frame 1's refresh text must equal FrameStats::refreshHzText for its 10 points at the same
    // rate.
    QCOMPARE(analysis().model()->index(0, AnalysisTableModel::RefreshHzColumn).data().toString(),
             QString::fromLatin1(FrameStats::refreshHzText(10, rate)));
}

void TestAnalysisWindow::setScanRateUpdatesTableAndStatus()
{
    MainWindow &w = makeWindow(sixFramesFile());
    // Row 5 is frame 6, with 50 points. The indexes stay valid and are read again after each
    // change of rate.
    const QModelIndex scan = analysis().model()->index(5, AnalysisTableModel::ScanMsColumn);
    const QModelIndex refresh = analysis().model()->index(5, AnalysisTableModel::RefreshHzColumn);
    const QModelIndex warnings = analysis().model()->index(5, AnalysisTableModel::WarningsColumn);
    QCOMPARE(scan.data().toString(), QStringLiteral("1.667"));
    QCOMPARE(refresh.data().toString(), QStringLiteral("600.0"));
    QCOMPARE(warnings.data().toString(), QString());

    w.setScanRate(1000);
    QCOMPARE(w.scanRate(), 1000);
    // 50 points at 1000 per second take 50 ms and refresh at 20 Hz, under the 25 Hz flicker line.
    // The status bar still shows frame 1.
    QCOMPARE(scan.data().toString(), QStringLiteral("50.000"));
    QCOMPARE(refresh.data().toString(), QStringLiteral("20.0"));
    QCOMPARE(warnings.data().toString(), QStringLiteral("Flicker below 25 Hz"));
    QCOMPARE(status()->figuresText(), QStringLiteral("Points: 10 · 10.000 ms · 100.0 Hz"));

    // Out of range: nothing changes.
    w.setScanRate(999);
    w.setScanRate(100001);
    // Both calls were ignored; 999 and 100001 lie just past each limit.
    QCOMPARE(w.scanRate(), 1000);
    w.setScanRate(100000);
    // At 100000 per second, frame 6 refreshes at 100000 / 50 = 2000 Hz, and frame 1 scans in 10 /
    // 100000 s = 0.1 ms.
    QCOMPARE(refresh.data().toString(), QStringLiteral("2000.0"));
    QCOMPARE(status()->figuresText(), QStringLiteral("Points: 10 · 0.100 ms · 10000.0 Hz"));
}

void TestAnalysisWindow::analysisRunsOffTheWindowThread()
{
    MainWindow &w = makeWindow();
    auto *runner = w.findChild<AnalysisRunner *>();
    QVERIFY(runner);
    runner->setBackgroundPoints(0); // every file counts as large
    // The spy is made before the open, so the single finished signal is counted.
    QSignalSpy finished(runner, &AnalysisRunner::finished);
    recorder->openAnswer = sixFramesFile();
    action(w, "fileOpenAction")->trigger();

    // The frames are there at once; the table waits for its figures.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("statusLabel"))->text(), QStringLiteral("1 / 6"));
    QCOMPARE(status()->figuresText(), QStringLiteral("Points: 10 · 0.333 ms · 3000.0 Hz"));
    QVERIFY(!analysis().hasFigures());
    QCOMPARE(analysis().model()->rowCount(), 0);

    // QTRY_VERIFY runs the event loop so the runner's result can arrive. After that the current
    // frame's row is selected.
    QTRY_VERIFY(analysis().hasFigures());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(shownFrames(), (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(selectedFrame(), 1);
    action(w, "frameNextAction")->trigger();
    // Once the figures are in, frame 2's warning reaches the status bar.
    QCOMPARE(status()->warningsText(), QStringLiteral("Static beam"));
}

void TestAnalysisWindow::newLoadDiscardsStaleResult()
{
    MainWindow &w = makeWindow();
    auto *runner = w.findChild<AnalysisRunner *>();
    runner->setBackgroundPoints(0);
    QSignalSpy finished(runner, &AnalysisRunner::finished);
    recorder->openAnswer = sixFramesFile();
    action(w, "fileOpenAction")->trigger();
    // Let the first file's work finish and send its result, without
    // handling events: the result waits while the next file opens.
    QDeadlineTimer patience(30000);
    // The loop waits without processing events, so the runner's result stays queued. The 30-second
    // deadline bounds the wait.
    while (runner->isRunning() && !patience.hasExpired())
        QThread::yieldCurrentThread();
    QVERIFY(!runner->isRunning());
    // The second file opens while the first file's result is still waiting among the events.
    recorder->openAnswer = files->write(QStringLiteral("three.ild"), ildaFile(3));
    action(w, "fileOpenAction")->trigger();

    QTRY_VERIFY(analysis().hasFigures());
    QCOMPARE(shownFrames(), (QList<int>{1, 2, 3}));
    // The first file's result was sent before the second file's work began,
    // so it has been handled by now: it changed nothing.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(shownFrames(), (QList<int>{1, 2, 3}));
    // The third row's point count belongs to the new three-frame file, not to the waiting
    // six-frame result.
    QCOMPARE(analysis().model()->index(2, AnalysisTableModel::PointsColumn).data().toString(), QStringLiteral("4"));
}

void TestAnalysisWindow::runnerGivesTheOnePassFigures()
{
    TestFiles local;
    FrameDocument &document = FrameDocument::instance();
    InfoWindow info;
    // The file is loaded straight into the document, without a main window; an empty string means
    // the load reported no message.
    QCOMPARE(loadReportingMessage(document, local.write(QStringLiteral("six.ild"), sixFrames()), info), QString());
    QByteArray expected;
    // The expected text comes from FrameStats::analyze run on each frame in this thread, at 30000
    // per second.
    for (int f = 0; f < document.frameCount(); ++f)
        expected += FrameStats::line(f + 1, FrameStats::analyze(document.frames().at(f)), 30000);

    // The default threshold and 0 send the runner down both of its paths, and both must give the
    // same lines.
    for (qint64 background : {AnalysisRunner::BackgroundPoints, qint64(0)}) {
        AnalysisRunner runner;
        runner.setBackgroundPoints(background);
        QSignalSpy finished(&runner, &AnalysisRunner::finished);
        runner.start(document.frames());
        QTRY_COMPARE(finished.count(), 1);
        const std::vector<FrameStats::Figures> figures = runner.takeFigures();
        QByteArray lines;
        for (size_t f = 0; f < figures.size(); ++f)
            lines += FrameStats::line(int(f) + 1, figures[f], 30000);
        QCOMPARE(lines, expected);

        // A cancelled start reports nothing.
        runner.start(document.frames());
        runner.cancel(); // joins the thread: a result it sent waits among the events
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // With the default threshold the second start is counted too, so finished reaches 2. With
        // 0 the cancelled run adds nothing, and the count stays 1.
        QCOMPARE(finished.count(), background ? 2 : 1);
    }
}

int main(int argc, char **argv)
{
    // QuorvaneApp takes the place of QTEST_MAIN's application. The organisation and application
    // names set next decide where the default-constructed QSettings in these cases read and write.
    QuorvaneApp app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    TestAnalysisWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_analysiswindow.moc"
