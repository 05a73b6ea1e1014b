// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Full screen, the Information window commands and the About box.
#include "ui/mainwindow.h"

#include "ui/desktopcontroller.h"

#include "ui/dialogs.h"

#include <QAction>
#include <QPixmap>

void MainWindow::toggleFullScreen()
{
    // XOR flips only the full-screen flag and keeps the other state bits, such as maximized, so
    // leaving full screen returns the window to the state it had before.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void MainWindow::quitFullScreen()
{
    // Only the full-screen bit is cleared, and only when it is set; any other state flags stay as
    // they are.
    if (windowState() & Qt::WindowFullScreen)
        setWindowState(windowState() & ~Qt::WindowFullScreen);
}

void MainWindow::showInfoWindow()
{
    desktop->placeToolWindow(infoWindow);
    // show() alone leaves a minimized window minimized, so showNormal() is needed to bring it
    // back.
    if (infoWindow.isMinimized())
        infoWindow.showNormal();
    else
        infoWindow.show();
    infoWindow.raise();
    infoWindow.activateWindow();
}

void MainWindow::optionsShowInformation()
{
    if (optionsShowInformationAction->isChecked())
        showInfoWindow();
    else
        infoWindow.close();
}

void MainWindow::openInfoWindow()
{
    optionsShowInformationAction->setChecked(true);
    showInfoWindow();
}

void MainWindow::infoWindowClosed()
{
    // The menu item follows the closed window, and the tool window's placement is handed to the
    // desktop controller to keep.
    optionsShowInformationAction->setChecked(false);
    desktop->saveToolWindow(infoWindow);
}

QString MainWindow::compilerText()
{
#if defined(__clang__)
    // Clang also defines __GNUC__, so it has to be tested first or it would be reported as GCC.
    return QStringLiteral("Clang %1.%2.%3").arg(__clang_major__).arg(__clang_minor__).arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_FULL_VER)
    return QStringLiteral("MSVC %1").arg(_MSC_FULL_VER);
#else
    return QStringLiteral("Unknown compiler");
#endif
}

QString MainWindow::aboutText()
{
    // qVersion() gives the Qt version found at run time. The bit count is the pointer size in
    // bytes times eight, for example 8 bytes giving 64.
    return tr("Quorvane 2024/11/05") + QLatin1Char('\n')
        + tr("Qt %1 - %2 - %3 bit")
              .arg(QLatin1String(qVersion()), compilerText(), QString::number(QT_POINTER_SIZE * 8));
}

void MainWindow::helpAbout()
{
    Dialogs::about(this, tr("About Quorvane"), aboutText(), QPixmap(QStringLiteral(":/res/Quorvane.png")));
}
