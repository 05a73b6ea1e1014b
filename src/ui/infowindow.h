// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/inforowsink.h"

#include <QWidget>

class InfoTableModel;
class QModelIndex;
class QTableView;

// The Information window: a table of every section or picture of the loaded
// file. A row the user makes current is reported with selectionChanged();
// selectRow() moves the selection without reporting it back, so the main
// window and this table never chase each other. The readers fill it through
// its row-sink side.
class InfoWindow : public QWidget, public InfoRowSink
{
    Q_OBJECT

public:
    InfoWindow();
    ~InfoWindow() override;

    void clear() override;
    void addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                const QString &projector) override;
    void selectRow(int row);

    // A palette section's row stands for no frame (-1); every other row
    // stands for the next frame, in order.
    int frameOfRow(int row) const;
    int rowOfFrame(int frame) const;

    int rowCount() const;
    QString cellText(int row, int column) const;
    QTableView *tableView() const { return m_table; }
    InfoTableModel *model() const { return m_model; }

signals:
    void selectionChanged(int row);
    void widgetClosed();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

private:
    InfoTableModel *m_model;
    QTableView *m_table;
    bool m_reportRowChanges = true;
};
