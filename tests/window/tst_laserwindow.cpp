// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The laser output in the window: the Laser menu, the status-bar field and
// its Stop Laser button, Esc ending the light in every window only while
// armed, the Devices and Projector Profile dialogs and their settings, a new
// file starting dark, and whole plays against the Ether Dream stand-in on
// 127.0.0.1.
#include "model/framedocument.h"
#include "output/dacinfo.h"
#include "output/laseroutput.h"
#include "support/etherdreamstandin.h"
#include "support/framebuilding.h"
#include "support/idnstandin.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/analysiswindow.h"
#include "ui/infowindow.h"
#include "ui/lasercontroller.h"
#include "ui/laserdevicesdialog.h"
#include "ui/laserprofiledialog.h"
#include "ui/mainwindow.h"
#include "ui/playback.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QUdpSocket>

#include <memory>

using namespace WindowTesting;

namespace {

DacInfo deviceAt(quint16 port)
{
    QString error;
    const std::optional<DacInfo> device = DacInfo::fromAddress(QStringLiteral("127.0.0.1:%1").arg(port), &error);
    if (!device)
        qFatal("127.0.0.1:%d is refused: %s", port, qPrintable(error));
    return *device;
}

// A port on 127.0.0.1 that nobody listens on: a connection there is refused.
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("no port to be had on 127.0.0.1");
    return server.serverPort();
}

// Frames of lit white vertical lines, frame k at x = k × 1000, so that the
// frame a point came from shows in its position; none is a static beam.
QByteArray lineFile(int frames, int pointsEach)
{
    QByteArray bytes;
    for (int k = 0; k < frames; ++k) {
        Ilda::HeaderFields fields;
        fields.name = "line" + QByteArray::number(k);
        bytes += Ilda::header(5, quint16(pointsEach), fields);
        for (int i = 0; i < pointsEach; ++i)
            bytes
                += Ilda::truePoint2(qint16(k * 1000), qint16(-10000 + 20000 * i / (pointsEach - 1)), 0, 255, 255, 255);
    }
    return bytes + Ilda::eofHeader();
}

qint64 litPoints(const std::vector<EtherDreamStandIn::Point> &points, size_t from = 0)
{
    return std::count_if(points.begin() + qint64(std::min(from, points.size())), points.end(),
                         [](const EtherDreamStandIn::Point &p) { return p.isLit(); });
}

int stopCommands(const EtherDreamStandIn &standIn)
{
    return int(standIn.commandLetters().count('s'));
}

// A UDP port on 127.0.0.1 that nobody listens on.
quint16 freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        qFatal("no UDP port to be had on 127.0.0.1");
    return socket.localPort();
}

// Opens Laser > Devices... listening and asking on 127.0.0.1 only, on ports
// nobody uses: a test never scans the machine's networks.
void openDevices(MainWindow &w)
{
    w.laser().setDiscoveryAddress(QHostAddress::LocalHost, freeUdpPort(), freeUdpPort());
    action(w, "laserDevicesAction")->trigger();
}

} // namespace

class TestLaserWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void laserMenu();
    void nothingWithoutDevice();
    void escUntouchedWhileDark();
    void profileSettingsRoundTrip();
    void profileSettingsRefuseOutOfRange_data();
    void profileSettingsRefuseOutOfRange();
    void profileDialogPerDevice();
    void profileDialogCancelGoesBack();
    void previewFollowsProfile_data();
    void previewFollowsProfile();
    void devicesDialogAddresses_data();
    void devicesDialogAddresses();
    void devicesDialogChoosesDevice();
    void devicesDialogHearsDacs();
    void devicesDialogListsIdnServices();
    void playsOnTheIdnStandIn();
    void darkUntilArmed();
    void escDisarmsInEveryWindow_data();
    void escDisarmsInEveryWindow();
    void escWhileDarkSendsNothing();
    void escLeavesFullScreenAsWell();
    void stopLaserButton();
    void newFileDisarms();
    void closingTheWindowStopsTheLight();
    void faultShownAndReconnect();
    void faultReadInFull_data();
    void faultReadInFull();
    void statusFieldWholeAt650_data();
    void statusFieldWholeAt650();
    void laserButtonsTakeFocus();
    void devicesDialogShowsTheStateColumn();
    void devicesDialogEscapesNames();
    void devicesDialogEnterAddsAddress();
    void staticBeamBlanked();
    void profileReachesTheProjector();
    void fullPlay();
    void outputFollowsPlayback_data();
    void outputFollowsPlayback();

private:
    // A window playing fileName to the stand-in, connected and dark; the
    // device named name when given, else by its address.
    MainWindow &connectedWindow(const QString &fileName, const QString &name = QString());
    bool armAndWait(MainWindow &w);

    std::unique_ptr<EtherDreamStandIn> standIn;
};

void TestLaserWindow::init()
{
    startWindowTest();
    // A second of points at 30,000 a second: a busy machine never lets the
    // stream run dry.
    EtherDreamStandIn::Options options;
    options.bufferCapacity = 30000;
    standIn = std::make_unique<EtherDreamStandIn>(options);
}

void TestLaserWindow::cleanup()
{
    endWindowTest();
    standIn.reset();
}

void TestLaserWindow::laserMenu()
{
    MainWindow &w = makeWindow();
    QStringList titles;
    for (QAction *menu : w.menuBar()->actions())
        titles << menu->text();
    QCOMPARE(titles.indexOf(QStringLiteral("&Laser")), titles.indexOf(QStringLiteral("&Play")) + 1);
    QCOMPARE(titles.indexOf(QStringLiteral("&Options")), titles.indexOf(QStringLiteral("&Laser")) + 1);
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Laser")),
             (QStringList{"&Devices...", "&Reconnect", "-", "&Arm Output", "-", "&Projector Profile..."}));
    // Reconnect needs a device in use.
    QVERIFY(!action(w, "laserReconnectAction")->isEnabled());
    QVERIFY(action(w, "laserArmAction")->isCheckable());

    // No key of the menu bar, nor of the Laser menu, serves two entries.
    QStringList keys;
    for (QAction *menu : w.menuBar()->actions())
        keys << accessKey(menu->text());
    QCOMPARE(keys.count(accessKey(QStringLiteral("&Laser"))), 1);
    keys.clear();
    for (QAction *entry : w.laser().menu()->actions()) {
        if (entry->isSeparator())
            continue;
        QVERIFY2(!accessKey(entry->text()).isNull(), qPrintable(entry->text()));
        QVERIFY2(!keys.contains(accessKey(entry->text())), qPrintable(entry->text()));
        keys << accessKey(entry->text());
    }
}

// Without a device the window is as it was: no field in the status bar,
// nothing to arm or to set up, no output engine.
void TestLaserWindow::nothingWithoutDevice()
{
    MainWindow &w = makeWindow();
    QVERIFY(!w.laser().device());
    QVERIFY(!w.laser().output());
    QVERIFY(!w.statusBar()->findChild<QWidget *>(QStringLiteral("laserStatusField")));
    QVERIFY(!action(w, "laserArmAction")->isEnabled());
    QVERIFY(!action(w, "laserProfileAction")->isEnabled());
    QVERIFY(action(w, "laserDevicesAction")->isEnabled());
    action(w, "laserArmAction")->trigger();
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!action(w, "laserArmAction")->isChecked());
}

