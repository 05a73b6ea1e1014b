// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/infowindow.h"

#include "ui/infotablemodel.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

InfoWindow::InfoWindow() : QWidget(nullptr), m_model(new InfoTableModel(this)), m_table(new QTableView(this))
{
    setGeometry(50, 50, 600, 500);
    setMinimumSize(200, 100);

    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setHighlightSections(false);

    clear();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    setLayout(layout);

    if (QItemSelectionModel *selection = m_table->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentRowChanged, this, &InfoWindow::currentRowChanged);
    }
}

InfoWindow::~InfoWindow() = default;

void InfoWindow::clear()
{
    m_model->clear();
}

void InfoWindow::addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                        const QString &projector)
{
    m_model->addRow(format, name, company, records, projector);
}

void InfoWindow::selectRow(int row)
{
    if (!m_table)
        return;
    m_reportRowChanges = false;
    m_table->selectRow(row);
    m_reportRowChanges = true;
}

int InfoWindow::frameOfRow(int row) const
{
    return m_model->frameOfRow(row);
}

int InfoWindow::rowOfFrame(int frame) const
{
    return m_model->rowOfFrame(frame);
}

int InfoWindow::rowCount() const
{
    return m_model->rowCount();
}

QString InfoWindow::cellText(int row, int column) const
{
    return m_model->cellText(row, column);
}

void InfoWindow::closeEvent(QCloseEvent *event)
{
    emit widgetClosed();
    event->accept();
}

void InfoWindow::currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    if (!m_reportRowChanges)
        return;
    const int row = current.row();
    if (row < 0)
        return;
    if (row < m_model->rowCount())
        emit selectionChanged(row);
}
