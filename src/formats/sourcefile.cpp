#include "formats/sourcefile.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool openRegularFile(QFile &file, const QString &fileName, QIODevice::OpenMode mode)
{
    mode |= QIODevice::ReadOnly;
#if defined(Q_OS_UNIX)
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
#ifdef O_LARGEFILE
    flags |= O_LARGEFILE;
#endif
    // Without O_NONBLOCK, opening a pipe that has no writer waits for one.
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    do {
        fd = ::open(path.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat status;
    const int blocking = fcntl(fd, F_GETFL);
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || blocking < 0
        || fcntl(fd, F_SETFL, blocking & ~O_NONBLOCK) != 0
        || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(fileName);
    if (!file.open(mode))
        return false;
    if (!QFileInfo(fileName).isFile()) {
        file.close();
        return false;
    }
    return true;
#endif
}
