// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "app/quorvaneapp.h"

#include <QFileOpenEvent>

QuorvaneApp::QuorvaneApp(int &argc, char **argv) : QApplication(argc, argv)
{
}

QuorvaneApp::~QuorvaneApp() = default;

bool QuorvaneApp::event(QEvent *e)
{
    if (e && e->type() == QEvent::FileOpen)
        emit openFile(static_cast<QFileOpenEvent *>(e)->file());
    // Passed on, not consumed: the toolkit may still want to see it.
    return QApplication::event(e);
}
