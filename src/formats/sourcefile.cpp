// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/sourcefile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// On Unix the regular-file test is made on the opened descriptor with fstat; elsewhere the file is
// opened by name and then checked by path.
bool openRegularFile(QFile &file, const QString &fileName, QIODevice::OpenMode mode, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QString notRegular = QCoreApplication::translate("SourceFile", "it is not a regular file");
    // Callers pass only NotOpen or Unbuffered, so read access is always added here.
    mode |= QIODevice::ReadOnly;
#if defined(Q_OS_UNIX)
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
#ifdef O_LARGEFILE
    flags |= O_LARGEFILE;
#endif
    // Without O_NONBLOCK, opening a pipe that has no writer waits for one.
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    // Retried when a signal interrupts the open, so a signal alone never fails it.
    do {
        fd = ::open(path.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status = {};
    const int statusFlags = fcntl(fd, F_GETFL);
    // The descriptor belongs to this function until file.open succeeds, so each failure in this
    // chain closes it below. O_NONBLOCK is cleared so that reads from the regular file behave
    // normally.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || statusFlags < 0
        || fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0 || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        // If fstat failed, status stays zeroed and the file is reported as not regular. Otherwise
        // the failure came from fcntl or QFile, and QFile's error text is reported.
        const bool regular = S_ISREG(status.st_mode);
        ::close(fd);
        return refuse(regular ? file.errorString() : notRegular);
    }
    return true;
#else
    file.setFileName(fileName);
    if (!file.open(mode))
        return refuse(file.errorString());
    // This check follows the open, so a directory that opened is closed again before refusing.
    if (!QFileInfo(fileName).isFile()) {
        file.close();
        return refuse(notRegular);
    }
    return true;
#endif
}

class SourceFile::ProgressDevice : public QIODevice
{
public:
    // The total is taken once, when the device is made, from the source's size.
    ProgressDevice(QIODevice &source, const FrameDocument::Progress &progress)
        : m_source(source), m_progress(progress), m_total(source.size())
    {
    }

    bool isSequential() const override { return true; }

protected:
    // Progress is asked after every read, even one that returned nothing or failed. A false answer
    // latches m_stopped, so later reads fail without touching the source.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_stopped)
            return -1;
        const qint64 got = m_source.read(data, maxSize);
        if (got > 0)
            m_done += got;
        if (!m_progress(m_done, m_total)) {
            m_stopped = true;
            return -1;
        }
        return got;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    // This refers to SourceFile::m_progress. m_reporting is declared after it and destroyed before
    // it, so the reference stays valid.
    const FrameDocument::Progress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    bool m_stopped = false;
};

SourceFile::SourceFile(const FrameDocument::Progress &progress) : m_progress(progress)
{
}

SourceFile::~SourceFile() = default;

bool SourceFile::open(const QString &fileName, QIODevice::OpenMode mode)
{
    // Without a callback the reader reads the file itself, with the caller's mode.
    if (!m_progress)
        return openRegularFile(m_file, fileName, mode);
    // The reporting device buffers (unless asked not to) for the reader; the
    // file below it need not.
    if (!openRegularFile(m_file, fileName, QIODevice::Unbuffered))
        return false;
    m_reporting = std::make_unique<ProgressDevice>(m_file, m_progress);
    // The caller's mode, including Unbuffered, applies to this reporting layer.
    return m_reporting->open(QIODevice::ReadOnly | mode);
}

QIODevice &SourceFile::device()
{
    if (m_reporting)
        return *m_reporting;
    return m_file;
}
