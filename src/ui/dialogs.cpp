#include "ui/dialogs.h"

#include "model/framedocument.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>

namespace Dialogs {

namespace {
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

AboutHandler &aboutHandler()
{
    static AboutHandler handler;
    return handler;
}
} // namespace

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
    CriticalHandler previous = std::move(criticalHandler());
    criticalHandler() = std::move(handler);
    return previous;
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    if (const OpenFileNameHandler &handler = openFileNameHandler())
        return handler(parent, caption, directory, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

OpenFileNameHandler setOpenFileNameHandler(OpenFileNameHandler handler)
{
    OpenFileNameHandler previous = std::move(openFileNameHandler());
    openFileNameHandler() = std::move(handler);
    return previous;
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
    AboutHandler previous = std::move(aboutHandler());
    aboutHandler() = std::move(handler);
    return previous;
}

void showLoadErrorsInBoxes()
{
    FrameDocument::setErrorReporter(
        [](QWidget *parent, const QString &message) { critical(parent, QStringLiteral("Quorvane"), message); });
}

} // namespace Dialogs
