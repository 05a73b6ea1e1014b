// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/frame.h"
#include "output/dacinfo.h"
#include "output/laseroutput.h"
#include "output/projectorprofile.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <optional>

class DacDiscovery;
class LaserDevicesDialog;
class LaserProfileDialog;
class Playback;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QStatusBar;
class QTimer;
class QToolBar;
class QWidget;

// The window's side of the laser output: the Laser menu, the status-bar
// field with its Stop Laser button, the Devices and Projector Profile
// dialogs, their settings ("Laser/..."), and the output engine itself,
// made when a device is first used.
//
// What goes out follows the window: the loaded file's frames, the current
// frame while stopped, and playing by scan rate or frame rate (looping or
// bouncing as the window does) while the window plays, at the window's scan
// rate capped by the profile. While the
// output runs and the window plays, the window shows the frame the projector
// scans (frameToShow()).
//
// Safety: light only after Arm Output, the user's own act. Every new file,
// every new connection and every fault ends it. While armed, Esc in any
// window of the program disarms (on top of whatever Esc does there); with
// nothing armed, no key is looked at.
class LaserController : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs; playback: the window's, whose
    // timing and rates the output follows.
    LaserController(QWidget *window, Playback &playback);
    ~LaserController() override;

    QMenu *menu() const { return m_menu; }
    // The field goes to the right end of bar, and shows only while a device
    // is in use.
    void setStatusBar(QStatusBar *bar);
    // The bar that tells of a fault in full, with Reconnect and a button
    // that closes it; shown from a fault until a new connection or until
    // closed. The window gives it its place, above the views.
    QToolBar *messageBar() const;

    // The frame-update hooks. A file was loaded (or failed, or read again):
    // its frames go out as they are now, disarmed.
    void setFrames(const QList<Frame> &frames);
    // The window shows frame index now.
    void frameShown(int index);
    // The frame to show when playback asks for frame due: while the output
    // runs and the window plays, the one the projector scans now.
    int frameToShow(int due);
    // The window closes or the program quits: light off and the stop
    // command sent before this returns.
    void shutdown();

    // The device in use, if any.
    std::optional<DacInfo> device() const { return m_device; }
    void useDevice(const DacInfo &device);
    void stopUsingDevice();
    // Connects again to the device in use (after a fault, say).
    void reconnect();
    // Whether light may go out now.
    bool isArmed() const;
    // Armed, or arming asked for and not yet answered: what the window shows.
    bool isArmedOrArming() const;
    void arm();
    void disarm();
    // The engine, null until a device is used.
    LaserOutput *output() const { return m_output; }
    LaserStatus status() const { return m_status; }
    ProjectorProfile profile() const { return m_profile; }
    // The field's text, as shown (also for tests).
    QString statusText() const;

    // Where Laser > Devices... listens for the DACs' announcements, and
    // where it asks IDN units (the network's broadcast address while
    // listening on every address; else that address, on idnPort). Tests
    // listen and ask on 127.0.0.1 on ports of their own.
    void setDiscoveryAddress(const QHostAddress &address, quint16 port, quint16 idnPort = 7255);

    void showDevicesDialog();
    void showProfileDialog();
    LaserDevicesDialog *devicesDialog() const;
    LaserProfileDialog *profileDialog() const;

    // The projector profile the user saved for device: under its own key,
    // or under the key of the device the window uses when that has the
    // same address. Empty when none was saved.
    static std::optional<ProjectorProfile> savedProfile(const QSettings &settings, const DacInfo &device);
    // The addresses the user entered, kept in the settings.
    QStringList enteredAddresses() const;
    // Adds an address typed as "HOST[:PORT]", "etherdream://HOST[:PORT]" or
    // "idn://HOST[:PORT][/SERVICE]";
    // false with the reason when it cannot be used.
    bool addAddress(const QString &text, QString *error);

signals:
    // The output's state changed: the window may show it elsewhere.
    void armedChanged(bool armed);

private:
    void listUsbDevices();
    class EscapeFilter;

    void createActions();
    void createStatusField();
    void createMessageBar();
    void updateMessageBar();
    // widest: the text at its widest for this device and rate (armed or
    // dark, the buffer full), for the room the field keeps.
    QString statusText(const QString &name, bool widest = false) const;
    // The device's name (or address) as shown.
    QString deviceName() const;
    void statusChanged(const LaserStatus &status);
    void outputFaulted(const QString &why);
    void updateArmed();
    void updateStatusField();
    void updateDevicesDialog();
    void sendPlan(int start);
    ScanPlan plan() const;
    void applyProfile(const ProjectorProfile &profile);
    int currentIndex() const;
    QList<DacInfo> knownDevices() const;
    void readDevice();

    QWidget *m_window;
    Playback &m_playback;
    QMenu *m_menu = nullptr;
    QAction *m_devicesAction = nullptr;
    QAction *m_armAction = nullptr;
    QAction *m_profileAction = nullptr;
    QAction *m_reconnectAction = nullptr;

    QStatusBar *m_statusBar = nullptr;
    QPointer<QWidget> m_field; // the status bar owns it once added
    QLabel *m_fieldLabel = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_reconnectButton = nullptr;

    QPointer<QToolBar> m_messageBar; // the window owns it once placed
    QLabel *m_messageLabel = nullptr;
    // The fault whose bar the user closed: shown again only for a new one.
    bool m_messageClosed = false;

    LaserOutput *m_output = nullptr;
    LaserStatus m_status;
    EscapeFilter *m_escapeFilter = nullptr;
    bool m_filterInstalled = false;
    // Arming goes to the streaming thread first: from the user's act until
    // the engine says it is armed (or a moment has passed), the window
    // already counts as armed, so that an Esc at once is never missed.
    bool m_armPending = false;
    QTimer *m_armPendingTimer = nullptr;
    bool m_armedShown = false;

    std::optional<DacInfo> m_device;
    QString m_deviceId; // the profile's key: kept as chosen, so a found device keeps its profile
    ProjectorProfile m_profile;

    QList<Frame> m_frames;
    int m_index = 0;
    // Following the projector while playing: the frame shown last because
    // the projector scanned it; after the plan starts anew at a frame, the
    // projector is followed again once it scans that frame (or after a
    // moment, whatever it scans).
    int m_followed = -1;
    int m_awaitedStart = -1;
    QElapsedTimer m_awaitClock;

    QHostAddress m_discoveryAddress{QHostAddress::AnyIPv4};
    quint16 m_discoveryPort = 7654;
    quint16 m_idnDiscoveryPort = 7255;
    DacDiscovery *m_discovery = nullptr;
    // The Helios DACs plugged in when the devices list was opened, asked on
    // a thread of their own.
    QList<DacInfo> m_usbDevices;
    QPointer<QThread> m_usbLister;
    bool m_listening = false;
    QPointer<LaserDevicesDialog> m_devicesDialog;
    QPointer<LaserProfileDialog> m_profileDialog;
};
