// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/dialogs.h"

#include "model/framedocument.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>

#include <utility>

namespace Dialogs {

namespace {
// Each handler is a function-local static, made on first use and kept for the rest of the run; an
// empty std::function means the real dialog is shown.
CriticalHandler &criticalHandler()
{
    static CriticalHandler handler;
    return handler;
}

OpenFileNameHandler &openFileNameHandler()
{
    static OpenFileNameHandler handler;
    return handler;
}

SaveFileNameHandler &saveFileNameHandler()
{
    static SaveFileNameHandler handler;
    return handler;
}

QuestionHandler &questionHandler()
{
    static QuestionHandler handler;
    return handler;
}

SaveOrCancelHandler &saveOrCancelHandler()
{
    static SaveOrCancelHandler handler;
    return handler;
}

AboutHandler &aboutHandler()
{
    static AboutHandler handler;
    return handler;
}

IntegerHandler &integerHandler()
{
    static IntegerHandler handler;
    return handler;
}
} // namespace

// An installed handler takes the message instead of the box, so no box opens at all.
void critical(QWidget *parent, const QString &title, const QString &text)
{
    if (const CriticalHandler &handler = criticalHandler()) {
        handler(parent, title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    box.exec();
}

CriticalHandler setCriticalHandler(CriticalHandler handler)
{
    // std::exchange stores the new handler and returns the old one, so a caller can put the
    // previous handler back when it is done; every setter below works the same way.
    return std::exchange(criticalHandler(), std::move(handler));
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    if (const OpenFileNameHandler &handler = openFileNameHandler())
        return handler(parent, caption, directory, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

OpenFileNameHandler setOpenFileNameHandler(OpenFileNameHandler handler)
{
    return std::exchange(openFileNameHandler(), std::move(handler));
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter)
{
    // The handler gets the same selectedFilter pointer and may write the chosen filter into it,
    // just as the dialog would.
    if (const SaveFileNameHandler &handler = saveFileNameHandler())
        return handler(parent, caption, directory, filter, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

SaveFileNameHandler setSaveFileNameHandler(SaveFileNameHandler handler)
{
    return std::exchange(saveFileNameHandler(), std::move(handler));
}

bool question(QWidget *parent, const QString &title, const QString &text)
{
    if (const QuestionHandler &handler = questionHandler())
        return handler(parent, title, text);
    // Only Yes gives true; any other answer gives false, including closing the box.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QuestionHandler setQuestionHandler(QuestionHandler handler)
{
    return std::exchange(questionHandler(), std::move(handler));
}

bool saveOrCancel(QWidget *parent, const QString &title, const QString &text)
{
    if (const SaveOrCancelHandler &handler = saveOrCancelHandler())
        return handler(parent, title, text);
    // Only Save gives true, so closing the box counts as cancelling the save.
    return QMessageBox::warning(parent, title, text, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Save;
}

SaveOrCancelHandler setSaveOrCancelHandler(SaveOrCancelHandler handler)
{
    return std::exchange(saveOrCancelHandler(), std::move(handler));
}

void about(QWidget *parent, const QString &title, const QString &text, const QPixmap &icon)
{
    if (const AboutHandler &handler = aboutHandler()) {
        handler(parent, title, text, icon);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setIconPixmap(icon);
    box.exec();
}

AboutHandler setAboutHandler(AboutHandler handler)
{
    return std::exchange(aboutHandler(), std::move(handler));
}

int getInteger(QWidget *parent, const QString &title, const QString &label, int value, int minimum, int maximum,
               bool *ok)
{
    // accepted starts false, so a handler that never writes through its ok pointer counts as a
    // refusal and value comes back.
    bool accepted = false;
    int result = value;
    if (const IntegerHandler &handler = integerHandler())
        result = handler(parent, title, label, value, minimum, maximum, &accepted);
    else
        result = QInputDialog::getInt(parent, title, label, value, minimum, maximum, 1, &accepted);
    if (ok)
        *ok = accepted;
    // A refused answer is dropped whatever was entered: with value 5, a handler that returns 9 but
    // leaves ok false still yields 5.
    return accepted ? result : value;
}

IntegerHandler setIntegerHandler(IntegerHandler handler)
{
    return std::exchange(integerHandler(), std::move(handler));
}

// This installs the document's error reporter for good; code that needs the message itself, such
// as a reload, swaps in its own reporter and restores this one afterwards.
void showLoadErrorsInBoxes()
{
    FrameDocument::setErrorReporter(
        [](QWidget *parent, const QString &message) { critical(parent, QStringLiteral("Quorvane"), message); });
}

} // namespace Dialogs
