#include "support/testfiles.h"

#include "model/framedocument.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TestFiles::TestFiles()
{
    QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
}

QString TestFiles::write(const QString &relativePath, const QByteArray &bytes)
{
    const QString full = path(relativePath);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(full));
    return full;
}

QString TestFiles::path(const QString &relativePath) const
{
    return relativePath.isEmpty() ? m_dir.path() : m_dir.filePath(relativePath);
}

QString loadReportingMessage(FrameDocument &document, const QString &fileName, InfoWindow &infoWindow)
{
    QString message;
    int boxes = 0;
    const Dialogs::CriticalHandler previous =
        Dialogs::setCriticalHandler([&](QWidget *, const QString &title, const QString &text) {
            ++boxes;
            if (title != QLatin1String("Quorvane"))
                qWarning("message box titled %s", qPrintable(title));
            message = text;
        });
    const bool loaded = document.load(fileName, infoWindow, nullptr);
    Dialogs::setCriticalHandler(previous);
    if (loaded != message.isEmpty() || boxes > 1)
        qWarning("load() returned %d after %d message boxes", loaded, boxes);
    return message;
}
