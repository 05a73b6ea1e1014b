// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/testfiles.h"

#include "model/framedocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

TestFiles::TestFiles()
{
    // A failed check records the failure in the running test and returns from the constructor
    // early.
    QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
}

QString TestFiles::write(const QString &relativePath, const QByteArray &bytes)
{
    const QString full = path(relativePath);
    // mkpath makes every missing parent, so "a/b/c.ild" works in an empty folder; a short write
    // counts as a failure just as a failed open does, and qFatal ends the whole test process.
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

namespace {

template <typename Load> QString reportingMessage(Load &&load)
{
    QString message;
    int reports = 0;
    // The reporter is swapped in around load() only, and the one before is put back afterwards.
    // Only the text of the last report is kept, while reports counts them all.
    const FrameDocument::ErrorReporter previous = FrameDocument::setErrorReporter([&](QWidget *, const QString &text) {
        ++reports;
        message = text;
    });
    const bool loaded = load();
    FrameDocument::setErrorReporter(previous);
    // A successful load must report nothing and a failed one exactly one message; a mismatch only
    // gives a warning, and the message is returned as it is.
    if (loaded != message.isEmpty() || reports > 1)
        qWarning("load() returned %d after %d error reports", loaded, reports);
    return message;
}

} // namespace

QString loadReportingMessage(FrameDocument &document, const QString &fileName, InfoRowSink &rows)
{
    return reportingMessage([&] { return document.load(fileName, rows, nullptr); });
}

QString loadReportingMessage(FrameDocument &document, QIODevice &device, const QString &name, InfoRowSink &rows)
{
    return reportingMessage([&] { return document.load(device, name, rows, nullptr); });
}
