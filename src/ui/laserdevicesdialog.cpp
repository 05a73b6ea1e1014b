// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/laserdevicesdialog.h"

#include "model/printabletext.h"
#include "ui/analysistablemodel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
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
    // A text too long for its column ends in "…" (its tooltip holds it
    // whole), never wraps into a line the row has no room for.
    m_table->setWordWrap(false);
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
    connect(m_add, &QPushButton::clicked, this, &LaserDevicesDialog::enterAddress);
    // Enter in the field adds, and goes no further: never Use, never Close.
    m_address->installEventFilter(this);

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
    // Enter is Use's while a row is selected, and nobody's otherwise.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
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
    resize(defaultWidth(), 300);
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
        // Names, addresses and states came from the network: a control
        // character shows escaped, as --dacs prints it, and never splits a row.
        const QString cells[7] = {
            printableText(protocolText(device.protocol)),
            printableText(device.name),
            printableText(device.protocol == QLatin1String("helios")
                              ? tr("USB: %1").arg(device.host)
                              : QStringLiteral("%1:%2").arg(device.host).arg(device.port)
                                  + (device.service > 0 ? QLatin1Char('/') + QString::number(device.service)
                                                        : QString())),
            printableText(device.firmware),
            device.maxRate > 0 ? tr("%1 points/s").arg(locale.toString(qlonglong(device.maxRate))) : QString(),
            device.bufferCapacity > 0 ? tr("%1 points").arg(locale.toString(device.bufferCapacity)) : QString(),
            printableText(chosen ? tr("In use: %1").arg(chosenState) : stateText(device.state)),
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
            if (item->toolTip() != cells[column])
                item->setToolTip(cells[column]);
        }
    }
    if (changed)
        fitColumns();
    const DacInfo *nowSelected = selectedDevice();
    if (!nowSelected || nowSelected->url() != keep)
        selectDevice(keep);
    updateButtons();
}

int LaserDevicesDialog::defaultWidth()
{
    // Wide enough for a DAC that tells all about itself, in use (its row in
    // bold), in the language shown: measured on such a row, then taken away.
    ensurePolished();
    const QLocale locale = AnalysisTableModel::figureLocale();
    QString state;
    for (const char *key : {"e-stop", "cool-down", "warm-up", "malfunction"}) {
        const QString text = tr("In use: %1").arg(stateText(QLatin1String(key)));
        if (text.size() > state.size())
            state = text;
    }
    const QString samples[7] = {
        protocolText(QStringLiteral("etherdream")),
        QStringLiteral("Ether Dream 1a2b3c"),
        QStringLiteral("192.168.100.200:7765"),
        QStringLiteral("hw 2, sw 3"),
        tr("%1 points/s").arg(locale.toString(100000)),
        tr("%1 points").arg(locale.toString(30000)),
        state,
    };
    m_table->setRowCount(1);
    for (int column = 0; column < 7; ++column) {
        auto *item = new QTableWidgetItem(samples[column]);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        m_table->setItem(0, column, item);
    }
    m_table->resizeColumnsToContents();
    int width = 0;
    for (int column = 0; column < 7; ++column)
        width += m_table->columnWidth(column);
    m_table->setRowCount(0);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins(11, 11, 11, 11);
    width += margins.left() + margins.right() + 2 * m_table->frameWidth()
        + m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (const QScreen *screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    return std::max(width, 640);
}

void LaserDevicesDialog::fitColumns()
{
    m_table->resizeColumnsToContents();
    // What came from the network gives way, so that the State column stays
    // in view without scrolling: the widest of the name, the firmware, the
    // address and the state's own text (a fault's reason, say) first, each
    // down to its title's width; a shortened cell keeps the whole text in its
    // tooltip.
    QHeaderView *header = m_table->horizontalHeader();
    const int room = m_table->viewport()->width();
    const int candidates[] = {NameColumn, FirmwareColumn, AddressColumn, StateColumn};
    for (int round = 0; round < 32; ++round) {
        int used = 0;
        for (int c = 0; c < m_table->columnCount(); ++c)
            used += m_table->isColumnHidden(c) ? 0 : m_table->columnWidth(c);
        if (used <= room)
            break;
        // The widest gives way first, down to the next widest.
        int widest = -1;
        int next = 0;
        for (int column : candidates) {
            const int width = m_table->columnWidth(column);
            if (width <= header->sectionSizeHint(column))
                continue;
            if (widest < 0 || width > m_table->columnWidth(widest)) {
                if (widest >= 0)
                    next = std::max(next, m_table->columnWidth(widest));
                widest = column;
            } else {
                next = std::max(next, width);
            }
        }
        if (widest < 0)
            break;
        const int width = m_table->columnWidth(widest);
        const int least = std::max(width - (used - room), header->sectionSizeHint(widest));
        m_table->setColumnWidth(widest, next < width ? std::max(least, next) : least);
    }
}

void LaserDevicesDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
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
    const bool selected = selectedDevice() != nullptr;
    m_use->setEnabled(selected);
    m_use->setDefault(selected);
}

void LaserDevicesDialog::enterAddress()
{
    const QString text = m_address->text().trimmed();
    if (!text.isEmpty())
        emit addressEntered(text);
}

bool LaserDevicesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_address && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterAddress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
