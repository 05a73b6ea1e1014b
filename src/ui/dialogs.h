// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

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

using OpenFileNameHandler
    = std::function<QString(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)>;

// Asks for one existing file with the platform's file dialog (no selected
// filter result, no options), or lets the installed handler answer. An empty
// result means the user cancelled.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);
OpenFileNameHandler setOpenFileNameHandler(OpenFileNameHandler handler);

using SaveFileNameHandler = std::function<QString(QWidget *parent, const QString &caption, const QString &directory,
                                                  const QString &filter, QString *selectedFilter)>;

// Asks for a file name to write with the platform's file dialog, which does
// not ask about replacing a file itself (the caller does, with question()).
// selectedFilter holds the filter to start with and receives the one chosen.
// An empty result means the user cancelled.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter);
SaveFileNameHandler setSaveFileNameHandler(SaveFileNameHandler handler);

using QuestionHandler = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;

// Asks a yes-or-no question in a modal message box (No is the default);
// true for Yes.
bool question(QWidget *parent, const QString &title, const QString &text);
QuestionHandler setQuestionHandler(QuestionHandler handler);

using SaveOrCancelHandler = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;

// Warns before a save in a modal message box with Save and Cancel buttons
// (Cancel is the default); true for Save.
bool saveOrCancel(QWidget *parent, const QString &title, const QString &text);
SaveOrCancelHandler setSaveOrCancelHandler(SaveOrCancelHandler handler);

using AboutHandler
    = std::function<void(QWidget *parent, const QString &title, const QString &text, const QPixmap &icon)>;

// Shows a modal message box with the given icon and a single OK button, or
// hands it to the installed handler instead.
void about(QWidget *parent, const QString &title, const QString &text, const QPixmap &icon);
AboutHandler setAboutHandler(AboutHandler handler);

using IntegerHandler = std::function<int(QWidget *parent, const QString &title, const QString &label, int value,
                                         int minimum, int maximum, bool *ok)>;

// Asks for a whole number in minimum..maximum, starting at value, with a
// small modal input dialog, or lets the installed handler answer. *ok tells
// whether the user accepted; the result is value when not.
int getInteger(QWidget *parent, const QString &title, const QString &label, int value, int minimum, int maximum,
               bool *ok);
IntegerHandler setIntegerHandler(IntegerHandler handler);

// Makes failed loads of the document show their message in a critical box
// titled "Quorvane" over the window that asked for the load.
void showLoadErrorsInBoxes();

} // namespace Dialogs
