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
#include "support/framebuilding.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>

using namespace WindowTesting;

namespace {

// The letter after the single "&" of a text, lower case.
QChar accessKey(const QString &text)
{
    // A '&' followed by another '&' is a literal ampersand, and both are skipped: "Fish && &Chips"
    // gives 'c', and "&&" alone gives a null QChar.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return QChar();
}

DacInfo deviceAt(quint16 port)
{
    QString error;
    // fromAddress fills error when it refuses the text; qFatal then ends the whole run, because
    // the tests that call this cannot go on without a device.
    const std::optional<DacInfo> device = DacInfo::fromAddress(QStringLiteral("127.0.0.1:%1").arg(port), &error);
    if (!device)
        qFatal("127.0.0.1:%d is refused: %s", port, qPrintable(error));
    return *device;
}

// A port on 127.0.0.1 that nobody listens on: a connection there is refused.
quint16 closedPort()
{
    // Port 0 asks the system for any free port. The server closes when it is destroyed at return,
    // so nothing listens on the returned port afterwards.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("no port to be had on 127.0.0.1");
    return server.serverPort();
}

} // namespace

// Private inheritance gives the slots startWindowTest, endWindowTest and makeWindow, and the
// window, recorder and files members, without exposing them.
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
};

void TestLaserWindow::init()
{
    // Each test starts with empty settings, so any laser setting a test reads was written by that
    // same test.
    startWindowTest();
}

void TestLaserWindow::cleanup()
{
    // Closes the window before the recorder goes, and empties the shared document.
    endWindowTest();
}

void TestLaserWindow::laserMenu()
{
    MainWindow &w = makeWindow();
    QStringList titles;
    for (QAction *menu : w.menuBar()->actions())
        titles << menu->text();
    // Laser must sit right after Play in the menu bar, and Options right after Laser.
    QCOMPARE(titles.indexOf(QStringLiteral("&Laser")), titles.indexOf(QStringLiteral("&Play")) + 1);
    QCOMPARE(titles.indexOf(QStringLiteral("&Options")), titles.indexOf(QStringLiteral("&Laser")) + 1);
    // Separators read as "-" here, and only visible entries count.
    QCOMPARE(visibleMenuEntries(w, QStringLiteral("&Laser")),
             (QStringList{"&Devices...", "-", "&Arm Output", "-", "&Projector Profile..."}));
    QVERIFY(action(w, "laserArmAction")->isCheckable());

    // No key of the menu bar, nor of the Laser menu, serves two entries.
    QStringList keys;
    // keys holds the access key of every menu title; the letter of Laser may appear only once
    // among them.
    for (QAction *menu : w.menuBar()->actions())
        keys << accessKey(menu->text());
    QCOMPARE(keys.count(accessKey(QStringLiteral("&Laser"))), 1);
    keys.clear();
    // Every Laser entry other than a separator needs a key of its own, and no two may share one;
    // the entry's text becomes the failure message.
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
    // With fresh settings no device has been chosen, so both the device and the output engine are
    // null.
    QVERIFY(!w.laser().device());
    QVERIFY(!w.laser().output());
    QVERIFY(!w.statusBar()->findChild<QWidget *>(QStringLiteral("laserStatusField")));
    QVERIFY(!action(w, "laserArmAction")->isEnabled());
    QVERIFY(!action(w, "laserProfileAction")->isEnabled());
    QVERIFY(action(w, "laserDevicesAction")->isEnabled());
    // Triggering the disabled arm action must change nothing: the output stays unarmed and the
    // action unchecked.
    action(w, "laserArmAction")->trigger();
    QVERIFY(!w.laser().isArmed());
    QVERIFY(!action(w, "laserArmAction")->isChecked());
}

// With nothing armed, Esc does what it always did: it leaves full screen,
// and closes a dialog.
void TestLaserWindow::escUntouchedWhileDark()
{
    MainWindow &w = makeWindow();
    // Devices stays enabled without a device, so its dialog opens. It is made active so that the
    // key reaches it, and QTRY_VERIFY waits while events run until the dialog is gone.
    action(w, "laserDevicesAction")->trigger();
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QVERIFY(activate(*dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!w.laser().devicesDialog());

    // Esc must then still leave full screen on the main window, since nothing is armed.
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
    // Values at the ends of each range: 32767 and -32768 are the ends of a signed 16-bit
    // coordinate, and 65535 the top of an unsigned 16-bit level.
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
        // The colons of the id become part of the key path: Laser/Profiles/<id>/Size holds the
        // size as a plain number.
        QCOMPARE(settings.value(QStringLiteral("Laser/Profiles/etherdream:127.0.0.1:7765/Size")).toInt(), 55);
    }
    QSettings settings;
    const ProjectorProfile back = LaserProfiles::read(settings, id);
    QCOMPARE(back.sizePercent, 55);
    QCOMPARE(back.offsetX, -1200);
    QCOMPARE(back.offsetY, 32767);
    // flipY was never set and must come back false rather than follow flipX.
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
    // An id with nothing stored yields the defaults: size 100 and static beams off.
    QCOMPARE(other.sizePercent, 100);
    QVERIFY(!other.allowStaticBeams);
}

