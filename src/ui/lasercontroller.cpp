// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/lasercontroller.h"

#include "model/printabletext.h"
#include "output/dacdiscovery.h"
#include "output/heliostransport.h"
#include "ui/analysistablemodel.h"
#include "ui/laserdevicesdialog.h"
#include "ui/laserprofiledialog.h"
#include "ui/playback.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

const QString deviceKey = QStringLiteral("Laser/Device");
const QString deviceIdKey = QStringLiteral("Laser/DeviceId");
const QString deviceNameKey = QStringLiteral("Laser/DeviceName");
const QString addressesKey = QStringLiteral("Laser/Addresses");

// After the plan starts anew at a frame, how long the window waits for the
// projector to reach it before following whatever it scans: the DAC's
// buffer holds at most a few tens of milliseconds.
constexpr qint64 AwaitStartMs = 250;

// The widest the device's name may show in the field: a longer one is
// shortened, so that the rate and whether light goes out always show.
constexpr int FieldNameWidth = 130;

// The message bar's content: a line that wraps, asking for the height its
// text needs at the width it gets and for little width of its own, so that
// the window's width decides its shape, never the text's length.
class WrappingFrame : public QFrame
{
public:
    QSize sizeHint() const override { return QSize(MinimumWidth, heightFor(width())); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }

private:
    static constexpr int MinimumWidth = 150;

    int heightFor(int width) const
    {
        if (!layout())
            return 0;
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(std::max(width, MinimumWidth))
                                             : layout()->totalSizeHint().height();
    }
};

} // namespace

// Esc in any window of the program, while armed: ends the light, and lets
// the key go on to do what it does there (leave full screen, close a
// dialog). Installed only while armed, so that otherwise no key is looked at.
class LaserController::EscapeFilter : public QObject
{
public:
    explicit EscapeFilter(LaserController *controller) : QObject(controller), m_controller(controller) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A shortcut (the window's own Esc) takes the key before any widget
        // sees it pressed; the override query comes first either way.
        const QEvent::Type type = event->type();
        if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_controller->disarm();
        return QObject::eventFilter(watched, event);
    }

private:
    LaserController *m_controller;
};

LaserController::LaserController(QWidget *window, Playback &playback)
    : QObject(window), m_window(window), m_playback(playback)
{
    m_escapeFilter = new EscapeFilter(this);
    m_armPendingTimer = new QTimer(this);
    m_armPendingTimer->setSingleShot(true);
    m_armPendingTimer->setInterval(1000);
    connect(m_armPendingTimer, &QTimer::timeout, this, [this] {
        m_armPending = false;
        updateArmed();
    });
    createActions();
    createStatusField();
    createMessageBar();

    connect(&m_playback, &Playback::playingChanged, this, [this](bool playing) {
        m_followed = -1;
        m_awaitedStart = -1;
        if (playing) {
            m_awaitedStart = m_playback.position();
            m_awaitClock.start();
        }
        sendPlan(playing ? m_playback.position() : m_index);
    });
    auto replan = [this] { sendPlan(m_index); };
    connect(&m_playback, &Playback::timingChanged, this, replan);
    connect(&m_playback, &Playback::frameRateChanged, this, replan);
    connect(&m_playback, &Playback::scanRateChanged, this, replan);
    connect(&m_playback, &Playback::endModeChanged, this, replan);
    // Quitting by any way ends the light before the process does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LaserController::shutdown);

    readDevice();
}

LaserController::~LaserController()
{
    // The window's widgets may be gone already: only the light and the
    // filter are seen to here.
    if (m_filterInstalled)
        qApp->removeEventFilter(m_escapeFilter);
    if (m_output)
        m_output->disarm();
    delete m_output;
    if (m_usbLister) {
        m_usbLister->wait();
        delete m_usbLister;
    }
    if (m_field && !m_field->parent())
        delete m_field;
    if (m_messageBar && !m_messageBar->parent())
        delete m_messageBar;
}

