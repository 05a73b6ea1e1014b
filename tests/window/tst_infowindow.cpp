// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/infotablemodel.h"
#include "ui/infowindow.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

class TestInfoWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithFiveTitledColumns();
    void addRowShowsRecords_data();
    void addRowShowsRecords();
    void userSelectionIsReported();
    void selectRowReportsNothing();
    void clearWhileCurrentReportsNothing();
    void cellsCannotBeEdited();
    void closingEmitsAndHides();
    void geometry();
    void paletteRowsStandForNoFrame();
    void rowsComeAndGoAsLoadsDo();

private:
    void fill(int rows);
    QPoint cellCentre(int row, int column = 1) const;

    std::unique_ptr<InfoWindow> window;
    // Checks every change the table model announces against what it then
    // reports, in every test.
    std::unique_ptr<QAbstractItemModelTester> modelTester;
};

void TestInfoWindow::init()
{
    window = std::make_unique<InfoWindow>();
    modelTester = std::make_unique<QAbstractItemModelTester>(window->model(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestInfoWindow::cleanup()
{
    modelTester.reset();
    window.reset();
}

void TestInfoWindow::fill(int rows)
{
    for (int i = 0; i < rows; ++i)
        window->addRow(QStringLiteral("F"), QStringLiteral("row%1").arg(i), QString(), quint16(i), QStringLiteral("0"));
}

QPoint TestInfoWindow::cellCentre(int row, int column) const
{
    QTableView *table = window->tableView();
    return table->visualRect(table->model()->index(row, column)).center();
}

void TestInfoWindow::startsWithFiveTitledColumns()
{
    QAbstractItemModel *model = window->tableView()->model();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 5);
    QStringList titles;
    for (int c = 0; c < 5; ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Format", "Name", "Company", "Records", "Projector"}));
}

void TestInfoWindow::addRowShowsRecords_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("max") << 65535 << "65535";
    QTest::newRow("typical") << 1171 << "1171";
}

void TestInfoWindow::addRowShowsRecords()
{
    QFETCH(int, records);
    window->addRow(QStringLiteral("fmt"), QStringLiteral("name"), QStringLiteral("co"), quint16(records),
                   QStringLiteral("3"));
    QAbstractItemModel *model = window->tableView()->model();
    QCOMPARE(model->rowCount(), 1);
    QTEST(model->index(0, 3).data().toString(), "text");
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("fmt"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("name"));
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("co"));
    QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("3"));
}

void TestInfoWindow::userSelectionIsReported()
{
    fill(6);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy spy(window.get(), &InfoWindow::selectionChanged);
    QWidget *viewport = window->tableView()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(2, 3));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 2);

    QTest::keyClick(window->tableView(), Qt::Key_Down);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 3);

    // A click on any cell selects its whole row, and only that row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(5, 0));
    const QModelIndexList selected = window->tableView()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 5);
}

void TestInfoWindow::selectRowReportsNothing()
{
    fill(6);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy spy(window.get(), &InfoWindow::selectionChanged);

    window->selectRow(4);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(window->tableView()->currentIndex().row(), 4);
    QCOMPARE(window->tableView()->selectionModel()->selectedRows().value(0).row(), 4);

    window->selectRow(17);
    window->selectRow(-1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(window->tableView()->currentIndex().row(), 4);

    QTest::mouseClick(window->tableView()->viewport(), Qt::LeftButton, {}, cellCentre(1));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

void TestInfoWindow::clearWhileCurrentReportsNothing()
{
    fill(3);
    window->selectRow(2);
    QSignalSpy spy(window.get(), &InfoWindow::selectionChanged);
    window->clear();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(window->rowCount(), 0);
    QCOMPARE(window->tableView()->model()->columnCount(), 5);
    QCOMPARE(window->tableView()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Projector"));
}

void TestInfoWindow::cellsCannotBeEdited()
{
    fill(2);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTableView *table = window->tableView();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellCentre(1));
    QTest::keyClicks(table, QStringLiteral("xyz"));
    QTest::keyClick(table, Qt::Key_F2);
    QVERIFY(!table->indexWidget(table->model()->index(1, 1)));
    QVERIFY(!table->findChild<QLineEdit *>());
    QCOMPARE(window->cellText(1, 1), QStringLiteral("row1"));
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!table->horizontalHeader()->highlightSections());
}

void TestInfoWindow::closingEmitsAndHides()
{
    fill(2);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy closed(window.get(), &InfoWindow::widgetClosed);
    QVERIFY(window->close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window->isVisible());
    window->show();
    QCOMPARE(window->rowCount(), 2);
}

void TestInfoWindow::geometry()
{
    QCOMPARE(window->geometry().size(), QSize(600, 500));
    QCOMPARE(window->minimumSize(), QSize(200, 100));
    QVERIFY(!window->parentWidget());
}

void TestInfoWindow::paletteRowsStandForNoFrame()
{
    // The texts the ILDA reader writes; a palette section adds no frame.
    const QString palette = QStringLiteral("2 = Color Palette for Indexed Color Frames");
    const QString coordinates = QStringLiteral("0 = 3D Coordinates with Indexed Color");
    for (const QString &format : {palette, coordinates, coordinates, palette, palette, coordinates})
        window->addRow(format, QString(), QString(), 1, QStringLiteral("0"));

    QList<int> frames;
    for (int row = -1; row <= 6; ++row)
        frames << window->frameOfRow(row);
    QCOMPARE(frames, (QList<int>{-1, -1, 0, 1, -1, -1, 2, -1}));
    QList<int> rows;
    for (int frame = -1; frame <= 3; ++frame)
        rows << window->rowOfFrame(frame);
    QCOMPARE(rows, (QList<int>{-1, 1, 2, 5, -1}));

    // A controller picture row is a frame like any other; clearing forgets all.
    window->clear();
    window->addRow(QStringLiteral("Brennix Picture (True Color)"), QString(), QString(), 1, QString());
    QCOMPARE(window->frameOfRow(0), 0);
    QCOMPARE(window->rowOfFrame(0), 0);
    QCOMPARE(window->rowOfFrame(1), -1);
}

// Loads empty the table and fill it again, failed loads empty it twice; the
// model tester follows every step.
void TestInfoWindow::rowsComeAndGoAsLoadsDo()
{
    window->clear();
    fill(300);
    window->selectRow(150);
    window->clear();
    window->clear();
    QCOMPARE(window->model()->rowCount(), 0);
    fill(1);
    QCOMPARE(window->model()->rowCount(), 1);
    QCOMPARE(window->model()->index(0, 1).data().toString(), QStringLiteral("row0"));
    QVERIFY(!window->model()->index(0, 5).isValid());
    QVERIFY(!window->model()->index(1, 0).isValid());
    QCOMPARE(window->model()->rowCount(window->model()->index(0, 0)), 0);
}

QTEST_MAIN(TestInfoWindow)
#include "tst_infowindow.moc"
