// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framestats.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>
#include <QStringList>

#include <vector>

// The rows of the Analysis window: the scan figures of every frame, row k
// for frame k, at the scan rate the model is given. Texts are made when the
// table asks for them; sorting uses numbers (sortKey), never texts.
class AnalysisTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        FrameColumn,
        PointsColumn,
        LitColumn,
        BlankedColumn,
        LitBlackColumn,
        MinXColumn,
        MaxXColumn,
        MinYColumn,
        MaxYColumn,
        MinZColumn,
        MaxZColumn,
        LitPathColumn,
        BlankedPathColumn,
        LongestMoveColumn,
        LongestDwellColumn,
        ScanMsColumn,
        RefreshHzColumn,
        WarningsColumn,
        ColumnCount
    };

    explicit AnalysisTableModel(QObject *parent = nullptr);

    void setFigures(std::vector<FrameStats::Figures> figures);
    void clear();
    void setScanRate(int scanRate);
    int scanRate() const { return m_scanRate; }

    // The figures of a frame, null for a frame without row.
    const FrameStats::Figures *figures(int frame) const;
    unsigned warnings(int frame) const;
    // The text of one cell as the table shows it.
    QString cellText(int row, int column) const;
    // The number a column is sorted by: exact, and for "-" below every value.
    double sortKey(int row, int column) const;

    // The warnings in words, in their order.
    static QStringList warningWords(unsigned warnings);
    // Numbers as the window shows them: in the user's locale (its decimal
    // point, its digits), without group separators so that columns stay
    // narrow; the command line keeps its fixed format.
    static QLocale figureLocale();
    static QString numberText(qint64 value);
    // The scan time in milliseconds, three decimals.
    static QString scanMsText(int points, int scanRate);
    // The refresh rate in hertz, one decimal (two digits below 1 Hz); "-"
    // for a frame without points.
    static QString refreshHzText(int points, int scanRate);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<FrameStats::Figures> m_figures;
    mutable QIcon m_warningIcon; // made when first asked for
    int m_scanRate = FrameStats::DefaultScanRate;
};