void LaserController::createActions()
{
    m_devicesAction = new QAction(tr("&Devices..."), this);
    m_devicesAction->setObjectName(QStringLiteral("laserDevicesAction"));
    connect(m_devicesAction, &QAction::triggered, this, &LaserController::showDevicesDialog);

    m_armAction = new QAction(tr("&Arm Output"), this);
    m_armAction->setObjectName(QStringLiteral("laserArmAction"));
    m_armAction->setCheckable(true);
    connect(m_armAction, &QAction::triggered, this, [this](bool checked) {
        if (checked)
            arm();
        else
            disarm();
    });

    // Connects again to the device in use, after a fault say: the same as
    // the message bar's, the field's and the Devices dialog's Reconnect.
    m_reconnectAction = new QAction(tr("&Reconnect"), this);
    m_reconnectAction->setObjectName(QStringLiteral("laserReconnectAction"));
    connect(m_reconnectAction, &QAction::triggered, this, &LaserController::reconnect);

    m_profileAction = new QAction(tr("&Projector Profile..."), this);
    m_profileAction->setObjectName(QStringLiteral("laserProfileAction"));
    connect(m_profileAction, &QAction::triggered, this, &LaserController::showProfileDialog);

    m_menu = new QMenu(tr("&Laser"), m_window);
    m_menu->setObjectName(QStringLiteral("laserMenu"));
    m_menu->addAction(m_devicesAction);
    m_menu->addAction(m_reconnectAction);
    m_menu->addSeparator();
    m_menu->addAction(m_armAction);
    m_menu->addSeparator();
    m_menu->addAction(m_profileAction);
}

void LaserController::createStatusField()
{
    m_field = new QWidget;
    m_field->setObjectName(QStringLiteral("laserStatusField"));
    auto *layout = new QHBoxLayout(m_field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_fieldLabel = new QLabel;
    m_fieldLabel->setObjectName(QStringLiteral("laserStatusLabel"));
    m_fieldLabel->setAccessibleName(tr("Laser output"));
    layout->addWidget(m_fieldLabel);

    // Red. Reached by Tab and pressed by Enter or Space like any button; a
    // click leaves the keyboard's focus where it was, with the window.
    m_stopButton = new QPushButton(tr("Stop Laser"));
    m_stopButton->setObjectName(QStringLiteral("stopLaserButton"));
    m_stopButton->setFocusPolicy(Qt::TabFocus);
    m_stopButton->setAutoDefault(true);
    m_stopButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #c40000; color: white; font-weight: bold; padding: 1px 6px; "
                       "border: 1px solid #7a0000; border-radius: 3px; }"
                       "QPushButton:pressed { background-color: #8a0000; }"));
    connect(m_stopButton, &QPushButton::clicked, this, &LaserController::disarm);
    layout->addWidget(m_stopButton);

    m_reconnectButton = new QPushButton(tr("Reconnect"));
    m_reconnectButton->setObjectName(QStringLiteral("laserReconnectButton"));
    m_reconnectButton->setFocusPolicy(Qt::TabFocus);
    m_reconnectButton->setAutoDefault(true);
    connect(m_reconnectButton, &QPushButton::clicked, this, &LaserController::reconnect);
    layout->addWidget(m_reconnectButton);

    m_stopButton->hide();
    m_reconnectButton->hide();
    m_field->hide();
}