// With nothing armed, Esc does what it always did: it leaves full screen,
// and closes a dialog.
void TestLaserWindow::escUntouchedWhileDark()
{
    MainWindow &w = makeWindow();
    openDevices(w);
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QVERIFY(activate(*dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!w.laser().devicesDialog());

    w.setWindowState(Qt::WindowFullScreen);
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!(w.windowState() & Qt::WindowFullScreen));
}

void TestLaserWindow::profileSettingsRoundTrip()
{
    ProjectorProfile profile;
    profile.sizePercent = 55;
    profile.offsetX = -1200;
    profile.offsetY = 32767;
    profile.flipX = true;
    profile.swapXY = true;
    profile.keystone[0] = {-100, 200};
    profile.keystone[3] = {32767, -32768};
    profile.colourScalePercent = {100, 40, 0};
    profile.minimumLit = {257, 0, 65535};
    profile.colourDelayPoints = 20;
    profile.maxScanRate = 45000;
    profile.allowStaticBeams = true;
    const QString id = QStringLiteral("etherdream:127.0.0.1:7765");
    {
        QSettings settings;
        LaserProfiles::write(settings, id, profile);
        QCOMPARE(settings.value(QStringLiteral("Laser/Profiles/etherdream:127.0.0.1:7765/Size")).toInt(), 55);
    }
    QSettings settings;
    const ProjectorProfile back = LaserProfiles::read(settings, id);
    QCOMPARE(back.sizePercent, 55);
    QCOMPARE(back.offsetX, -1200);
    QCOMPARE(back.offsetY, 32767);
    QVERIFY(back.flipX && !back.flipY && back.swapXY);
    QCOMPARE(back.keystone[0].dx, -100);
    QCOMPARE(back.keystone[0].dy, 200);
    QCOMPARE(back.keystone[3].dx, 32767);
    QCOMPARE(back.keystone[3].dy, -32768);
    QCOMPARE(back.colourScalePercent, profile.colourScalePercent);
    QCOMPARE(back.minimumLit, profile.minimumLit);
    QCOMPARE(back.colourDelayPoints, 20);
    QCOMPARE(back.maxScanRate, 45000);
    QVERIFY(back.allowStaticBeams);

    // Another device has a profile of its own: the defaults, static beams off.
    const ProjectorProfile other = LaserProfiles::read(settings, QStringLiteral("etherdream:10.0.0.2:7765"));
    QCOMPARE(other.sizePercent, 100);
    QVERIFY(!other.allowStaticBeams);
}

void TestLaserWindow::profileSettingsRefuseOutOfRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("size above 100") << "Size" << QVariant(101);
    QTest::newRow("size below 0") << "Size" << QVariant(-1);
    QTest::newRow("size not a number") << "Size" << QVariant(QStringLiteral("big"));
    QTest::newRow("offset beyond the field") << "OffsetX" << QVariant(40000);
    QTest::newRow("delay above 20") << "ColourDelay" << QVariant(21);
    QTest::newRow("scale above 100") << "GreenScale" << QVariant(150);
    QTest::newRow("minimum above 16 bits") << "RedMinimum" << QVariant(70000);
    QTest::newRow("rate below 1000") << "MaxScanRate" << QVariant(999);
    QTest::newRow("rate above 100000") << "MaxScanRate" << QVariant(100001);
    QTest::newRow("static beams not a truth") << "AllowStaticBeams" << QVariant(QStringLiteral("maybe"));
    QTest::newRow("corner not a point") << "KeystoneTopLeft" << QVariant(5);
}

// A stored value that is not one the dialog could have written is left
// alone: the default takes its place, never a value out of range.
void TestLaserWindow::profileSettingsRefuseOutOfRange()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QString id = QStringLiteral("etherdream:127.0.0.1:7765");
    QSettings settings;
    settings.setValue(LaserProfiles::group(id) + QLatin1Char('/') + key, value);
    const ProjectorProfile read = LaserProfiles::read(settings, id);
    const ProjectorProfile defaults;
    QCOMPARE(read.sizePercent, defaults.sizePercent);
    QCOMPARE(read.offsetX, defaults.offsetX);
    QCOMPARE(read.colourDelayPoints, defaults.colourDelayPoints);
    QCOMPARE(read.colourScalePercent, defaults.colourScalePercent);
    QCOMPARE(read.minimumLit, defaults.minimumLit);
    QCOMPARE(read.maxScanRate, defaults.maxScanRate);
    QCOMPARE(read.allowStaticBeams, defaults.allowStaticBeams);
    QCOMPARE(read.keystone[2].dx, 0);
}

// Each device keeps its own profile: what the dialog sets for one is what
// it shows the next time for that one, and another device starts from the
// defaults.
void TestLaserWindow::profileDialogPerDevice()
{
    MainWindow &w = makeWindow();
    const DacInfo first = deviceAt(closedPort());
    quint16 otherPort = closedPort();
    if (otherPort == first.port)
        ++otherPort;
    const DacInfo second = deviceAt(otherPort);

    w.laser().useDevice(first);
    QVERIFY(action(w, "laserProfileAction")->isEnabled());
    action(w, "laserProfileAction")->trigger();
    LaserProfileDialog *dialog = w.laser().profileDialog();
    QVERIFY(dialog);
    dialog->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->setValue(60);
    dialog->findChild<QSpinBox *>(QStringLiteral("offsetXSpin"))->setValue(-500);
    dialog->findChild<QCheckBox *>(QStringLiteral("flipYCheck"))->setChecked(true);
    dialog->findChild<QSpinBox *>(QStringLiteral("keystone2X"))->setValue(300);
    dialog->findChild<QSpinBox *>(QStringLiteral("greenScaleSpin"))->setValue(70);
    dialog->findChild<QSpinBox *>(QStringLiteral("redMinimumSpin"))->setValue(10);
    dialog->findChild<QSpinBox *>(QStringLiteral("colourDelaySpin"))->setValue(4);
    dialog->findChild<QSpinBox *>(QStringLiteral("maxScanRateSpin"))->setValue(20000);
    QCheckBox *allow = dialog->findChild<QCheckBox *>(QStringLiteral("allowStaticBeamsCheck"));
    QVERIFY(!allow->isChecked());
    allow->setChecked(true);
    dialog->accept();
    QTRY_VERIFY(!w.laser().profileDialog());

    const QString firstGroup = LaserProfiles::group(first.id());
    QCOMPARE(QSettings().value(firstGroup + QStringLiteral("/Size")).toInt(), 60);
    QCOMPARE(QSettings().value(QStringLiteral("Laser/Device")).toString(), first.url());

    w.laser().useDevice(second);
    action(w, "laserProfileAction")->trigger();
    dialog = w.laser().profileDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->value(), 100);
    QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("allowStaticBeamsCheck"))->isChecked());
    dialog->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->setValue(30);
    dialog->accept();
    QTRY_VERIFY(!w.laser().profileDialog());

    // The next start of the program uses the first device again with its profile.
    w.laser().useDevice(first);
    MainWindow &again = makeWindow();
    QVERIFY(again.laser().device());
    QCOMPARE(again.laser().device()->url(), first.url());
    const ProjectorProfile p = again.laser().profile();
    QCOMPARE(p.sizePercent, 60);
    QCOMPARE(p.offsetX, -500);
    QVERIFY(p.flipY);
    QCOMPARE(p.keystone[2].dx, 300);
    QCOMPARE(p.colourScalePercent[1], 70);
    QCOMPARE(p.minimumLit[0], quint16(10 * 257));
    QCOMPARE(p.colourDelayPoints, 4);
    QCOMPARE(p.maxScanRate, 20000);
    QVERIFY(p.allowStaticBeams);
    action(again, "laserProfileAction")->trigger();
    QCOMPARE(again.laser().profileDialog()->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->value(), 60);
    QCOMPARE(LaserProfiles::read(QSettings(), second.id()).sizePercent, 30);
}

