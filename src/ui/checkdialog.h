// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include "formats/ildachecker.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// Shows what checking a file against the ILDA standard found: a table of
// offset, kind and text, one row per finding, under a summary line; or
// "No problems found.".
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    CheckDialog(const QString &fileName, const IldaChecker::Report &report, QWidget *parent = nullptr);

    QLabel *summaryLabel() const { return m_summary; }
    QTableWidget *table() const { return m_table; }

private:
    QLabel *m_summary = nullptr;
    QTableWidget *m_table = nullptr;
};
