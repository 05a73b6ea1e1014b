// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "fuzzsupport.h"

#include "model/framedocument.h"
#include "model/inforowsink.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Fuzz {

namespace {
QString lastMessage;

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        fail("fatal Qt message", message);
}
} // namespace

void initialize()
{
    static QCoreApplication *app = nullptr;
    if (app)
        return;
    qInstallMessageHandler(quiet);
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    app = new QCoreApplication(argc, argv);
    FrameDocument::setErrorReporter([](QWidget *, const QString &text) { lastMessage = text; });
}

QString scratchDir()
{
    static QTemporaryDir *dir = nullptr;
    if (!dir) {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        dir = new QTemporaryDir(base + QStringLiteral("/quorvane-fuzz-XXXXXX"));
        if (!dir->isValid())
            fail("cannot make a scratch folder");
    }
    return dir->path();
}

QString writeFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write a scratch file", path);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

InfoRowList &rows()
{
    static InfoRowList *list = new InfoRowList;
    return *list;
}

void checkFrames(const FrameDocument &document)
{
    for (const Frame &frame : document.frames()) {
        if (frame.pointCount() < 0 || frame.pointCount() > Frame::MaxPoints)
            fail("frame with an impossible point count");
    }
}

const QStringList &ildaMessages()
{
    static const QStringList messages = {
        QStringLiteral("No ILDA header found!"),
        QStringLiteral("Error reading file!"),
        QStringLiteral("Invalid ILDA header!"),
        QStringLiteral("Unknown format (*"),
        QStringLiteral("Invalid data section (Format 0)!"),
        QStringLiteral("Invalid data section (Format 1)!"),
        QStringLiteral("Invalid data section (Format 2)!"),
        QStringLiteral("Invalid data section (Format 4)!"),
        QStringLiteral("Invalid data section (Format 5)!"),
    };
    return messages;
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

void loadAndCheck(const QByteArray &bytes, const QString &name, const QStringList &allowedMessages)
{
    FrameDocument &document = FrameDocument::instance();
    lastMessage.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        fail("cannot open a buffer");
    const bool loaded = document.load(buffer, name, rows(), nullptr);
    checkFrames(document);
    if (loaded) {
        if (!lastMessage.isEmpty())
            fail("a message box after a successful load", lastMessage);
        return;
    }
    if (document.frameCount() != 0 || rows().rowCount() != 0 || document.currentIndex() != 0)
        fail("a failed load left frames or rows");
    for (const QString &allowed : allowedMessages) {
        if (allowed.endsWith(QLatin1Char('*')) ? lastMessage.startsWith(allowed.chopped(1)) : lastMessage == allowed)
            return;
    }
    fail("an unexpected message", lastMessage);
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace Fuzz

// The system's font configuration keeps a few allocations for the life of
// the process; they are not ours to find.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
