// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/analysistablemodel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QStyle>

#include <limits>

namespace {

// Minus infinity sorts below every real value, so "-" cells and rows without figures come first in
// ascending order and last in descending.
constexpr double NoValue = -std::numeric_limits<double>::infinity();

} // namespace

AnalysisTableModel::AnalysisTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void AnalysisTableModel::setFigures(std::vector<FrameStats::Figures> figures)
{
    // A full reset, not row inserts: the whole vector is swapped, and the proxy and view rebuild
    // their rows from it.
    beginResetModel();
    m_figures = std::move(figures);
    endResetModel();
}

void AnalysisTableModel::clear()
{
    // Already empty: returns without signalling a reset, so views and the proxy are left as they
    // are.
    if (m_figures.empty())
        return;
    beginResetModel();
    // Assigning a fresh vector also gives its memory back, which clear() would keep.
    m_figures = std::vector<FrameStats::Figures>();
    endResetModel();
}

void AnalysisTableModel::setScanRate(int scanRate)
{
    if (scanRate == m_scanRate)
        return;
    m_scanRate = scanRate;
    // Only ScanMsColumn to WarningsColumn depend on the rate. Skipped when empty, where rowCount()
    // - 1 would be -1 and the index invalid.
    if (!m_figures.empty())
        emit dataChanged(index(0, ScanMsColumn), index(rowCount() - 1, WarningsColumn));
}

const FrameStats::Figures *AnalysisTableModel::figures(int frame) const
{
    // After the sign check, the size_t cast lets one comparison reject frames past the last row.
    if (frame < 0 || size_t(frame) >= m_figures.size())
        return nullptr;
    return &m_figures[size_t(frame)];
}

unsigned AnalysisTableModel::warnings(int frame) const
{
    const FrameStats::Figures *f = figures(frame);
    // A frame without a row counts as having no warnings, so the warnings filter hides it.
    return f ? FrameStats::warnings(*f, m_scanRate) : 0u;
}

QStringList AnalysisTableModel::warningWords(unsigned warnings)
{
    QStringList words;
    // The order of these checks is the order of the words in the cell, the tooltip and the status
    // bar.
    if (warnings & FrameStats::StaticBeam)
        words << QCoreApplication::translate("AnalysisWindow", "Static beam");
    if (warnings & FrameStats::Flicker)
        words << QCoreApplication::translate("AnalysisWindow", "Flicker below 25 Hz");
    if (warnings & FrameStats::LongJump)
        words << QCoreApplication::translate("AnalysisWindow", "Jump over half the field");
    if (warnings & FrameStats::LitBlack)
        words << QCoreApplication::translate("AnalysisWindow", "Lit points without colour");
    return words;
}

