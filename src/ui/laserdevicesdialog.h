// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "output/dacinfo.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Laser > Devices...: the DACs heard on the network and those entered by
// address, one row each, and the one in use. The dialog only shows and
// asks; LaserController decides (it owns the list, the settings and the
// connection).
class LaserDevicesDialog : public QDialog
{
    Q_OBJECT

public:
    enum Column { ProtocolColumn, NameColumn, AddressColumn, FirmwareColumn, MaxRateColumn, BufferColumn, StateColumn };

    explicit LaserDevicesDialog(QWidget *parent = nullptr);

    // Shows these devices; the one whose url is chosenUrl is marked as in
    // use, its state given by chosenState (the connection's, translated).
    // The selection stays on the same device where it is still listed.
    void setDevices(const QList<DacInfo> &devices, const QString &chosenUrl, const QString &chosenState);
    // A line under the table: why an address was refused, or that the
    // network cannot be listened to. Empty hides it.
    void setNote(const QString &text);
    // Whether Reconnect applies (a device is in use).
    void setReconnectEnabled(bool enabled);

    QTableWidget *table() const { return m_table; }
    // The device of the selected row, if any.
    const DacInfo *selectedDevice() const;
    void selectDevice(const QString &url);

    // The texts of a device's state key ("idle", "e-stop", ...) and of its
    // protocol for people.
    static QString stateText(const QString &state);
    static QString protocolText(const QString &protocol);

signals:
    void addressEntered(const QString &text);
    void useRequested(const DacInfo &device);
    void reconnectRequested();
    void stopUsingRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateButtons();
    void enterAddress();
    // The width that shows every column of a DAC that reports all.
    int defaultWidth();
    // The columns as wide as their texts, as far as the table's width
    // allows; the State column always in view.
    void fitColumns();

    QTableWidget *m_table = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_use = nullptr;
    QPushButton *m_reconnect = nullptr;
    QPushButton *m_stopUsing = nullptr;
    QLabel *m_note = nullptr;
    QList<DacInfo> m_devices;
    QString m_chosenUrl;
};
