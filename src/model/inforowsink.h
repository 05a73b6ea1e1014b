// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QList>
#include <QString>

// Where the readers put the rows of the Information table, one per section
// or picture they read. The Information window is one such sink; the
// command-line tools, the tests and the fuzz targets collect rows in an
// InfoRowList, without any widget.
class InfoRowSink
{
public:
    virtual ~InfoRowSink();

    virtual void clear() = 0;
    virtual void addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                        const QString &projector)
        = 0;
};

struct InfoRow
{
    QString format;
    QString name;
    QString company;
    quint16 records = 0;
    QString projector;
};

// Strings and a number: a growing list may move rows instead of copying them.
Q_DECLARE_TYPEINFO(InfoRow, Q_RELOCATABLE_TYPE);

// Rows kept in a plain list.
class InfoRowList : public InfoRowSink
{
public:
    // Removes every row and gives the list's storage back.
    void clear() override;
    void addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                const QString &projector) override;

    int rowCount() const { return int(m_rows.size()); }
    const QList<InfoRow> &rows() const { return m_rows; }
    // The text of one cell as the Information window shows it: format, name,
    // company, records in decimal, projector (columns 0 to 4).
    QString cellText(int row, int column) const;

private:
    QList<InfoRow> m_rows;
};