void TestLaserWindow::profileSettingsRefuseOutOfRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // Each row stores one value just past the limits the dialog allows: 101 and -1 for a
    // percentage, and 999 and 100001 around the 1000 to 100000 scan rate.
    QTest::newRow("size above 100") << "Size" << QVariant(101);
    QTest::newRow("size below 0") << "Size" << QVariant(-1);
    QTest::newRow("size not a number") << "Size" << QVariant(QStringLiteral("big"));
    // 40000 lies above 32767, the largest signed 16-bit offset, and 70000 above 65535, the largest
    // 16-bit level.
    QTest::newRow("offset beyond the field") << "OffsetX" << QVariant(40000);
    QTest::newRow("delay above 20") << "ColourDelay" << QVariant(21);
    QTest::newRow("scale above 100") << "GreenScale" << QVariant(150);
    QTest::newRow("minimum above 16 bits") << "RedMinimum" << QVariant(70000);
    QTest::newRow("rate below 1000") << "MaxScanRate" << QVariant(999);
    QTest::newRow("rate above 100000") << "MaxScanRate" << QVariant(100001);
    QTest::newRow("static beams not a truth") << "AllowStaticBeams" << QVariant(QStringLiteral("maybe"));
    // A keystone corner must be a point, so a bare number is refused.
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
    // group(id) gives the same key prefix that write() uses, so the bad value lands where read()
    // looks.
    settings.setValue(LaserProfiles::group(id) + QLatin1Char('/') + key, value);
    const ProjectorProfile read = LaserProfiles::read(settings, id);
    const ProjectorProfile defaults;
    // Every field is compared with the defaults, not only the one the row spoiled, so a bad value
    // must neither pass through nor disturb the others.
    QCOMPARE(read.sizePercent, defaults.sizePercent);
    QCOMPARE(read.offsetX, defaults.offsetX);
    QCOMPARE(read.colourDelayPoints, defaults.colourDelayPoints);
    QCOMPARE(read.colourScalePercent, defaults.colourScalePercent);
    QCOMPARE(read.minimumLit, defaults.minimumLit);
    QCOMPARE(read.maxScanRate, defaults.maxScanRate);
    QCOMPARE(read.allowStaticBeams, defaults.allowStaticBeams);
    // The corner offset keeps its zero default.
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
    // Two closed ports give devices with different ids; if the system handed out the same port
    // twice, the second is raised by one so that the ids still differ.
    if (otherPort == first.port)
        ++otherPort;
    const DacInfo second = deviceAt(otherPort);

    w.laser().useDevice(first);
    QVERIFY(action(w, "laserProfileAction")->isEnabled());
    // Choosing a device enables the action. trigger returns with the dialog open, and the dialog
    // is reached through profileDialog().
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
    // Static beams start off on a device that has no stored profile.
    QVERIFY(!allow->isChecked());
    allow->setChecked(true);
    dialog->accept();
    // Accepting stores the profile in the first device's group and the device as Laser/Device;
    // QTRY_VERIFY waits until the dialog is gone.
    QTRY_VERIFY(!w.laser().profileDialog());

    const QString firstGroup = LaserProfiles::group(first.id());
    QCOMPARE(QSettings().value(firstGroup + QStringLiteral("/Size")).toInt(), 60);
    QCOMPARE(QSettings().value(QStringLiteral("Laser/Device")).toString(), first.url());

    w.laser().useDevice(second);
    action(w, "laserProfileAction")->trigger();
    dialog = w.laser().profileDialog();
    QVERIFY(dialog);
    // The second device's dialog shows the default 100, not the first device's 60.
    QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->value(), 100);
    QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("allowStaticBeamsCheck"))->isChecked());
    dialog->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->setValue(30);
    dialog->accept();
    QTRY_VERIFY(!w.laser().profileDialog());

    // The next start of the program uses the first device again with its profile.
    w.laser().useDevice(first);
    // The old window is destroyed before the new one is built, so the new window starts like a
    // fresh program reading the same settings, with the first device chosen last.
    MainWindow &again = makeWindow();
    QVERIFY(again.laser().device());
    QCOMPARE(again.laser().device()->url(), first.url());
    const ProjectorProfile p = again.laser().profile();
    QCOMPARE(p.sizePercent, 60);
    QCOMPARE(p.offsetX, -500);
    QVERIFY(p.flipY);
    QCOMPARE(p.keystone[2].dx, 300);
    QCOMPARE(p.colourScalePercent[1], 70);
    // The red minimum of 10 set in the dialog is stored times 257, which gives 2570 on the 16-bit
    // scale, where 255 maps to 65535.
    QCOMPARE(p.minimumLit[0], quint16(10 * 257));
    QCOMPARE(p.colourDelayPoints, 4);
    QCOMPARE(p.maxScanRate, 20000);
    QVERIFY(p.allowStaticBeams);
    action(again, "laserProfileAction")->trigger();
    // The reopened dialog shows the stored 60 again.
    QCOMPARE(again.laser().profileDialog()->findChild<QSpinBox *>(QStringLiteral("sizeSpin"))->value(), 60);
    // The second device's 30 is kept beside the first device's 60.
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
    // A change in the spin box reaches the controller's profile before any accept.
    QCOMPARE(w.laser().profile().sizePercent, 25);
    dialog->reject();
    QTRY_VERIFY(!w.laser().profileDialog());
    // Rejecting restores 100, the profile the device had before, and no Size key is written.
    QCOMPARE(w.laser().profile().sizePercent, 100);
    QVERIFY(!QSettings().contains(LaserProfiles::group(w.laser().device()->id()) + QStringLiteral("/Size")));
}

