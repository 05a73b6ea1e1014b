// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QApplication>

// The application object. It turns the operating system's request to open a
// document in the running program into openFile().
class QuorvaneApp : public QApplication
{
    Q_OBJECT

public:
    QuorvaneApp(int &argc, char **argv);
    ~QuorvaneApp() override;

signals:
    void openFile(const QString &file);

protected:
    bool event(QEvent *e) override;
};
