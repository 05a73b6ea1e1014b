// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for the files a test writes. Removed with the object.
class TestFiles
{
public:
    TestFiles();

    // Writes bytes to relativePath (folders are created) and returns the full path.
    QString write(const QString &relativePath, const QByteArray &bytes);
    QString path(const QString &relativePath = QString()) const;

private:
    QTemporaryDir m_dir;
};

class FrameDocument;
class InfoRowSink;
class QIODevice;

// Runs document.load() with its error reports taken by the test: returns
// the message the load reported ("" on success).
QString loadReportingMessage(FrameDocument &document, const QString &fileName, InfoRowSink &rows);
// The same for the load of device as a file called name.
QString loadReportingMessage(FrameDocument &document, QIODevice &device, const QString &name, InfoRowSink &rows);