void TestLaserWindow::previewFollowsProfile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QPoint>("litQuadrant"); // -1 or 1 for left/right, bottom/top
    // The frame: a red line in the top right quarter.
    QTest::newRow("as it is") << "" << QPoint(1, 1);
    // Each flip mirrors the lit quarter across one axis. An x offset of -32000 moves the line from
    // x 24000 to -8000, into the left half.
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
    // The offset is the only spin box change; every other non-empty row names a check box.
    if (change == QLatin1String("offsetXSpin"))
        dialog.findChild<QSpinBox *>(change)->setValue(-32000);
    else if (!change.isEmpty())
        dialog.findChild<QCheckBox *>(change)->setChecked(true);
    LaserProfilePreview *preview = dialog.preview();
    // The preview is never shown; grab() renders it at 200 by 200 all the same.
    preview->resize(200, 200);
    const QImage image = preview->grab().toImage();
    int counts[2][2] = {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only clearly red pixels count: red above 100, with green and blue below 60.
            if (qRed(pixel) > 100 && qGreen(pixel) < 60 && qBlue(pixel) < 60)
                ++counts[x >= image.width() / 2][y < image.height() / 2];
        }
    }
    const int right = litQuadrant.x() > 0;
    const int top = litQuadrant.y() > 0;
    // More than 20 red pixels in the expected quarter and none in the other three.
    QVERIFY2(counts[right][top] > 20, qPrintable(QString::number(counts[right][top])));
    QCOMPARE(counts[1 - right][top] + counts[right][1 - top] + counts[1 - right][1 - top], 0);
}

void TestLaserWindow::devicesDialogAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url"); // empty: refused
    // A bare host gets port 7765. A port above 65535, a port that is not a number, or a scheme
    // other than etherdream is refused.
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
    action(w, "laserDevicesAction")->trigger();
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    QVERIFY(dialog);
    QTableWidget *table = dialog->table();
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    // The table starts with these seven columns and no rows, because the emptied settings hold no
    // addresses.
    QCOMPARE(headers, (QStringList{"Protocol", "Name", "Address", "Firmware", "Maximum Rate", "Buffer", "State"}));
    QCOMPARE(table->rowCount(), 0);

    dialog->findChild<QLineEdit *>(QStringLiteral("laserAddressEdit"))->setText(typed);
    dialog->findChild<QPushButton *>(QStringLiteral("laserAddButton"))->click();
    auto *note = dialog->findChild<QLabel *>(QStringLiteral("laserDevicesNote"));
    // A refused address leaves the table empty, shows the note beginning with the typed text, and
    // does not even create Laser/Addresses.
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
    // The Address column shows host:port without the scheme, so the prefix is added back before
    // comparing.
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
    // The address is added before the dialog opens, so it is row 0 of the table.
    QVERIFY(w.laser().addAddress(device.url(), &error));
    action(w, "laserDevicesAction")->trigger();
    LaserDevicesDialog *dialog = w.laser().devicesDialog();
    // The row is selected before Use is clicked, since Use takes the device from the selection.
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
    // Right after the device is chosen nothing is armed, and the Stop Laser button stays hidden.
    QVERIFY(!field->findChild<QPushButton *>(QStringLiteral("stopLaserButton"))->isVisible());
    // The row of the device in use is marked by a bold State cell.
    QCOMPARE(dialog->table()->item(0, LaserDevicesDialog::StateColumn)->font().bold(), true);

    // Stop Using drops the device, hides the field and removes Laser/Device from the settings.
    dialog->findChild<QPushButton *>(QStringLiteral("laserStopUsingButton"))->click();
    QVERIFY(!w.laser().device());
    QVERIFY(!field->isVisible());
    QVERIFY(!QSettings().contains(QStringLiteral("Laser/Device")));
}

// QTEST_MAIN makes the application object the windows need and runs each private slot as a test,
// with init before it and cleanup after it.
QTEST_MAIN(TestLaserWindow)
#include "tst_laserwindow.moc"