// The dialog's edits reach the output at once; Cancel goes back to the
// profile before and stores nothing.
void TestLaserWindow::profileDialogCancelGoesBack()
{
    MainWindow &w = makeWindow();
    w.laser().useDevice(deviceAt(closedPort()));
    action(w, "laserProfileAction")->trigger();
    LaserProfileDialog *dialog = w.laser().profileDialog();
    QVERIFY(dialog);
    dialog->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->setValue(25);
    QCOMPARE(w.laser().profile().sizePercent, 25);
    dialog->reject();
    QTRY_VERIFY(!w.laser().profileDialog());
    QCOMPARE(w.laser().profile().sizePercent, 100);
    QVERIFY(!QSettings().contains(LaserProfiles::group(w.laser().device()->id()) + QStringLiteral("/Size")));
}

void TestLaserWindow::previewFollowsProfile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QPoint>("litQuadrant"); // -1 or 1 for left/right, bottom/top
    // The frame: a red line in the top right quarter.
    QTest::newRow("as it is") << "" << QPoint(1, 1);
    QTest::newRow("flip X") << "flipXCheck" << QPoint(-1, 1);
    QTest::newRow("flip Y") << "flipYCheck" << QPoint(1, -1);
    QTest::newRow("offset") << "offsetXSpin" << QPoint(-1, 1);
}

// The picture shows the current frame through the profile as edited.
void TestLaserWindow::previewFollowsProfile()
{
    QFETCH(QString, change);
    QFETCH(QPoint, litQuadrant);
    using namespace FrameBuilding;
    LaserProfileDialog dialog(nullptr, QStringLiteral("test"), 0);
    dialog.setFrame(
        makeFrame({blank(8000, 8000), lit(24000, 8000, qRgb(255, 0, 0)), lit(24000, 24000, qRgb(255, 0, 0))}));
    if (change == QLatin1String("offsetXSpin"))
        dialog.findChild<QSpinBox *>(change)->setValue(-32000);
    else if (!change.isEmpty())
        dialog.findChild<QCheckBox *>(change)->setChecked(true);
    LaserProfilePreview *preview = dialog.preview();
    preview->resize(200, 200);
    const QImage image = preview->grab().toImage();
    int counts[2][2] = {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 100 && qGreen(pixel) < 60 && qBlue(pixel) < 60)
                ++counts[x >= image.width() / 2][y < image.height() / 2];
        }
    }
    const int right = litQuadrant.x() > 0;
    const int top = litQuadrant.y() > 0;
    QVERIFY2(counts[right][top] > 20, qPrintable(QString::number(counts[right][top])));
    QCOMPARE(counts[1 - right][top] + counts[right][1 - top] + counts[1 - right][1 - top], 0);
}

void TestLaserWindow::devicesDialogAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::newRow("host") << "127.0.0.1"
                          << "etherdream://127.0.0.1:7765";
    QTest::newRow("host and port") << "127.0.0.1:9000"
                                   << "etherdream://127.0.0.1:9000";
    QTest::newRow("url") << "etherdream://127.0.0.1:9001"
                         << "etherdream://127.0.0.1:9001";
    QTest::newRow("port out of range") << "127.0.0.1:70000"
                                       << "";
    QTest::newRow("port not a number") << "127.0.0.1:x"
                                       << "";
    QTest::newRow("another protocol") << "ftp://127.0.0.1"
                                      << "";
}

// An address typed by the user joins the list and stays in the settings; a
// wrong one is refused with the reason.
void TestLaserWindow::devicesDialogAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, url);
    MainWindow &w = makeWindow();
    openDevices(w);
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QTableWidget *table = dialog->table();
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList{"Protocol", "Name", "Address", "Firmware", "Maximum Rate", "Buffer", "State"}));
    QCOMPARE(table->rowCount(), 0);

    dialog->findChild<QLineEdit *>(QStringLiteral("laserAddressEdit"))->setText(typed);
    dialog->findChild<QPushButton *>(QStringLiteral("laserAddButton"))->click();
    auto *note = dialog->findChild<QLabel *>(QStringLiteral("laserDevicesNote"));
    if (url.isEmpty()) {
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!note->isHidden());
        QVERIFY2(note->text().startsWith(typed + QStringLiteral(" cannot be used: ")), qPrintable(note->text()));
        QVERIFY(!QSettings().contains(QStringLiteral("Laser/Addresses")));
        return;
    }
    QVERIFY(note->isHidden());
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, LaserDevicesDialog::ProtocolColumn)->text(), QStringLiteral("Ether Dream"));
    QCOMPARE(QStringLiteral("etherdream://") + table->item(0, LaserDevicesDialog::AddressColumn)->text(), url);
    QCOMPARE(QSettings().value(QStringLiteral("Laser/Addresses")).toStringList(), QStringList{url});
    // Once only, however often it is typed.
    dialog->findChild<QPushButton *>(QStringLiteral("laserAddButton"))->click();
    QCOMPARE(table->rowCount(), 1);
}

