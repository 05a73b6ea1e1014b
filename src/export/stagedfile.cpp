#include "export/stagedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

StagedFile::StagedFile(const QString &fileName) : m_fileName(fileName)
{
}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::create()
{
    discard();
    const QFileInfo info(m_fileName);
    QTemporaryFile file(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    file.setAutoRemove(false);
    if (!file.open()) {
        m_error = QCoreApplication::translate("Export", "Cannot write %1: %2").arg(m_fileName, file.errorString());
        return false;
    }
    m_temporaryName = file.fileName();
    return true;
}

bool StagedFile::commit()
{
    if (m_temporaryName.isEmpty())
        return false;
    // The temporary file is private to its owner; the result gets the
    // permissions a newly created file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QByteArray from = QFile::encodeName(m_temporaryName);
    const QByteArray to = QFile::encodeName(m_fileName);
    ::chmod(from.constData(), 0666 & ~mask);
    if (std::rename(from.constData(), to.constData()) != 0) {
        m_error = QCoreApplication::translate("Export", "Cannot write %1: %2")
                      .arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno)));
        discard();
        return false;
    }
    m_temporaryName.clear();
    return true;
}

void StagedFile::discard()
{
    if (!m_temporaryName.isEmpty())
        QFile::remove(m_temporaryName);
    m_temporaryName.clear();
}
