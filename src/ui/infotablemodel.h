// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

// The rows of the Information window: one per section or picture that a
// reader found. Each row keeps its five texts (the record count as a number);
// texts that repeat from row to row, such as the format, share their storage,
// so files with a hundred thousand rows stay small and fast to load.
class InfoTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { FormatColumn, NameColumn, CompanyColumn, RecordsColumn, ProjectorColumn, ColumnCount };

    struct Row
    {
        QString format;
        QString name;
        QString company;
        quint16 records = 0;
        QString projector;
        int frame = -1; // the frame this row stands for, -1 for none
    };

    explicit InfoTableModel(QObject *parent = nullptr);

    void clear();
    void addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                const QString &projector);
    const Row &row(int index) const { return m_rows.at(index); }
    // Rows and frames pair in reading order, except that a palette section's
    // row stands for no frame. frameOfRow() gives -1 for such a row and for a
    // row that does not exist; rowOfFrame() gives -1 for a frame without row.
    int frameOfRow(int row) const;
    int rowOfFrame(int frame) const;
    // The text of one cell, as the table shows it.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVector<Row> m_rows;
    QVector<int> m_frameRows; // the row of each frame, in frame order
    QString m_paletteFormat;  // the format text of palette rows, as the reader writes it
};

// Rows hold only implicitly shared strings and numbers: a growing list may
// move them instead of copying each one.
Q_DECLARE_TYPEINFO(InfoTableModel::Row, Q_RELOCATABLE_TYPE);
