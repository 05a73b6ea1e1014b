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
    };

    explicit InfoTableModel(QObject *parent = nullptr);

    void clear();
    void addRow(const QString &format, const QString &name, const QString &company, quint16 records,
                const QString &projector);
    const Row &row(int index) const { return m_rows.at(index); }
    // The text of one cell, as the table shows it.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVector<Row> m_rows;
};