// Use makes the selected device the one in use, kept in the settings; the
// status bar shows its field from then on, Stop Using takes it away.
void TestLaserWindow::devicesDialogChoosesDevice()
{
    MainWindow &w = makeWindow();
    const DacInfo device = deviceAt(closedPort());
    QString error;
    QVERIFY(w.laser().addAddress(device.url(), &error));
    openDevices(w);
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    dialog->table()->selectRow(0);
    dialog->findChild<QPushButton *>(QStringLiteral("laserUseButton"))->click();
    QVERIFY(w.laser().device());
    QCOMPARE(w.laser().device()->url(), device.url());
    QCOMPARE(QSettings().value(QStringLiteral("Laser/Device")).toString(), device.url());
    auto *field = w.statusBar()->findChild<QWidget *>(QStringLiteral("laserStatusField"));
    QVERIFY(field);
    QVERIFY(field->isVisible());
    auto *label = field->findChild<QLabel *>(QStringLiteral("laserStatusLabel"));
    QVERIFY2(label->toolTip().startsWith(device.name), qPrintable(label->toolTip()));
    QVERIFY(!field->findChild<QPushButton *>(QStringLiteral("stopLaserButton"))->isVisible());
    QCOMPARE(dialog->table()->item(0, LaserDevicesDialog::StateColumn)->font().bold(), true);

    dialog->findChild<QPushButton *>(QStringLiteral("laserStopUsingButton"))->click();
    QVERIFY(!w.laser().device());
    QVERIFY(!field->isVisible());
    QVERIFY(!QSettings().contains(QStringLiteral("Laser/Device")));
}

// An IDN unit answers the scan with its projector service; once it is
// occupied, it is listed so and cannot be chosen.
void TestLaserWindow::devicesDialogListsIdnServices()
{
    IdnStandIn idn;
    MainWindow &w = makeWindow();
    w.laser().setDiscoveryAddress(QHostAddress::LocalHost, freeUdpPort(), idn.port());
    action(w, "laserDevicesAction")->trigger();
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QTableWidget *table = dialog->table();
    QTRY_COMPARE(table->rowCount(), 1);
    QTRY_COMPARE(table->item(0, LaserDevicesDialog::NameColumn)->text(), QStringLiteral("StandIn / Laser 1"));
    QCOMPARE(table->item(0, LaserDevicesDialog::ProtocolColumn)->text(), QStringLiteral("IDN"));
    QCOMPARE(table->item(0, LaserDevicesDialog::AddressColumn)->text(),
             QStringLiteral("127.0.0.1:%1/1").arg(idn.port()));
    QCOMPARE(table->item(0, LaserDevicesDialog::StateColumn)->text(), QStringLiteral("Ready"));
    auto *use = dialog->findChild<QPushButton *>(QStringLiteral("laserUseButton"));
    table->selectRow(0);
    QVERIFY(use->isEnabled());

    idn.setStatus(0x11);
    QTRY_COMPARE_WITH_TIMEOUT(table->item(0, LaserDevicesDialog::StateColumn)->text(), QStringLiteral("Occupied"),
                              3000);
    table->selectRow(0);
    QVERIFY(!use->isEnabled());
    QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEnabled));
}

// A file plays on an IDN unit from the window: dark until armed, Esc closes
// the channel at once.
void TestLaserWindow::playsOnTheIdnStandIn()
{
    IdnStandIn idn;
    MainWindow &w = makeWindow(files->write(QStringLiteral("lines.ild"), lineFile(3, 50)));
    w.laser().useDevice(*DacInfo::fromAddress(idn.url()));
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Connected);
    QTRY_VERIFY(idn.samples().size() > 3000);
    QCOMPARE(IdnStandIn::anyLit(idn.samples()), false);
    QVERIFY(armAndWait(w));
    QTRY_VERIFY(IdnStandIn::anyLit(idn.samples()));
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.laser().isArmed());
    QTRY_COMPARE(idn.closeCommands(), 1);
    QCOMPARE(idn.channelCloses(), 1);
    const size_t after = idn.samples().size();
    QTRY_VERIFY(idn.samples().size() > after + 3000);
    QCOMPARE(IdnStandIn::anyLit(idn.samples(), after + 200), false);
}

MainWindow &TestLaserWindow::connectedWindow(const QString &fileName, const QString &name)
{
    MainWindow &w = makeWindow(fileName);
    DacInfo device = *DacInfo::fromAddress(standIn->url());
    device.bufferCapacity = 30000;
    if (!name.isEmpty())
        device.name = name;
    w.laser().useDevice(device);
    if (!QTest::qWaitFor([&w] { return w.laser().status().link == LaserStatus::Link::Connected; }, 10000))
        qWarning("the stand-in is not connected");
    return w;
}

bool TestLaserWindow::armAndWait(MainWindow &w)
{
    action(w, "laserArmAction")->trigger();
    return QTest::qWaitFor([&w] { return w.laser().isArmed(); }, 5000);
}

// The Ether Dream found by its announcement is listed with what it says of
// itself, and using it keeps its profile under its hardware address.
void TestLaserWindow::devicesDialogHearsDacs()
{
    MainWindow &w = makeWindow();
    const quint16 port = freeUdpPort();
    w.laser().setDiscoveryAddress(QHostAddress::LocalHost, port, freeUdpPort());
    action(w, "laserDevicesAction")->trigger();
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QTableWidget *table = dialog->table();
    QCOMPARE(table->rowCount(), 0);
    standIn->announceTo(port);
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, LaserDevicesDialog::ProtocolColumn)->text(), QStringLiteral("Ether Dream"));
    QVERIFY2(table->item(0, LaserDevicesDialog::NameColumn)->text().contains(QStringLiteral("1a2b3c")),
             qPrintable(table->item(0, LaserDevicesDialog::NameColumn)->text()));
    QCOMPARE(table->item(0, LaserDevicesDialog::FirmwareColumn)->text().isEmpty(), false);
    QCOMPARE(table->item(0, LaserDevicesDialog::MaxRateColumn)->text(), QStringLiteral("100000 points/s"));
    QCOMPARE(table->item(0, LaserDevicesDialog::BufferColumn)->text(), QStringLiteral("30000 points"));
    QCOMPARE(table->item(0, LaserDevicesDialog::StateColumn)->text(), QStringLiteral("Idle"));

    table->selectRow(0);
    dialog->findChild<QPushButton *>(QStringLiteral("laserUseButton"))->click();
    QVERIFY(w.laser().device());
    QVERIFY2(QSettings().value(QStringLiteral("Laser/DeviceId")).toString().contains(QStringLiteral("1a:2b:3c")),
             qPrintable(QSettings().value(QStringLiteral("Laser/DeviceId")).toString()));
    // An announcement names no TCP port: the DAC's own, 7765, which the
    // stand-in does not listen on here.
    QCOMPARE(w.laser().device()->url(), QStringLiteral("etherdream://127.0.0.1:7765"));
    QVERIFY2(table->item(0, LaserDevicesDialog::StateColumn)->text().startsWith(QStringLiteral("In use: ")),
             qPrintable(table->item(0, LaserDevicesDialog::StateColumn)->text()));
    QVERIFY(table->item(0, LaserDevicesDialog::StateColumn)->font().bold());
}

