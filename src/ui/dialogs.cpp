#include "ui/dialogs.h"

#include <QMessageBox>

namespace Dialogs {

namespace {
CriticalHandler &criticalHandler()
{
    static CriticalHandler handler;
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

} // namespace Dialogs
