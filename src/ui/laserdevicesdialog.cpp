// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/laserdevicesdialog.h"

#include "ui/analysistablemodel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

LaserDevicesDialog::LaserDevicesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("laserDevicesDialog"));
    setWindowTitle(tr("Laser Devices"));

    m_table = new QTableWidget(0, 7);
    m_table->setObjectName(QStringLiteral("laserDeviceTable"));
    m_table->setHorizontalHeaderLabels(
        {tr("Protocol"), tr("Name"), tr("Address"), tr("Firmware"), tr("Maximum Rate"), tr("Buffer"), tr("State")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &LaserDevicesDialog::updateButtons);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] {
        if (const DacInfo *device = selectedDevice())
            emit useRequested(*device);
    });

    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("laserAddressEdit"));
    m_address->setPlaceholderText(tr("HOST[:PORT] or idn://HOST[:PORT][/SERVICE]"));
    auto *addressLabel = new QLabel(tr("&Address:"));
    addressLabel->setBuddy(m_address);
    m_add = new QPushButton(tr("A&dd"));
    m_add->setObjectName(QStringLiteral("laserAddButton"));
    m_add->setAutoDefault(false);
    auto add = [this] {
        const QString text = m_address->text().trimmed();
        if (text.isEmpty())
            return;
        emit addressEntered(text);
    };
    connect(m_add, &QPushButton::clicked, this, add);
    connect(m_address, &QLineEdit::returnPressed, this, add);

    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("laserDevicesNote"));
    m_note->setWordWrap(true);
    m_note->hide();

    m_use = new QPushButton(tr("&Use"));
    m_use->setObjectName(QStringLiteral("laserUseButton"));
    connect(m_use, &QPushButton::clicked, this, [this] {
        if (const DacInfo *device = selectedDevice())
            emit useRequested(*device);
    });
    m_reconnect = new QPushButton(tr("&Reconnect"));
    m_reconnect->setObjectName(QStringLiteral("laserDevicesReconnectButton"));
    connect(m_reconnect, &QPushButton::clicked, this, &LaserDevicesDialog::reconnectRequested);
    m_stopUsing = new QPushButton(tr("&Stop Using"));
    m_stopUsing->setObjectName(QStringLiteral("laserStopUsingButton"));
    connect(m_stopUsing, &QPushButton::clicked, this, &LaserDevicesDialog::stopUsingRequested);
    for (QPushButton *button : {m_use, m_reconnect, m_stopUsing})
        button->setAutoDefault(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->addButton(m_use, QDialogButtonBox::ActionRole);
    buttons->addButton(m_reconnect, QDialogButtonBox::ActionRole);
    buttons->addButton(m_stopUsing, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(addressLabel);
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_add);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(addressRow);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    resize(640, 300);
    setReconnectEnabled(false);
    updateButtons();
}

QString LaserDevicesDialog::protocolText(const QString &protocol)
{
    if (protocol == QLatin1String("etherdream"))
        return tr("Ether Dream");
    if (protocol == QLatin1String("idn"))
        return tr("IDN");
    if (protocol == QLatin1String("helios"))
        return tr("Helios (USB)");
    return protocol;
}

QString LaserDevicesDialog::stateText(const QString &state)
{
    static const struct
    {
        const char *key;
        const char *text;
    } states[] = {
        {"idle", QT_TR_NOOP("Idle")},
        {"prepared", QT_TR_NOOP("Prepared")},
        {"playing", QT_TR_NOOP("Playing")},
        {"warm-up", QT_TR_NOOP("Warming up")},
        {"cool-down", QT_TR_NOOP("Cooling down")},
        {"e-stop", QT_TR_NOOP("Emergency stop")},
        {"offline", QT_TR_NOOP("Offline")},
        {"ready", QT_TR_NOOP("Ready")},
        {"occupied", QT_TR_NOOP("Occupied")},
        {"excluded", QT_TR_NOOP("Excluded")},
        {"malfunction", QT_TR_NOOP("Malfunction")},
        {"no access", QT_TR_NOOP("No access (in use, or the udev rule is missing)")},
    };
    // An IDN unit may report several at once: "offline, occupied".
    QStringList parts = state.split(QLatin1String(", "));
    for (QString &part : parts) {
        for (const auto &known : states) {
            if (part == QLatin1String(known.key)) {
                part = tr(known.text);
                break;
            }
        }
    }
    return parts.join(QLatin1String(", "));
}

