// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "model/inforowsink.h"

// Defined out of line, so that the sink's virtual table is emitted in this one translation unit.
InfoRowSink::~InfoRowSink() = default;

void InfoRowList::clear()
{
    // Assigning a fresh list releases the old buffer, where clearing in place could keep the
    // capacity a large file needed.
    m_rows = QList<InfoRow>();
}

void InfoRowList::addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                         const QString &projector)
{
    m_rows.append(InfoRow{format, name, company, records, projector});
}

QString InfoRowList::cellText(int row, int column) const
{
    // A row out of range gives an empty cell, as an unknown column does.
    if (row < 0 || row >= m_rows.size())
        return QString();
    const InfoRow &r = m_rows.at(row);
    switch (column) {
    case 0:
        return r.format;
    case 1:
        return r.name;
    case 2:
        return r.company;
    case 3:
        // records is a quint16, so the cell shows 0 to 65535.
        return QString::number(r.records);
    case 4:
        return r.projector;
    default:
        return QString();
    }
}