// The projector gets points from the moment it is used, all of them dark
// until Arm Output; then light, until the arm is taken back, which puts the
// stop command on the wire.
void TestLaserWindow::darkUntilArmed()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("lines.ild"), lineFile(3, 50)));
    QCOMPARE(w.laser().status().link, LaserStatus::Link::Connected);
    auto *stop = w.statusBar()->findChild<QPushButton *>(QStringLiteral("stopLaserButton"));
    auto *label = w.statusBar()->findChild<QLabel *>(QStringLiteral("laserStatusLabel"));
    QVERIFY(stop && label);
    QTRY_VERIFY(standIn->points().size() > 3000);
    QCOMPARE(litPoints(standIn->points()), 0);
    QVERIFY(!stop->isVisible());
    QTRY_VERIFY2(w.laser().statusText().endsWith(QStringLiteral(" · dark")), qPrintable(w.laser().statusText()));
    QVERIFY2(w.laser().statusText().contains(QStringLiteral(" kpps · ")), qPrintable(w.laser().statusText()));

    QSignalSpy armed(&w.laser(), &LaserController::armedChanged);
    const size_t before = standIn->points().size();
    QVERIFY(armAndWait(w));
    QVERIFY(action(w, "laserArmAction")->isChecked());
    QVERIFY(stop->isVisible());
    QTRY_VERIFY(litPoints(standIn->points(), before) > 100);
    QTRY_VERIFY2(w.laser().statusText().endsWith(QStringLiteral(" · armed")), qPrintable(w.laser().statusText()));
    QCOMPARE(label->toolTip(), w.laser().statusText());

    const int stops = stopCommands(*standIn);
    action(w, "laserArmAction")->trigger();
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!action(w, "laserArmAction")->isChecked());
    QVERIFY(!stop->isVisible());
    QTRY_COMPARE(stopCommands(*standIn), stops + 1);
    QCOMPARE(armed.size(), 2);
    // Dark again after the stop.
    const size_t afterStop = standIn->points().size();
    QTRY_VERIFY(standIn->points().size() > afterStop + 1000);
    QCOMPARE(litPoints(standIn->points(), afterStop), 0);
}

void TestLaserWindow::escDisarmsInEveryWindow_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("main window") << "main";
    QTest::newRow("Information window") << "information";
    QTest::newRow("Analysis window") << "analysis";
    QTest::newRow("Devices dialog") << "devices";
    QTest::newRow("Projector Profile dialog") << "profile";
}

// Esc ends the light whichever window of the program has the keyboard; the
// key still does its own work there (a dialog closes).
void TestLaserWindow::escDisarmsInEveryWindow()
{
    QFETCH(QString, where);
    MainWindow &w = connectedWindow(files->write(QStringLiteral("lines.ild"), lineFile(3, 50)));
    QWidget *target = &w;
    if (where == QLatin1String("information")) {
        action(w, "optionsShowInformationAction")->trigger();
        target = &w.information();
    } else if (where == QLatin1String("analysis")) {
        action(w, "optionsShowAnalysisAction")->trigger();
        target = &w.analysis();
    } else if (where == QLatin1String("devices")) {
        openDevices(w);
        target = w.laser().devicesDialog();
    } else if (where == QLatin1String("profile")) {
        action(w, "laserProfileAction")->trigger();
        target = w.laser().profileDialog();
    }
    QVERIFY(target);
    QVERIFY(QTest::qWaitForWindowExposed(target));
    QVERIFY(activate(*target));
    QVERIFY(armAndWait(w));
    const int stops = stopCommands(*standIn);

    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!action(w, "laserArmAction")->isChecked());
    QTRY_COMPARE(stopCommands(*standIn), stops + 1);
    if (where == QLatin1String("devices"))
        QTRY_VERIFY(!w.laser().devicesDialog());
    if (where == QLatin1String("profile"))
        QTRY_VERIFY(!w.laser().profileDialog());

    // Other keys never disarm.
    QVERIFY(activate(w));
    QVERIFY(armAndWait(w));
    QTest::keyClick(&w, Qt::Key_Right);
    QTest::keyClick(&w, Qt::Key_Plus);
    QVERIFY(w.laser().isArmed());
}

// Dark, Esc is not looked at: no stop command goes out, and the key does
// what it did before.
void TestLaserWindow::escWhileDarkSendsNothing()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("lines.ild"), lineFile(3, 50)));
    QTRY_VERIFY(standIn->points().size() > 1000);
    const int stops = stopCommands(*standIn);
    w.setWindowState(Qt::WindowFullScreen);
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!(w.windowState() & Qt::WindowFullScreen));
    QTest::qWait(200);
    QCOMPARE(stopCommands(*standIn), stops);
}

// In full screen, Esc both ends the light and leaves full screen.
void TestLaserWindow::escLeavesFullScreenAsWell()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("lines.ild"), lineFile(3, 50)));
    w.setWindowState(Qt::WindowFullScreen);
    QVERIFY(activate(w));
    QVERIFY(armAndWait(w));
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!(w.windowState() & Qt::WindowFullScreen));
}

void TestLaserWindow::stopLaserButton()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("lines.ild"), lineFile(3, 50)));
    auto *stop = w.statusBar()->findChild<QPushButton *>(QStringLiteral("stopLaserButton"));
    QVERIFY(stop);
    QCOMPARE(stop->text(), QStringLiteral("Stop Laser"));
    QVERIFY(!stop->isVisible());
    QVERIFY(armAndWait(w));
    QVERIFY(stop->isVisible());
    const int stops = stopCommands(*standIn);
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!stop->isVisible());
    QTRY_COMPARE(stopCommands(*standIn), stops + 1);
}

// Every file loaded begins dark, also one that fails to load.
void TestLaserWindow::newFileDisarms()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("a.ild"), lineFile(3, 50)));
    QVERIFY(armAndWait(w));
    const int stops = stopCommands(*standIn);
    recorder->openAnswer = files->write(QStringLiteral("b.ild"), lineFile(5, 40));
    action(w, "fileOpenAction")->trigger();
    QCOMPARE(FrameDocument::instance().frameCount(), 5);
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!action(w, "laserArmAction")->isChecked());
    QTRY_COMPARE(stopCommands(*standIn), stops + 1);
    const size_t loaded = standIn->points().size();
    QTRY_VERIFY(standIn->points().size() > loaded + 1000);
    QCOMPARE(litPoints(standIn->points(), loaded), 0);

    QVERIFY(armAndWait(w));
    recorder->openAnswer = files->write(QStringLiteral("bad.ild"), QByteArray("not a frame file"));
    action(w, "fileOpenAction")->trigger();
    QVERIFY(!w.laser().isArmed());
}

void TestLaserWindow::closingTheWindowStopsTheLight()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("a.ild"), lineFile(3, 50)));
    QVERIFY(armAndWait(w));
    const size_t before = standIn->points().size();
    const int stops = stopCommands(*standIn);
    w.close();
    QCOMPARE(recorder->exits, QList<int>{0});
    // The engine ended the light and is gone before close() returned: the
    // DAC got the stop command (no reset threw it away), is let go, and gets
    // nothing more.
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!w.laser().output());
    QTRY_VERIFY(!standIn->isClientConnected());
    QVERIFY(!standIn->isPlaying());
    QVERIFY(stopCommands(*standIn) > stops);
    QVERIFY(standIn->commandLetters().endsWith('s'));
    const size_t after = standIn->points().size();
    QVERIFY(after >= before);
    QTest::qWait(100);
    QCOMPARE(standIn->points().size(), after);
}