void LaserDevicesDialog::setDevices(const QList<DacInfo> &devices, const QString &chosenUrl, const QString &chosenState)
{
    const DacInfo *selected = selectedDevice();
    const QString keep = selected ? selected->url() : chosenUrl;
    m_devices = devices;
    m_chosenUrl = chosenUrl;
    // Only what changed is touched: the list is told again and again while
    // DACs announce themselves, long lists among them.
    bool changed = m_table->rowCount() != devices.size();

    const QLocale locale = AnalysisTableModel::figureLocale();
    m_table->setRowCount(int(devices.size()));
    for (int row = 0; row < devices.size(); ++row) {
        const DacInfo &device = devices.at(row);
        const bool chosen = device.url() == chosenUrl;
        const QString cells[7] = {
            protocolText(device.protocol),
            device.name,
            device.protocol == QLatin1String("helios") ? tr("USB: %1").arg(device.host)
                                                       : QStringLiteral("%1:%2").arg(device.host).arg(device.port)
                    + (device.service > 0 ? QLatin1Char('/') + QString::number(device.service) : QString()),
            device.firmware,
            device.maxRate > 0 ? tr("%1 points/s").arg(locale.toString(qlonglong(device.maxRate))) : QString(),
            device.bufferCapacity > 0 ? tr("%1 points").arg(locale.toString(device.bufferCapacity)) : QString(),
            chosen ? tr("In use: %1").arg(chosenState) : stateText(device.state),
        };
        for (int column = 0; column < 7; ++column) {
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            if (item->text() != cells[column]) {
                item->setText(cells[column]);
                changed = true;
            }
            if (item->font().bold() != chosen) {
                QFont font = item->font();
                font.setBold(chosen);
                item->setFont(font);
                changed = true;
            }
            // A unit that takes no output (offline, occupied, ...) is
            // listed, but cannot be chosen.
            static const Qt::ItemFlags usual = QTableWidgetItem().flags();
            const Qt::ItemFlags flags
                = !device.offersOutput() && !chosen ? usual & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable) : usual;
            if (item->flags() != flags)
                item->setFlags(flags);
        }
    }
    if (changed)
        m_table->resizeColumnsToContents();
    const DacInfo *nowSelected = selectedDevice();
    if (!nowSelected || nowSelected->url() != keep)
        selectDevice(keep);
    updateButtons();
}

void LaserDevicesDialog::setNote(const QString &text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

void LaserDevicesDialog::setReconnectEnabled(bool enabled)
{
    m_reconnect->setEnabled(enabled);
    m_stopUsing->setEnabled(enabled);
}

const DacInfo *LaserDevicesDialog::selectedDevice() const
{
    const QList<QTableWidgetItem *> items = m_table->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int row = items.first()->row();
    if (row < 0 || row >= m_devices.size())
        return nullptr;
    const DacInfo &device = m_devices.at(row);
    return device.offersOutput() || device.url() == m_chosenUrl ? &device : nullptr;
}

void LaserDevicesDialog::selectDevice(const QString &url)
{
    m_table->clearSelection();
    for (int row = 0; row < m_devices.size(); ++row) {
        if (m_devices.at(row).url() == url) {
            m_table->selectRow(row);
            break;
        }
    }
}

void LaserDevicesDialog::updateButtons()
{
    m_use->setEnabled(selectedDevice() != nullptr);
}
