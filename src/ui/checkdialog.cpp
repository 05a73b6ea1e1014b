// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/checkdialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds everything from report once and updates nothing later, so a different report needs a new
// dialog.
CheckDialog::CheckDialog(const QString &fileName, const IldaChecker::Report &report, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Check File - %1").arg(QFileInfo(fileName).fileName()));
    auto *layout = new QVBoxLayout(this);

    m_summary = new QLabel(report.findings.isEmpty() ? tr("No problems found.") : IldaChecker::summary(report), this);
    layout->addWidget(m_summary);

    // The row count is set from the findings up front, so the loop below only fills existing rows
    // with setItem and never adds one.
    m_table = new QTableWidget(int(report.findings.size()), 3, this);
    m_table->setHorizontalHeaderLabels({tr("Offset"), tr("Kind"), tr("Text")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Every column as wide as its texts, whatever the language: a finding
    // is never cut (the view scrolls sideways instead).
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideNone);
    for (int row = 0; row < report.findings.size(); ++row) {
        const IldaChecker::Finding &finding = report.findings.at(row);
        auto *offset = new QTableWidgetItem(QString::number(finding.offset));
        offset->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 0, offset);
        m_table->setItem(row, 1, new QTableWidgetItem(IldaChecker::kindText(finding.kind)));
        auto *text = new QTableWidgetItem(finding.text);
        // The full text also goes in the tooltip, for when the window is narrower than this
        // column.
        text->setToolTip(finding.text);
        m_table->setItem(row, 2, text);
    }
    // This has to run after every item is in place, since it measures the texts present; with
    // elision and wrapping off, the widest text sets each column's width.
    for (int column = 0; column < m_table->columnCount(); ++column)
        m_table->resizeColumnToContents(column);
    // With no findings, only the summary and the Close button show.
    m_table->setVisible(!report.findings.isEmpty());
    layout->addWidget(m_table, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close carries the reject role, so it closes the dialog the same way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(report.findings.isEmpty() ? QSize(360, 120) : QSize(760, 420));
}