// A DAC that drops the connection ends the light; the field says why and
// offers Reconnect, which connects again, dark.
void TestLaserWindow::faultShownAndReconnect()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("a.ild"), lineFile(3, 50)));
    QVERIFY(armAndWait(w));
    auto *reconnect = w.statusBar()->findChild<QPushButton *>(QStringLiteral("laserReconnectButton"));
    auto *stop = w.statusBar()->findChild<QPushButton *>(QStringLiteral("stopLaserButton"));
    QVERIFY(reconnect && stop);
    QVERIFY(!reconnect->isVisible());
    standIn->resetConnection();
    QTRY_VERIFY(!w.laser().isArmed());
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Faulted);
    QVERIFY(!w.laser().status().fault.isEmpty());
    auto *label = w.statusBar()->findChild<QLabel *>(QStringLiteral("laserStatusLabel"));
    QVERIFY2(label->toolTip().endsWith(w.laser().status().fault), qPrintable(label->toolTip()));
    QVERIFY(reconnect->isVisible());
    QVERIFY(!stop->isVisible());
    QVERIFY(!action(w, "laserArmAction")->isChecked());

    QTest::mouseClick(reconnect, Qt::LeftButton);
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Connected);
    QTRY_COMPARE(standIn->connections(), 2);
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!reconnect->isVisible());
}

// A fault is read in full: a bar above the views tells the whole reason
// with Reconnect, at the window's first size; it can be closed, and the
// field and Laser > Reconnect still connect again.
void TestLaserWindow::faultReadInFull_data()
{
    QTest::addColumn<QString>("how"); // "bar", "menu" or "field after closing the bar"
    QTest::newRow("the bar's Reconnect") << "bar";
    QTest::newRow("Laser > Reconnect") << "menu";
    QTest::newRow("bar closed, the field's Reconnect") << "field";
}

void TestLaserWindow::faultReadInFull()
{
    QFETCH(QString, how);
    MainWindow &w = connectedWindow(files->write(QStringLiteral("a.ild"), lineFile(3, 50)),
                                    QStringLiteral("Ether Dream c3d4e5"));
    QCOMPARE(w.width(), 650);
    auto *bar = w.findChild<QWidget *>(QStringLiteral("laserMessageBar"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    QVERIFY(armAndWait(w));
    standIn->refuseNext('d');
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Faulted);
    const QString fault = w.laser().status().fault;
    QVERIFY(!fault.isEmpty());
    QTRY_VERIFY(bar->isVisible());
    QCoreApplication::processEvents();

    // The whole reason, on as many lines as it takes, above the views.
    auto *message = bar->findChild<QLabel *>(QStringLiteral("laserMessageLabel"));
    QVERIFY(message && message->isVisible());
    QCOMPARE(message->text(), QStringLiteral("The laser output on Ether Dream c3d4e5 stopped: ") + fault);
    QVERIFY(message->width() > 100);
    QVERIFY2(message->height() >= message->heightForWidth(message->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(message->height()).arg(message->heightForWidth(message->width()))));
    QVERIFY(message->mapTo(&w, QPoint(message->width(), 0)).x() <= w.width());
    QVERIFY(bar->mapTo(&w, QPoint(0, bar->height())).y() <= w.centralWidget()->mapTo(&w, QPoint(0, 0)).y());
    // The field keeps to the device and the state; the reason is its tooltip.
    QCOMPARE(w.laser().statusText(), QStringLiteral("Ether Dream c3d4e5 · fault"));
    QVERIFY(action(w, "laserReconnectAction")->isEnabled());

    if (how == QLatin1String("bar")) {
        QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("laserMessageReconnectButton")),
                          Qt::LeftButton);
    } else if (how == QLatin1String("menu")) {
        action(w, "laserReconnectAction")->trigger();
    } else {
        QTest::mouseClick(bar->findChild<QToolButton *>(QStringLiteral("laserMessageCloseButton")), Qt::LeftButton);
        QVERIFY(!bar->isVisible());
        QCOMPARE(w.laser().status().link, LaserStatus::Link::Faulted);
        QTest::mouseClick(w.statusBar()->findChild<QPushButton *>(QStringLiteral("laserReconnectButton")),
                          Qt::LeftButton);
    }
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Connected);
    QTRY_COMPARE(standIn->connections(), 2);
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!bar->isVisible());

    // A new fault shows the bar again, closed before or not.
    standIn->refuseNext('d');
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Faulted);
    QTRY_VERIFY(bar->isVisible());
}

void TestLaserWindow::statusFieldWholeAt650_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("arm");
    QTest::addColumn<bool>("nameWhole");
    QTest::newRow("dark") << "Ether Dream 1a2b3c" << false << true;
    QTest::newRow("armed") << "Ether Dream 1a2b3c" << true << true;
    QTest::newRow("a long name, armed")
        << "projector-stage-left-balcony.example.org / Laser 1 (main show)" << true << false;
}

// At the window's first width the field shows the device, the rate and
// whether light goes out, none of it cut: a long name gives way alone.
void TestLaserWindow::statusFieldWholeAt650()
{
    QFETCH(QString, name);
    QFETCH(bool, arm);
    QFETCH(bool, nameWhole);
    MainWindow &w = connectedWindow(files->write(QStringLiteral("a.ild"), lineFile(3, 50)), name);
    QCOMPARE(w.width(), 650);
    if (arm)
        QVERIFY(armAndWait(w));
    const QString state = arm ? QStringLiteral(" · armed") : QStringLiteral(" · dark");
    QTRY_VERIFY2(w.laser().statusText().endsWith(state), qPrintable(w.laser().statusText()));
    QCoreApplication::processEvents();
    auto *label = w.statusBar()->findChild<QLabel *>(QStringLiteral("laserStatusLabel"));
    QVERIFY(label && label->isVisible());
    const QString shown = label->text();
    QCOMPARE(label->toolTip(), w.laser().statusText());
    if (nameWhole) {
        QCOMPARE(shown, w.laser().statusText());
    } else {
        QVERIFY2(shown.startsWith(name.left(10)) && shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.size() < w.laser().statusText().size(), qPrintable(shown));
    }
    QVERIFY2(shown.contains(QStringLiteral(" kpps · ")), qPrintable(shown));
    QVERIFY2(shown.endsWith(state), qPrintable(shown));
    // Once the status bar is laid out for the field.
    QTRY_VERIFY2(cutLabels(*w.statusBar()).isEmpty(), qPrintable(cutLabels(*w.statusBar()).join(QLatin1Char('\n'))));
    QTRY_VERIFY(label->mapTo(&w, QPoint(label->width(), 0)).x() <= w.width());
    QVERIFY(label->parentWidget()->width() >= label->width());
}

