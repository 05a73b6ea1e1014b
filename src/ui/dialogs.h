#pragma once

#include <QString>

#include <functional>

class QPixmap;
class QWidget;

// The program's modal message boxes go through here, so that tests and the
// command-line tools can answer them without a blocking dialog.
namespace Dialogs {

using CriticalHandler = std::function<void(QWidget *parent, const QString &title, const QString &text)>;

// Shows a modal critical message box with a single OK button and no default
// button, or hands the message to the installed handler instead.
void critical(QWidget *parent, const QString &title, const QString &text);

// Installs handler for every following critical(); an empty handler restores
// the real message box. Returns the handler that was installed before.
CriticalHandler setCriticalHandler(CriticalHandler handler);

using OpenFileNameHandler =
    std::function<QString(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)>;

// Asks for one existing file with the platform's file dialog (no selected
// filter result, no options), or lets the installed handler answer. An empty
// result means the user cancelled.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);
OpenFileNameHandler setOpenFileNameHandler(OpenFileNameHandler handler);

using AboutHandler = std::function<void(QWidget *parent, const QString &title, const QString &text, const QPixmap &icon)>;

// Shows a modal message box with the given icon and a single OK button, or
// hands it to the installed handler instead.
void about(QWidget *parent, const QString &title, const QString &text, const QPixmap &icon);
AboutHandler setAboutHandler(AboutHandler handler);

// Makes failed loads of the document show their message in a critical box
// titled "Quorvane" over the window that asked for the load.
void showLoadErrorsInBoxes();

} // namespace Dialogs