void LaserController::createMessageBar()
{
    auto *frame = new WrappingFrame;
    frame->setObjectName(QStringLiteral("laserMessageFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(6, 4, 4, 4);

    auto *icon = new QLabel;
    const int side = frame->style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(frame->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    layout->addWidget(icon, 0, Qt::AlignTop);

    m_messageLabel = new QLabel;
    m_messageLabel->setObjectName(QStringLiteral("laserMessageLabel"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_messageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_messageLabel, 1);

    auto *reconnect = new QPushButton(tr("Reconnect"));
    reconnect->setObjectName(QStringLiteral("laserMessageReconnectButton"));
    reconnect->setAutoDefault(true);
    connect(reconnect, &QPushButton::clicked, this, &LaserController::reconnect);
    layout->addWidget(reconnect, 0, Qt::AlignTop);

    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("laserMessageCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(frame->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(tr("Close"));
    close->setAccessibleName(tr("Close"));
    close->setFocusPolicy(Qt::TabFocus);
    connect(close, &QToolButton::clicked, this, [this] {
        m_messageClosed = true;
        updateMessageBar();
    });
    layout->addWidget(close, 0, Qt::AlignTop);

    m_messageBar = new QToolBar;
    m_messageBar->setObjectName(QStringLiteral("laserMessageBar"));
    m_messageBar->setMovable(false);
    m_messageBar->setFloatable(false);
    m_messageBar->setAllowedAreas(Qt::TopToolBarArea);
    // Not one of the window's bars to show or hide by hand.
    m_messageBar->toggleViewAction()->setVisible(false);
    m_messageBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_messageBar->addWidget(frame);
    m_messageBar->hide();
}

QToolBar *LaserController::messageBar() const
{
    return m_messageBar;
}

void LaserController::updateMessageBar()
{
    const bool faulted = m_device && m_status.link == LaserStatus::Link::Faulted;
    if (faulted) {
        m_messageLabel->setText(tr("The laser output on %1 stopped: %2")
                                    .arg(deviceName(), m_status.fault.isEmpty() ? tr("fault") : m_status.fault));
    }
    if (m_messageBar)
        m_messageBar->setVisible(faulted && !m_messageClosed && m_messageBar->parent());
}

void LaserController::setStatusBar(QStatusBar *bar)
{
    m_statusBar = bar;
    updateStatusField();
}

void LaserController::readDevice()
{
    const QSettings settings;
    const QString url = settings.value(deviceKey).toString();
    if (url.isEmpty()) {
        updateArmed();
        return;
    }
    QString error;
    std::optional<DacInfo> device = DacInfo::fromAddress(url, &error);
    if (!device) {
        updateArmed();
        return;
    }
    const QString name = settings.value(deviceNameKey).toString();
    if (!name.isEmpty())
        device->name = name;
    const QString id = settings.value(deviceIdKey).toString();
    m_device = device;
    m_deviceId = id.isEmpty() ? device->id() : id;
    m_profile = LaserProfiles::read(settings, m_deviceId);
    reconnect();
}

std::optional<ProjectorProfile> LaserController::savedProfile(const QSettings &settings, const DacInfo &device)
{
    QStringList ids{device.id()};
    if (settings.value(deviceKey).toString() == device.url())
        ids.prepend(settings.value(deviceIdKey).toString());
    const QStringList keys = settings.allKeys();
    for (const QString &id : std::as_const(ids)) {
        const QString group = LaserProfiles::group(id) + QLatin1Char('/');
        if (!id.isEmpty()
            && std::any_of(keys.begin(), keys.end(), [&](const QString &key) { return key.startsWith(group); }))
            return LaserProfiles::read(settings, id);
    }
    return std::nullopt;
}

void LaserController::useDevice(const DacInfo &device)
{
    if (m_profileDialog)
        m_profileDialog->reject();
    m_device = device;
    m_deviceId = device.id();
    {
        QSettings settings;
        settings.setValue(deviceKey, device.url());
        settings.setValue(deviceIdKey, m_deviceId);
        settings.setValue(deviceNameKey, device.name);
        m_profile = LaserProfiles::read(settings, m_deviceId);
    }
    reconnect();
}

void LaserController::stopUsingDevice()
{
    if (m_profileDialog)
        m_profileDialog->reject();
    m_armPending = false;
    if (m_output) {
        m_output->disarm();
        m_output->disconnectFromDevice();
    }
    m_device.reset();
    m_deviceId.clear();
    m_profile = ProjectorProfile();
    m_status = LaserStatus();
    {
        QSettings settings;
        settings.remove(deviceKey);
        settings.remove(deviceIdKey);
        settings.remove(deviceNameKey);
    }
    updateArmed();
    updateDevicesDialog();
}

void LaserController::reconnect()
{
    if (!m_device)
        return;
    m_armPending = false;
    m_messageClosed = false;
    if (!m_output) {
        m_output = new LaserOutput(this);
        connect(m_output, &LaserOutput::statusChanged, this, &LaserController::statusChanged);
        connect(m_output, &LaserOutput::faulted, this, &LaserController::outputFaulted);
    }
    // What to play first, then the connection: the DAC never sees a frame
    // the window no longer shows.
    m_output->setFrames(m_frames);
    m_output->setProfile(m_profile);
    sendPlan(m_index);
    m_output->connectTo(*m_device);
    m_status = m_output->status();
    updateArmed();
    updateDevicesDialog();
}

void LaserController::shutdown()
{
    m_armPending = false;
    if (!m_output)
        return;
    // The engine sends the stop command and joins its thread on the way out.
    m_output->disarm();
    delete m_output;
    m_output = nullptr;
    m_status.armed = false;
    updateArmed();
}

bool LaserController::isArmed() const
{
    return m_output && m_output->isArmed();
}

bool LaserController::isArmedOrArming() const
{
    return isArmed() || (m_output && m_armPending);
}

void LaserController::arm()
{
    // Also the one act that connects again after a fault, and that clears
    // a DAC's emergency stop.
    if (m_output && m_device) {
        m_output->arm();
        m_armPending = true;
        m_armPendingTimer->start();
    }
    updateArmed();
}

void LaserController::disarm()
{
    m_armPending = false;
    if (m_output)
        m_output->disarm();
    updateArmed();
}

void LaserController::setFrames(const QList<Frame> &frames)
{
    m_frames = frames;
    m_index = 0;
    m_armPending = false;
    m_followed = -1;
    m_awaitedStart = -1;
    if (m_output) {
        // Always disarms: a new file is never lit without a new arming.
        m_output->setFrames(frames);
        sendPlan(m_index);
    }
    updateArmed();
    if (m_profileDialog)
        m_profileDialog->setFrame(frames.value(m_index));
}

int LaserController::currentIndex() const
{
    return m_frames.isEmpty() ? 0 : std::clamp(m_index, 0, int(m_frames.size()) - 1);
}

void LaserController::frameShown(int index)
{
    m_index = index;
    if (m_profileDialog)
        m_profileDialog->setFrame(m_frames.value(currentIndex()));
    if (!m_output)
        return;
    if (!m_playback.isPlaying()) {
        m_output->hold(currentIndex());
        return;
    }
    if (m_status.link != LaserStatus::Link::Connected || index == m_followed || index == m_awaitedStart)
        return;
    // Moved by hand while playing: the projector plays on from here.
    m_followed = -1;
    m_awaitedStart = index;
    m_awaitClock.start();
    sendPlan(index);
}

int LaserController::frameToShow(int due)
{
    if (!m_output || m_status.link != LaserStatus::Link::Connected || !m_playback.isPlaying())
        return due;
    const int scanning = m_output->scanningFrame();
    if (scanning < 0 || scanning >= m_frames.size()) {
        // Not known yet: the window's own clock, which is no move by hand.
        m_followed = due;
        return due;
    }
    if (m_awaitedStart >= 0) {
        if (scanning != m_awaitedStart && m_awaitClock.elapsed() < AwaitStartMs)
            return m_awaitedStart;
        m_awaitedStart = -1;
    }
    m_followed = scanning;
    return scanning;
}

ScanPlan LaserController::plan() const
{
    ScanPlan plan;
    int cap = m_profile.maxScanRate;
    if (m_device && m_device->maxRate > 0)
        cap = std::min(cap, int(std::min<quint32>(m_device->maxRate, quint32(Playback::MaxScanRate))));
    plan.scanRate = std::clamp(m_playback.scanRate(), std::min(Playback::MinScanRate, cap), std::max(cap, 1));
    plan.allowStaticBeams = m_profile.allowStaticBeams;
    plan.start = currentIndex();
    plan.bounce = m_playback.endMode() == Playback::EndMode::Bounce;
    if (!m_playback.isPlaying()) {
        plan.timing = ScanPlan::Timing::Hold;
    } else if (m_playback.timing() == Playback::Timing::ScanRate) {
        plan.timing = ScanPlan::Timing::ScanRate;
    } else {
        plan.timing = ScanPlan::Timing::FrameRate;
        plan.framesPerSecond = m_playback.frameRate();
    }
    return plan;
}

void LaserController::sendPlan(int start)
{
    if (!m_output)
        return;
    ScanPlan next = plan();
    if (!m_frames.isEmpty())
        next.start = std::clamp(start, 0, int(m_frames.size()) - 1);
    m_output->setPlan(next);
}

void LaserController::applyProfile(const ProjectorProfile &profile)
{
    m_profile = profile.clamped();
    if (!m_output)
        return;
    m_output->setProfile(m_profile);
    // The cap and the static beams are the plan's as well.
    sendPlan(m_index);
}

void LaserController::statusChanged(const LaserStatus &status)
{
    const bool connectedNow
        = status.link == LaserStatus::Link::Connected && m_status.link != LaserStatus::Link::Connected;
    if (status.link == LaserStatus::Link::Faulted && m_status.link != LaserStatus::Link::Faulted)
        m_messageClosed = false;
    m_status = status;
    if (status.armed)
        m_armPending = false;
    if (connectedNow && m_device) {
        // What the DAC told of itself on connecting.
        if (status.device.maxRate > 0)
            m_device->maxRate = status.device.maxRate;
        if (status.device.bufferCapacity > 0)
            m_device->bufferCapacity = status.device.bufferCapacity;
        if (!status.device.firmware.isEmpty())
            m_device->firmware = status.device.firmware;
    }
    updateArmed();
    updateDevicesDialog();
}

void LaserController::outputFaulted(const QString &why)
{
    if (m_status.link != LaserStatus::Link::Faulted)
        m_messageClosed = false;
    if (m_output)
        m_status = m_output->status();
    m_status.link = LaserStatus::Link::Faulted;
    m_status.armed = false;
    m_armPending = false;
    if (!why.isEmpty())
        m_status.fault = why;
    updateArmed();
    updateDevicesDialog();
}

void LaserController::updateArmed()
{
    const bool armed = isArmedOrArming();
    if (armed != m_filterInstalled) {
        if (armed)
            qApp->installEventFilter(m_escapeFilter);
        else
            qApp->removeEventFilter(m_escapeFilter);
        m_filterInstalled = armed;
    }
    m_armAction->setEnabled(m_output && m_device);
    m_armAction->setChecked(armed);
    m_profileAction->setEnabled(m_device.has_value());
    m_reconnectAction->setEnabled(m_device.has_value());
    updateStatusField();
    if (armed != m_armedShown) {
        m_armedShown = armed;
        emit armedChanged(armed);
    }
}

QString LaserController::statusText() const
{
    if (!m_device)
        return QString();
    return statusText(deviceName());
}

QString LaserController::deviceName() const
{
    if (!m_device)
        return QString();
    // A name heard on the network shows its control characters escaped.
    return printableText(m_device->name.isEmpty() ? m_device->host : m_device->name);
}

QString LaserController::statusText(const QString &name, bool widest) const
{
    switch (m_status.link) {
    case LaserStatus::Link::Disconnected:
        return tr("%1 · not connected").arg(name);
    case LaserStatus::Link::Connecting:
        return tr("%1 · connecting").arg(name);
    case LaserStatus::Link::Faulted:
        // The reason in full is the message bar's, and the tooltip's.
        return tr("%1 · %2").arg(name, tr("fault"));
    case LaserStatus::Link::Connected:
        break;
    }
    const QLocale locale = AnalysisTableModel::figureLocale();
    const QString rate
        = tr("%1 kpps").arg(locale.toString(m_status.scanRate / 1000.0, 'g', QLocale::FloatingPointShortest));
    const int capacity = m_status.bufferCapacity;
    const QString fill = tr("%1 %").arg(
        widest ? 100 : capacity > 0 ? std::clamp(m_status.bufferFill * 100 / capacity, 0, 100) : 0);
    QString state;
    if (widest) {
        const QFontMetrics metrics = m_fieldLabel->fontMetrics();
        state = metrics.horizontalAdvance(tr("dark")) > metrics.horizontalAdvance(tr("armed")) ? tr("dark")
                                                                                               : tr("armed");
    } else if (!isArmedOrArming())
        state = tr("dark");
    else if (m_status.staticBeamBlanked)
        state = tr("Static beam blanked");
    else
        state = tr("armed");
    return tr("%1 · %2 · %3 · %4").arg(name, rate, fill, state);
}

void LaserController::updateStatusField()
{
    const bool shown = m_device.has_value();
    if (m_statusBar && shown && !m_field->parent()) {
        // Added on first use only: without a device the bar stays as it was.
        m_statusBar->addPermanentWidget(m_field, 0);
    }
    QString text = statusText();
    if (m_device) {
        // A long name gives way: the rate and the state always show whole.
        const QString name = deviceName();
        const QString shortName = m_fieldLabel->fontMetrics().elidedText(name, Qt::ElideRight, FieldNameWidth);
        m_fieldLabel->setText(shortName == name ? text : statusText(shortName));
        // As wide as the text gets while connected (armed or dark, the buffer
        // full): the field keeps its width while the fill changes, and the
        // status bar keeps room for it.
        m_fieldLabel->setMinimumWidth(
            m_status.link == LaserStatus::Link::Connected
                ? m_fieldLabel->fontMetrics().horizontalAdvance(statusText(shortName, true))
                : 0);
        if (m_status.link == LaserStatus::Link::Faulted && !m_status.fault.isEmpty())
            text = tr("%1: %2").arg(text, m_status.fault);
    } else {
        m_fieldLabel->setText(text);
    }
    m_fieldLabel->setToolTip(text);
    m_fieldLabel->setAccessibleDescription(text);
    const bool armed = isArmedOrArming();
    m_stopButton->setVisible(armed);
    m_reconnectButton->setVisible(!armed && m_status.link == LaserStatus::Link::Faulted);
    m_field->setVisible(shown && m_field->parent());
    // The bar lays its fields out anew for the field's width.
    if (m_statusBar && m_field->isVisible() && m_statusBar->layout())
        m_statusBar->layout()->invalidate();
    updateMessageBar();
}

QStringList LaserController::enteredAddresses() const
{
    return QSettings().value(addressesKey).toStringList();
}

bool LaserController::addAddress(const QString &text, QString *error)
{
    const std::optional<DacInfo> device = DacInfo::fromAddress(text.trimmed(), error);
    if (!device)
        return false;
    QStringList addresses = enteredAddresses();
    if (!addresses.contains(device->url())) {
        addresses.append(device->url());
        QSettings().setValue(addressesKey, addresses);
    }
    updateDevicesDialog();
    if (m_devicesDialog)
        m_devicesDialog->selectDevice(device->url());
    return true;
}

QList<DacInfo> LaserController::knownDevices() const
{
    // Indexed by address: the list is made again at every change of the
    // output's state, and discovery may hold hundreds of devices.
    QList<DacInfo> devices;
    QSet<QString> listed;
    auto add = [&devices, &listed](const DacInfo &device) {
        const QString url = device.url();
        if (listed.contains(url))
            return;
        listed.insert(url);
        devices.append(device);
    };
    if (m_discovery) {
        for (const DacInfo &device : m_discovery->devices())
            add(device);
    }
    for (const DacInfo &device : m_usbDevices)
        add(device);
    for (const QString &address : enteredAddresses()) {
        if (std::optional<DacInfo> device = DacInfo::fromAddress(address, nullptr))
            add(*device);
    }
    if (m_device)
        add(*m_device);
    return devices;
}

void LaserController::listUsbDevices()
{
    // USB devices are asked once, as the list opens. Asking opens each, and
    // a DAC that does not answer takes its time: on a thread of their own,
    // so that neither the window nor Esc waits for the USB.
    if (m_usbLister)
        return;
    auto found = std::make_shared<QList<DacInfo>>();
    std::shared_ptr<HeliosTransport> transport = Helios::usbTransport();
    m_usbLister = QThread::create([found, transport] { *found = Helios::listDevices(*transport); });
    connect(m_usbLister, &QThread::finished, this, [this, found] {
        if (!m_devicesDialog)
            return;
        m_usbDevices = *found;
        updateDevicesDialog();
    });
    connect(m_usbLister, &QThread::finished, m_usbLister, &QObject::deleteLater);
    m_usbLister->start();
}

void LaserController::updateDevicesDialog()
{
    if (!m_devicesDialog)
        return;
    QString state;
    if (m_device) {
        switch (m_status.link) {
        case LaserStatus::Link::Disconnected:
            state = tr("not connected");
            break;
        case LaserStatus::Link::Connecting:
            state = tr("connecting");
            break;
        case LaserStatus::Link::Faulted:
            state = m_status.fault.isEmpty() ? tr("fault") : m_status.fault;
            break;
        case LaserStatus::Link::Connected:
            state = isArmedOrArming() ? tr("armed") : tr("dark");
            break;
        }
    }
    m_devicesDialog->setDevices(knownDevices(), m_device ? m_device->url() : QString(), state);
    m_devicesDialog->setReconnectEnabled(m_device.has_value());
}

void LaserController::setDiscoveryAddress(const QHostAddress &address, quint16 port, quint16 idnPort)
{
    m_discoveryAddress = address;
    m_discoveryPort = port;
    m_idnDiscoveryPort = idnPort;
}

LaserDevicesDialog *LaserController::devicesDialog() const
{
    return m_devicesDialog;
}

LaserProfileDialog *LaserController::profileDialog() const
{
    return m_profileDialog;
}

void LaserController::showDevicesDialog()
{
    if (!m_devicesDialog) {
        m_devicesDialog = new LaserDevicesDialog(m_window);
        m_devicesDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_devicesDialog, &LaserDevicesDialog::addressEntered, this, [this](const QString &text) {
            QString error;
            if (addAddress(text, &error))
                m_devicesDialog->setNote(QString());
            else
                m_devicesDialog->setNote(tr("%1 cannot be used: %2").arg(text, error));
        });
        connect(m_devicesDialog, &LaserDevicesDialog::useRequested, this, &LaserController::useDevice);
        connect(m_devicesDialog, &LaserDevicesDialog::reconnectRequested, this, &LaserController::reconnect);
        connect(m_devicesDialog, &LaserDevicesDialog::stopUsingRequested, this, &LaserController::stopUsingDevice);
        // The network is listened to only while the list is on the screen.
        connect(m_devicesDialog, &QObject::destroyed, this, [this] {
            delete m_discovery;
            m_discovery = nullptr;
            m_usbDevices.clear();
        });
        m_discovery = new DacDiscovery(this);
        connect(m_discovery, &DacDiscovery::devicesChanged, this, &LaserController::updateDevicesDialog);
        listUsbDevices();
        if (!m_discovery->listen(m_discoveryAddress, m_discoveryPort))
            m_devicesDialog->setNote(
                tr("DACs that announce themselves cannot be heard here (port %1 is taken); enter their address.")
                    .arg(m_discoveryPort));
        const bool everywhere = m_discoveryAddress == QHostAddress(QHostAddress::AnyIPv4)
            || m_discoveryAddress == QHostAddress(QHostAddress::Any);
        m_discovery->scanIdn(everywhere ? QHostAddress(QHostAddress::Broadcast) : m_discoveryAddress,
                             m_idnDiscoveryPort);
        updateDevicesDialog();
    }
    m_devicesDialog->show();
    m_devicesDialog->raise();
    m_devicesDialog->activateWindow();
}

void LaserController::showProfileDialog()
{
    if (!m_device)
        return;
    if (!m_profileDialog) {
        m_profileDialog = new LaserProfileDialog(m_window, m_device->name.isEmpty() ? m_device->host : m_device->name,
                                                 int(m_device->maxRate));
        m_profileDialog->setAttribute(Qt::WA_DeleteOnClose);
        m_profileDialog->setProfile(m_profile);
        m_profileDialog->setFrame(m_frames.value(currentIndex()));
        const ProjectorProfile before = m_profile;
        const QString id = m_deviceId;
        connect(m_profileDialog, &LaserProfileDialog::profileEdited, this, &LaserController::applyProfile);
        connect(m_profileDialog, &QDialog::accepted, this, [this, id] {
            const ProjectorProfile profile = m_profileDialog->profile();
            QSettings settings;
            LaserProfiles::write(settings, id, profile);
            if (id == m_deviceId)
                applyProfile(profile);
        });
        connect(m_profileDialog, &QDialog::rejected, this, [this, before, id] {
            if (id == m_deviceId)
                applyProfile(before);
        });
    }
    m_profileDialog->show();
    m_profileDialog->raise();
    m_profileDialog->activateWindow();
}