// Stop Laser and Reconnect are reached by Tab and pressed by Enter.
void TestLaserWindow::laserButtonsTakeFocus()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("a.ild"), lineFile(3, 50)));
    auto *stop = w.statusBar()->findChild<QPushButton *>(QStringLiteral("stopLaserButton"));
    auto *reconnect = w.statusBar()->findChild<QPushButton *>(QStringLiteral("laserReconnectButton"));
    QVERIFY(stop && reconnect);
    for (QPushButton *button : {stop, reconnect})
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
    QVERIFY(activate(w));
    QVERIFY(armAndWait(w));
    QVERIFY(stop->isVisible());
    stop->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(stop->hasFocus());
    const int stops = stopCommands(*standIn);
    QTest::keyClick(stop, Qt::Key_Return);
    QVERIFY(!w.laser().isArmed());
    QTRY_COMPARE(stopCommands(*standIn), stops + 1);

    standIn->refuseNext('d');
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Faulted);
    QTRY_VERIFY(reconnect->isVisible());
    reconnect->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(reconnect->hasFocus());
    QTest::keyClick(reconnect, Qt::Key_Return);
    QTRY_COMPARE(w.laser().status().link, LaserStatus::Link::Connected);
    QTRY_COMPARE(standIn->connections(), 2);
}

// At its first size the Devices dialog shows every column of a DAC that
// tells all about itself, the State column with "In use" among them,
// without scrolling.
void TestLaserWindow::devicesDialogShowsTheStateColumn()
{
    MainWindow &w = makeWindow();
    const quint16 port = freeUdpPort();
    w.laser().setDiscoveryAddress(QHostAddress::LocalHost, port, freeUdpPort());
    action(w, "laserDevicesAction")->trigger();
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTableWidget *table = dialog->table();
    standIn->announceTo(port);
    QTRY_COMPARE(table->rowCount(), 1);
    table->selectRow(0);
    dialog->findChild<QPushButton *>(QStringLiteral("laserUseButton"))->click();
    QVERIFY(w.laser().device());
    QTRY_VERIFY(table->item(0, LaserDevicesDialog::StateColumn)->text().startsWith(QStringLiteral("In use: ")));
    QCoreApplication::processEvents();
    const int state = LaserDevicesDialog::StateColumn;
    QVERIFY(!table->isColumnHidden(state));
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    const int right = table->columnViewportPosition(state) + table->columnWidth(state);
    QVERIFY2(right <= table->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(right).arg(table->viewport()->width())));
    // What had to give way (a long reason of a fault, say) is shortened, whole
    // in its tooltip; "In use" always shows.
    QFont bold = table->font();
    bold.setBold(true);
    QVERIFY(table->columnWidth(state) > QFontMetrics(bold).horizontalAdvance(QStringLiteral("In use: connecting")));
    for (int column = 0; column < table->columnCount(); ++column)
        QCOMPARE(table->item(0, column)->toolTip(), table->item(0, column)->text());
}

// Names from the network show control characters escaped, as --dacs
// prints them: one row each, whatever a unit calls itself.
void TestLaserWindow::devicesDialogEscapesNames()
{
    IdnStandIn::Options options;
    options.hostName = QByteArray("Stage\nleft\x1b[2J");
    IdnStandIn idn(options);
    MainWindow &w = makeWindow();
    w.laser().setDiscoveryAddress(QHostAddress::LocalHost, freeUdpPort(), idn.port());
    action(w, "laserDevicesAction")->trigger();
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QTableWidget *table = dialog->table();
    QTRY_COMPARE(table->rowCount(), 1);
    QTRY_COMPARE(table->item(0, LaserDevicesDialog::NameColumn)->text(),
                 QStringLiteral("Stage\\nleft\\x1B[2J / Laser 1"));
    for (int column = 0; column < table->columnCount(); ++column) {
        const QString text = table->item(0, column)->text();
        QVERIFY2(std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }),
                 qPrintable(text));
    }
}

// Enter in the Address field adds the address and selects its row, and the
// dialog stays; Use is the default button while a row is selected.
void TestLaserWindow::devicesDialogEnterAddsAddress()
{
    MainWindow &w = makeWindow();
    openDevices(w);
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *use = dialog->findChild<QPushButton *>(QStringLiteral("laserUseButton"));
    QVERIFY(!use->isDefault());
    auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("laserAddressEdit"));
    address->setFocus();
    QTest::keyClicks(address, QStringLiteral("127.0.0.1:9000"));
    QTest::keyClick(address, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->table()->rowCount(), 1);
    QVERIFY(dialog->selectedDevice());
    QCOMPARE(dialog->selectedDevice()->url(), QStringLiteral("etherdream://127.0.0.1:9000"));
    QVERIFY(use->isDefault());
    QVERIFY(!w.laser().device());

    // A second address, by Enter again: added and selected, still not used.
    address->clear();
    QTest::keyClicks(address, QStringLiteral("127.0.0.1:9001"));
    QTest::keyClick(address, Qt::Key_Enter);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->table()->rowCount(), 2);
    QCOMPARE(dialog->selectedDevice()->url(), QStringLiteral("etherdream://127.0.0.1:9001"));
    QVERIFY(!w.laser().device());

    // Enter in the table uses the selected row.
    dialog->table()->setFocus();
    QTest::keyClick(dialog->table(), Qt::Key_Return);
    QVERIFY(w.laser().device());
    QCOMPARE(w.laser().device()->url(), QStringLiteral("etherdream://127.0.0.1:9001"));

    dialog->table()->clearSelection();
    QVERIFY(!use->isDefault());
}

// A frame that would hold the beam still goes out dark, and the field says so.
void TestLaserWindow::staticBeamBlanked()
{
    QByteArray bytes = Ilda::header(5, 30);
    for (int i = 0; i < 30; ++i)
        bytes += Ilda::truePoint2(qint16(100 + i % 3), 200, 0, 255, 255, 255);
    MainWindow &w = connectedWindow(files->write(QStringLiteral("still.ild"), bytes + Ilda::eofHeader()));
    QVERIFY(armAndWait(w));
    QTRY_VERIFY2(w.laser().statusText().endsWith(QStringLiteral(" · Static beam blanked")),
                 qPrintable(w.laser().statusText()));
    // More than the DAC's buffer: points made since the arm among them.
    const size_t before = standIn->points().size();
    QTRY_VERIFY_WITH_TIMEOUT(standIn->points().size() > before + 35000, 10000);
    QCOMPARE(litPoints(standIn->points(), before), 0);
}

// The profile's edits reach the points at once.
void TestLaserWindow::profileReachesTheProjector()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("a.ild"), lineFile(3, 50)));
    QVERIFY(armAndWait(w));
    action(w, "laserProfileAction")->trigger();
    LaserProfileDialog *dialog = w.laser().profileDialog();
    QVERIFY(dialog);
    dialog->findChild<QCheckBox *>(QStringLiteral("flipYCheck"))->setChecked(true);
    dialog->findChild<QSpinBox *>(QStringLiteral("offsetXSpin"))->setValue(5000);
    // Frame 0's line at x = 0, y from -10000 to 10000: now at x = 5000,
    // its first point at the top.
    const size_t before = standIn->points().size();
    QTRY_VERIFY(QTest::qWaitFor(
        [&] {
            const std::vector<EtherDreamStandIn::Point> points = standIn->points();
            for (size_t i = before; i < points.size(); ++i) {
                if (points[i].isLit() && points[i].x == 5000 && points[i].y == 10000)
                    return true;
            }
            return false;
        },
        100));
    dialog->accept();
}

