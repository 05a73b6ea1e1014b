// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "model/framestats.h"

#include <QSortFilterProxyModel>
#include <QWidget>

#include <vector>

class AnalysisTableModel;
class ElidedLabel;
class QCheckBox;
class QLabel;
class QModelIndex;
class QTableView;

// Sorts the analysis rows by their numbers and, when asked, keeps only the
// frames with warnings.
class AnalysisFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AnalysisFilterModel(QObject *parent = nullptr);

    void setOnlyWarnings(bool only);
    bool onlyWarnings() const { return m_onlyWarnings; }
    // Whether the filter may have changed its mind about rows after the
    // source's warnings changed.
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool m_onlyWarnings = false;
};

// The Analysis window: the scan figures and warnings of every frame in a
// sortable table. A row the user makes current is reported with
// frameSelected(); selectFrame() moves the selection without reporting it,
// so the main window and this table never chase each other.
class AnalysisWindow : public QWidget
{
    Q_OBJECT

public:
    AnalysisWindow();
    ~AnalysisWindow() override;

    // A new load: no rows until setFigures() brings them.
    void clear();
    void setFigures(std::vector<FrameStats::Figures> figures);
    void setScanRate(int scanRate);
    // Selects the row of frame (-1: none) and keeps it selected through
    // sorting and filtering; reports nothing.
    void selectFrame(int frame);

    // Whether the figures of the loaded file are in.
    bool hasFigures() const { return m_hasFigures; }
    const FrameStats::Figures *figures(int frame) const;

    QTableView *tableView() const { return m_table; }
    QCheckBox *onlyWarningsBox() const { return m_onlyWarnings; }
    AnalysisTableModel *model() const { return m_model; }
    AnalysisFilterModel *filterModel() const { return m_filter; }

signals:
    void frameSelected(int frame);
    void widgetClosed();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void onlyWarningsToggled(bool only);

private:
    // Runs a change of rows without reporting the moves of the current row
    // it causes, then selects the current frame's row again.
    template <typename Change> void quietly(Change change);

    AnalysisTableModel *m_model;
    AnalysisFilterModel *m_filter;
    QCheckBox *m_onlyWarnings;
    QTableView *m_table;
    int m_frame = -1;
    bool m_hasFigures = false;
    bool m_reportRowChanges = true;
};

// The current frame's figures in the status bar: points, scan time and
// refresh rate at the scan rate, and a warning icon whose tooltip names the
// warnings. It keeps one width whatever it shows, so the slider beside it
// never moves; figures too long for it are shortened at a group's end, the
// whole in their tooltip.
class FrameFiguresLabel : public QWidget
{
    Q_OBJECT

public:
    explicit FrameFiguresLabel(QWidget *parent = nullptr);

    // figures null: no frame.
    void setFigures(const FrameStats::Figures *figures, int scanRate);
    // The figures in full, as the tooltip and screen readers have them.
    QString figuresText() const;
    // The frame's warnings, comma-separated; empty without warnings.
    QString warningsText() const;

private:
    void updateSample();

    ElidedLabel *m_figures;
    QLabel *m_icon;
    QString m_warnings;
};
