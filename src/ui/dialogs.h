#pragma once

#include <QString>

#include <functional>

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

} // namespace Dialogs