// A whole play from the window: dark until armed, every frame of the file
// in turn on the projector, the views showing the frame being scanned, and
// Esc putting the stop command on the wire.
void TestLaserWindow::fullPlay()
{
    MainWindow &w = connectedWindow(files->write(QStringLiteral("lines.ild"), lineFile(4, 1500)));
    w.playback().setTiming(Playback::Timing::ScanRate);
    w.playback().setScanRate(30000);
    QVERIFY(activate(w));
    action(w, "playPlayPauseAction")->trigger();
    QVERIFY(w.playback().isPlaying());
    QTest::qWait(300);
    QCOMPARE(litPoints(standIn->points()), 0);

    const size_t armedAt = standIn->points().size();
    QVERIFY(armAndWait(w));
    // Each frame lasts 50 ms: soon the projector drew them all.
    QTRY_VERIFY(QTest::qWaitFor(
        [&] {
            bool seen[4] = {};
            const std::vector<EtherDreamStandIn::Point> points = standIn->points();
            for (size_t i = armedAt; i < points.size(); ++i) {
                if (points[i].isLit() && points[i].x % 1000 == 0 && points[i].x >= 0 && points[i].x < 4000)
                    seen[points[i].x / 1000] = true;
            }
            return seen[0] && seen[1] && seen[2] && seen[3];
        },
        100));

    // The window shows the frame the projector scans, give or take one.
    const FrameDocument &document = FrameDocument::instance();
    int followed = 0;
    for (int sample = 0; sample < 20; ++sample) {
        QTest::qWait(15);
        const int scanning = w.laser().output()->scanningFrame();
        const int shown = document.currentIndex();
        const int apart = std::min((scanning - shown + 4) % 4, (shown - scanning + 4) % 4);
        QVERIFY2(apart <= 1, qPrintable(QStringLiteral("shown %1, scanning %2").arg(shown).arg(scanning)));
        followed += apart == 0;
    }
    QVERIFY(followed > 0);

    const int stops = stopCommands(*standIn);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.laser().isArmed());
    QTRY_COMPARE(stopCommands(*standIn), stops + 1);
    // Playing goes on, dark.
    QVERIFY(w.playback().isPlaying());
    const size_t stoppedAt = standIn->points().size();
    QTRY_VERIFY(standIn->points().size() > stoppedAt + 3000);
    QCOMPARE(litPoints(standIn->points(), stoppedAt), 0);
}

void TestLaserWindow::outputFollowsPlayback_data()
{
    QTest::addColumn<QString>("timing");  // "stopped", "frame rate", "scan rate"
    QTest::addColumn<int>("maxScanRate"); // the profile's cap
    QTest::addColumn<int>("expectedRate");
    QTest::addColumn<QList<int>>("framesLit");
    QTest::addColumn<bool>("bounce"); // the window's Bounce: steps of one frame, forward and back
    QTest::newRow("stopped on frame 2") << "stopped" << 30000 << 30000 << QList<int>{2} << false;
    QTest::newRow("by frame rate") << "frame rate" << 30000 << 30000 << QList<int>{0, 1, 2, 3} << false;
    QTest::newRow("by scan rate") << "scan rate" << 30000 << 30000 << QList<int>{0, 1, 2, 3} << false;
    QTest::newRow("capped by the profile") << "stopped" << 20000 << 20000 << QList<int>{2} << false;
    QTest::newRow("by scan rate, bounce") << "scan rate" << 30000 << 30000 << QList<int>{0, 1, 2, 3} << true;
    QTest::newRow("by frame rate, bounce") << "frame rate" << 30000 << 30000 << QList<int>{0, 1, 2, 3} << true;
}

// What the projector draws follows the window: the frame on show while
// stopped, every frame in turn while playing, at the window's scan rate
// capped by the profile's maximum.
void TestLaserWindow::outputFollowsPlayback()
{
    QFETCH(QString, timing);
    QFETCH(int, maxScanRate);
    QFETCH(int, expectedRate);
    QFETCH(QList<int>, framesLit);
    QFETCH(bool, bounce);
    ProjectorProfile profile;
    profile.maxScanRate = maxScanRate;
    {
        QSettings settings;
        DacInfo device = *DacInfo::fromAddress(standIn->url());
        LaserProfiles::write(settings, device.id(), profile);
    }
    MainWindow &w = connectedWindow(files->write(QStringLiteral("lines.ild"), lineFile(4, 300)));
    w.playback().setScanRate(30000);
    w.playback().setFrameRate(20);
    if (bounce)
        action(w, "playBounceAction")->trigger();
    if (timing == QLatin1String("stopped")) {
        action(w, "frameNextAction")->trigger();
        action(w, "frameNextAction")->trigger();
    } else {
        w.playback().setTiming(timing == QLatin1String("scan rate") ? Playback::Timing::ScanRate
                                                                    : Playback::Timing::FrameRate);
        action(w, "playPlayPauseAction")->trigger();
    }
    QVERIFY(armAndWait(w));
    const size_t from = standIn->points().size();
    QTRY_COMPARE(w.laser().status().scanRate, expectedRate);
    // From the first light on (points sent before the arm may still be
    // arriving), half a second of points.
    QTRY_VERIFY(litPoints(standIn->points(), from) > 0);
    std::vector<EtherDreamStandIn::Point> points = standIn->points();
    size_t start = from;
    while (!points[start].isLit())
        ++start;
    QTRY_VERIFY(standIn->points().size() > start + 15000);
    points = standIn->points();
    QSet<int> lit;
    QList<int> order; // the frames lit, one entry for each run of a frame
    for (size_t i = start; i < start + 15000; ++i) {
        if (points[i].isLit()) {
            lit.insert(points[i].x / 1000);
            if (order.isEmpty() || order.last() != points[i].x / 1000)
                order.append(points[i].x / 1000);
        }
    }
    QList<int> seen = lit.values();
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, framesLit);
    if (timing != QLatin1String("stopped")) {
        // Playing on: one frame after the other, the loop jumping back from
        // the last frame to the first, the bounce turning there. Any other
        // step is the projector sent elsewhere, which only the user does.
        QSet<int> steps;
        for (qsizetype i = 1; i < order.size(); ++i)
            steps.insert(order[i] - order[i - 1]);
        QStringList texts;
        for (int frame : order)
            texts << QString::number(frame);
        const QSet<int> expected = bounce ? QSet<int>{1, -1} : QSet<int>{1, -3};
        QVERIFY2(steps == expected, qPrintable(QStringLiteral("frames lit in turn: ") + texts.join(QLatin1Char(' '))));
    }
}

QTEST_MAIN(TestLaserWindow)
#include "tst_laserwindow.moc"
