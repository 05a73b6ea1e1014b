// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/infotablemodel.h"

#include <QCoreApplication>

InfoTableModel::InfoTableModel(QObject *parent)
    : QAbstractTableModel(parent)
      // The ILDA reader adds a row for every section; a palette section adds no
      // frame, and this is the text its row carries.
      ,
      m_paletteFormat(QCoreApplication::translate("QObject", "2 = Color Palette for Indexed Color Frames"))
{
}

void InfoTableModel::clear()
{
    if (m_rows.isEmpty()) {
        m_frameRows.clear();
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_rows.squeeze();
    m_frameRows.clear();
    m_frameRows.squeeze();
    endResetModel();
}

void InfoTableModel::addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                            const QString &projector)
{
    // Room first: a load that runs out of memory here then leaves the model
    // as it was, not in the middle of an insertion.
    if (m_rows.size() == m_rows.capacity())
        m_rows.reserve(m_rows.size() * 2 + 64);
    if (m_frameRows.size() == m_frameRows.capacity())
        m_frameRows.reserve(m_frameRows.size() * 2 + 64);
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    int frame = -1;
    if (format != m_paletteFormat) {
        frame = int(m_frameRows.size());
        m_frameRows.append(at);
    }
    m_rows.append(Row{format, name, company, records, projector, frame});
    endInsertRows();
}

int InfoTableModel::frameOfRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return -1;
    return m_rows.at(row).frame;
}

int InfoTableModel::rowOfFrame(int frame) const
{
    if (frame < 0 || frame >= m_frameRows.size())
        return -1;
    return m_frameRows.at(frame);
}

QString InfoTableModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    const Row &r = m_rows.at(row);
    switch (column) {
    case FormatColumn:
        return r.format;
    case NameColumn:
        return r.name;
    case CompanyColumn:
        return r.company;
    case RecordsColumn:
        return QStringLiteral("%1").arg(r.records, 0, 10);
    case ProjectorColumn:
        return r.projector;
    default:
        return QString();
    }
}

int InfoTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InfoTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InfoTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cellText(index.row(), index.column());
}

QVariant InfoTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case FormatColumn:
        return QCoreApplication::translate("InfoWindow", "Format");
    case NameColumn:
        return QCoreApplication::translate("InfoWindow", "Name");
    case CompanyColumn:
        return QCoreApplication::translate("InfoWindow", "Company");
    case RecordsColumn:
        return QCoreApplication::translate("InfoWindow", "Records");
    case ProjectorColumn:
        return QCoreApplication::translate("InfoWindow", "Projector");
    default:
        return QVariant();
    }
}

Qt::ItemFlags InfoTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