QLocale AnalysisTableModel::figureLocale()
{
    QLocale locale;
    // With the separator omitted, 100000 prints as 100000 rather than 100,000, keeping the columns
    // narrow.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QString AnalysisTableModel::numberText(qint64 value)
{
    return figureLocale().toString(value);
}

// The scan time arrives in whole microseconds; dividing by 1000 with three decimals prints e.g.
// 12345 µs as 12.345 ms in an English locale.
QString AnalysisTableModel::scanMsText(int points, int scanRate)
{
    // Far below half the last decimal from the exact value: printing rounds
    // to the digits the command line writes.
    return figureLocale().toString(double(FrameStats::scanMicroseconds(points, scanRate)) / 1000.0, 'f', 3);
}

QString AnalysisTableModel::refreshHzText(int points, int scanRate)
{
    // Also keeps the division by points below away from zero.
    if (points <= 0)
        return QStringLiteral("-");
    // Whole tenths as the command line rounds them; below 1 Hz two digits,
    // where tenths would say nothing.
    const qint64 tenths = FrameStats::refreshDeciHertz(points, scanRate);
    if (tenths < 10)
        return figureLocale().toString(double(scanRate) / points, 'g', 2);
    // Otherwise the rounded tenths, e.g. 253, print as 25.3.
    return figureLocale().toString(double(tenths) / 10.0, 'f', 1);
}

QString AnalysisTableModel::cellText(int row, int column) const
{
    const FrameStats::Figures *f = figures(row);
    if (!f)
        return QString();
    // A frame without points has no bounding box: its minimum and maximum cells show "-".
    const bool box = f->points > 0;
    switch (column) {
    case FrameColumn:
        // Shown counting from 1; rows, frame indexes and the sort key count from 0.
        return numberText(row + 1);
    case PointsColumn:
        return numberText(f->points);
    case LitColumn:
        return numberText(f->lit);
    case BlankedColumn:
        return numberText(f->blanked());
    case LitBlackColumn:
        return numberText(f->litBlack);
    case MinXColumn:
        return box ? numberText(f->minX) : QStringLiteral("-");
    case MaxXColumn:
        return box ? numberText(f->maxX) : QStringLiteral("-");
    case MinYColumn:
        return box ? numberText(f->minY) : QStringLiteral("-");
    case MaxYColumn:
        return box ? numberText(f->maxY) : QStringLiteral("-");
    case MinZColumn:
        return box ? numberText(f->minZ) : QStringLiteral("-");
    case MaxZColumn:
        return box ? numberText(f->maxZ) : QStringLiteral("-");
    case LitPathColumn:
        return numberText(f->litPath);
    case BlankedPathColumn:
        return numberText(f->blankedPath);
    case LongestMoveColumn:
        return numberText(f->longestMove);
    case LongestDwellColumn:
        return numberText(f->longestDwell);
    case ScanMsColumn:
        return scanMsText(f->points, m_scanRate);
    case RefreshHzColumn:
        return refreshHzText(f->points, m_scanRate);
    case WarningsColumn:
        return warningWords(FrameStats::warnings(*f, m_scanRate)).join(QStringLiteral(", "));
    default:
        return QString();
    }
}

double AnalysisTableModel::sortKey(int row, int column) const
{
    const FrameStats::Figures *f = figures(row);
    if (!f)
        return NoValue;
    const bool box = f->points > 0;
    switch (column) {
    case FrameColumn:
        return row;
    // Scan ms sorts by points: at one rate for all rows the order is the same, and whole numbers
    // compare exactly.
    case PointsColumn:
    case ScanMsColumn: // the scan time grows with the points, exactly
        return f->points;
    case LitColumn:
        return f->lit;
    case BlankedColumn:
        return f->blanked();
    case LitBlackColumn:
        return f->litBlack;
    case MinXColumn:
        return box ? f->minX : NoValue;
    case MaxXColumn:
        return box ? f->maxX : NoValue;
    case MinYColumn:
        return box ? f->minY : NoValue;
    case MaxYColumn:
        return box ? f->maxY : NoValue;
    case MinZColumn:
        return box ? f->minZ : NoValue;
    case MaxZColumn:
        return box ? f->maxZ : NoValue;
    case LitPathColumn:
        return double(f->litPath);
    case BlankedPathColumn:
        return double(f->blankedPath);
    case LongestMoveColumn:
        return double(f->longestMove);
    case LongestDwellColumn:
        return f->longestDwell;
    case RefreshHzColumn: // falls as the points grow; a frame without points has none
        // Negated so that ascending order is ascending rate: 2000 points (key -2000) sorts before
        // 1000 points (key -1000), whose refresh is faster.
        return box ? -double(f->points) : NoValue;
    case WarningsColumn: {
        // The first warning of the list weighs most: a static beam sorts
        // above any number of the others.
        const unsigned warnings = FrameStats::warnings(*f, m_scanRate);
        unsigned key = 0;
        // Bit i becomes bit WarningCount-1-i: with a WarningCount of 4, bit 0 alone gives key 8
        // while bits 1 to 3 together give only 7.
        for (int i = 0; i < FrameStats::WarningCount; ++i) {
            if (warnings & (1u << i))
                key |= 1u << (FrameStats::WarningCount - 1 - i);
        }
        return key;
    }
    default:
        return NoValue;
    }
}

int AnalysisTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children, as Qt expects of table models.
    return parent.isValid() ? 0 : int(m_figures.size());
}

int AnalysisTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnalysisTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Numbers align right so their digits line up; the warning words read from the left.
        return index.column() == WarningsColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::DecorationRole:
        if (index.column() != WarningsColumn || warnings(index.row()) == 0)
            return QVariant();
        // Fetched from the style on the first row that has warnings, then kept in the mutable
        // member.
        if (m_warningIcon.isNull())
            m_warningIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return m_warningIcon;
    case Qt::ToolTipRole:
        if (index.column() == WarningsColumn)
            return warningWords(warnings(index.row())).join(QLatin1Char('\n'));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant AnalysisTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // No row titles: the window hides the vertical header.
    if (orientation == Qt::Vertical)
        return QVariant();
    // QT_TRANSLATE_NOOP only marks the titles for translation; translate below looks each up at
    // run time, in the same context as warningWords.
    static const char *const titles[ColumnCount] = {
        QT_TRANSLATE_NOOP("AnalysisWindow", "Frame"),         QT_TRANSLATE_NOOP("AnalysisWindow", "Points"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Lit"),           QT_TRANSLATE_NOOP("AnalysisWindow", "Blanked"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Lit black"),     QT_TRANSLATE_NOOP("AnalysisWindow", "Min X"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Max X"),         QT_TRANSLATE_NOOP("AnalysisWindow", "Min Y"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Max Y"),         QT_TRANSLATE_NOOP("AnalysisWindow", "Min Z"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Max Z"),         QT_TRANSLATE_NOOP("AnalysisWindow", "Lit path"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Blanked path"),  QT_TRANSLATE_NOOP("AnalysisWindow", "Longest move"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Longest dwell"), QT_TRANSLATE_NOOP("AnalysisWindow", "Scan ms"),
        QT_TRANSLATE_NOOP("AnalysisWindow", "Refresh Hz"),    QT_TRANSLATE_NOOP("AnalysisWindow", "Warnings"),
    };
    // Checked before titles is indexed, as it has exactly ColumnCount entries.
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return QCoreApplication::translate("AnalysisWindow", titles[section]);
}

Qt::ItemFlags AnalysisTableModel::flags(const QModelIndex &index) const
{
    // Selectable for picking a frame, never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
