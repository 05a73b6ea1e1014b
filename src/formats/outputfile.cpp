// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The permissions a file made now gets. The process's mask is read where the
// system shows it, so that no other thread sees it changed for a moment.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// What marks a temporary name as ours: ".NAME" + Marker + "PID-XXXXXX".
constexpr char Marker[] = ".quorvane-";
// The letters mkostemp() and giveName() fill the six places with.
constexpr char NameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The process id in a temporary name of ours, or 0 when it is not one.
pid_t ownerOf(const char *name)
{
    if (name[0] != '.')
        return 0;
    const size_t length = std::strlen(name);
    // ".X" + Marker + at least one digit + "-" + six letters.
    const size_t markerLength = sizeof Marker - 1;
    if (length < 2 + markerLength + 1 + 1 + 6 || name[length - 7] != '-')
        return 0;
    for (size_t i = length - 6; i < length; ++i) {
        if (!std::strchr(NameLetters, name[i]))
            return 0;
    }
    // The id: the digits before "-XXXXXX", after the last marker.
    size_t start = length - 7;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    if (start == length - 7 || name[start] == '0' || length - 7 - start > 9 || start < 2 + markerLength
        || std::strncmp(name + start - markerLength, Marker, markerLength) != 0)
        return 0;
    pid_t pid = 0;
    for (size_t i = start; i < length - 7; ++i)
        pid = pid * 10 + (name[i] - '0');
    return pid;
}

// Handles kept free for everything else the process opens while a series
// holds the handles of its unnamed images.
constexpr rlim_t HandleReserve = 256;

// Which system and which process-id namespace made a temporary file: the
// boot's id and the namespace's inode, kept with the file as an extended
// attribute. A process id means something only where the two are the same.
constexpr char WriterAttribute[] = "user.quorvane.writer";

const QByteArray &writerTag()
{
    static const QByteArray tag = [] {
        QByteArray boot;
        QFile bootId(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (bootId.open(QIODevice::ReadOnly))
            boot = bootId.readAll().trimmed();
        struct stat space;
        const QByteArray pidSpace
            = ::stat("/proc/self/ns/pid", &space) == 0 ? QByteArray::number(quint64(space.st_ino)) : QByteArray();
        return boot + '/' + pidSpace;
    }();
    return tag;
}

// How long a temporary of another system or namespace, or one that carries
// no tag where files can carry none, stays untouched before it is taken for
// a leftover. A series touches its waiting images well within it.
constexpr std::time_t ForeignLeftoverAge = 60 * 60;

// Extensions of the names the program writes: a hidden name of ours for
// another name, without the tag, is a look-alike (or older) and stays.
bool writtenByUs(const char *hiddenName, size_t finalEnd)
{
    const QString name = QString::fromLocal8Bit(hiddenName + 1, qsizetype(finalEnd) - 1);
    for (const char *ending : {".png", ".jpg", ".jpeg", ".gif", ".mp4", ".webm", ".ild"}) {
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether the folder of a link lets whoever owns the link turn it against
// this user: sticky and world-writable, with the link owned by neither this
// user nor the folder's owner. The kernel's rule for such folders
// (fs.protected_symlinks), applied whatever the system's setting.
bool plantedLink(const QByteArray &folder, uid_t linkOwner, int &error)
{
    struct stat status;
    if (::stat(folder.isEmpty() ? "/" : folder.constData(), &status) != 0) {
        error = errno;
        return true;
    }
    error = 0;
    return (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH) && linkOwner != ::geteuid()
        && linkOwner != status.st_uid;
}

} // namespace

// Resolves path's links one component after another, as the system would,
// but refuses a link another user planted in a shared folder, and any part
// that cannot be examined (any failure but "nothing there"). "" with the
// name the file is written under in resolved, else the reason.
QString OutputFile::resolve(const QString &path, QString &resolved)
{
    QStringList rest = QFileInfo(path).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QByteArray current; // resolved so far, without links; "" for the root
    int links = 0;
    while (!rest.isEmpty()) {
        const QString part = rest.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current.truncate(qMax(0, int(current.lastIndexOf('/'))));
            continue;
        }
        const QByteArray candidate = current + '/' + QFile::encodeName(part);
        struct stat status;
        if (::lstat(candidate.constData(), &status) != 0) {
            if (errno != ENOENT)
                return systemReason(errno);
            // Nothing there: the rest is made, or fails, as it is named.
            current = candidate;
            for (const QString &remaining : std::as_const(rest))
                current += '/' + QFile::encodeName(remaining);
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            current = candidate;
            continue;
        }
        if (++links > 40)
            return systemReason(ELOOP);
        int error = 0;
        if (plantedLink(current, status.st_uid, error)) {
            if (error)
                return systemReason(error);
            return tr("it is a link in a shared folder, made by another user.");
        }
        QByteArray target(qMax<qint64>(status.st_size, 0) + 1, '\0');
        ssize_t length = 0;
        for (;;) {
            length = ::readlink(candidate.constData(), target.data(), size_t(target.size()));
            if (length < 0)
                return systemReason(errno);
            if (length < target.size())
                break;
            target.resize(target.size() * 2);
        }
        target.truncate(int(length));
        QStringList targetParts = QFile::decodeName(target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (target.startsWith('/'))
            current.clear();
        rest = targetParts + rest;
    }
    resolved = current.isEmpty() ? QStringLiteral("/") : QFile::decodeName(current);
    return QString();
}

// The temporary file's handle, with a buffer of its own: QFile loses the
// system's reason for a write that the disk takes only in part.
class OutputFile::Device : public QIODevice
{
public:
    explicit Device(int fd) : m_fd(fd)
    {
        m_buffer.reserve(BufferSize);
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~Device() override { closeHandle(); }

    bool isSequential() const override { return true; }
    int handle() const { return m_fd; }
    bool failed() const { return m_error != 0; }
    QString reason() const { return systemReason(m_error); }

    // Hands the buffer to the system; false with reason() when it fails.
    bool flushBuffer()
    {
        if (m_error)
            return false;
        const bool ok = writeOut(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

    bool closeHandle()
    {
        if (m_fd < 0)
            return true;
        const int fd = std::exchange(m_fd, -1);
        QIODevice::close();
        if (::close(fd) != 0 && !m_error)
            m_error = errno;
        return !m_error;
    }

    bool setError(int error)
    {
        m_error = error;
        setErrorString(systemReason(error));
        return false;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error || m_fd < 0)
            return -1;
        if (m_buffer.size() + size > BufferSize && !flushBuffer())
            return -1;
        if (size >= BufferSize)
            return writeOut(data, size) ? size : -1;
        m_buffer.append(data, size);
        return size;
    }

private:
    static constexpr qint64 BufferSize = 256 * 1024;
    // Large files start on their way to the disk while the rest is made, so
    // that the flush that completes them has little left to wait for.
    static constexpr qint64 SyncStep = qint64(8) << 20;

    bool writeOut(const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(size));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return setError(errno);
            }
            if (written == 0)
                return setError(ENOSPC);
            data += written;
            size -= written;
            m_written += written;
        }
#if defined(__linux__)
        if (m_written - m_synced >= SyncStep) {
            ::sync_file_range(m_fd, m_synced, m_written - m_synced, SYNC_FILE_RANGE_WRITE);
            m_synced = m_written;
        }
#endif
        return true;
    }

    int m_fd;
    int m_error = 0;
    QByteArray m_buffer;
    qint64 m_written = 0;
    qint64 m_synced = 0;
};

OutputFile::OutputFile(const QString &fileName, const QString &readFile) : m_fileName(fileName), m_readFile(readFile)
{
}

OutputFile::~OutputFile()
{
    discard();
    dropOlder();
}

QString OutputFile::refusal(const QString &fileName, const QString &readFile)
{
    if (fileName.isEmpty())
        return QString();
    QString resolved;
    const QString unresolved = resolve(fileName, resolved);
    if (!unresolved.isEmpty())
        return tr("Cannot write '%1': %2").arg(fileName, unresolved);
    const QByteArray path = QFile::encodeName(resolved);
    struct stat status;
    if (::stat(path.constData(), &status) != 0) {
        if (errno == ENOENT)
            return QString(); // nothing there to keep: writing tells what fails
        return tr("Cannot write '%1': %2").arg(fileName, systemReason(errno));
    }
    if (!readFile.isEmpty()) {
        struct stat input;
        if (::stat(QFile::encodeName(readFile).constData(), &input) == 0 && input.st_dev == status.st_dev
            && input.st_ino == status.st_ino)
            return tr("'%1' is the file being read.").arg(fileName);
    }
    if (!S_ISREG(status.st_mode))
        return tr("Cannot write '%1': it is not a regular file.").arg(fileName);
    // Root may write anything: the owner's write bit says what is meant.
    if (!(status.st_mode & S_IWUSR) || ::access(path.constData(), W_OK) != 0)
        return tr("Cannot write '%1': it is read-only.").arg(fileName);
    return QString();
}

QIODevice &OutputFile::device()
{
    if (!m_device)
        m_device = std::make_unique<Device>(-1); // not open: every write fails
    return *m_device;
}

QString OutputFile::errorString() const
{
    if (m_error.isEmpty() && m_device && m_device->failed())
        return tr("Cannot write '%1': %2").arg(m_fileName, m_device->reason());
    return m_error;
}

bool OutputFile::fail(const QString &reason)
{
    m_error = tr("Cannot write '%1': %2").arg(m_fileName, reason);
    discard();
    return false;
}

bool OutputFile::open(Leftovers leftovers)
{
    discard();
    m_error.clear();
    const QString refused = refusal(m_fileName, m_readFile);
    if (!refused.isEmpty()) {
        m_error = refused;
        return false;
    }
    // A link writes the file it points to, unless it may not be followed.
    const QString unresolved = resolve(m_fileName, m_finalName);
    if (!unresolved.isEmpty())
        return fail(unresolved);
    // In the final folder, so that the last step is a rename within one file
    // system. Without a name where the system allows it, so that a process
    // killed while it writes leaves nothing behind; else hidden, and named
    // after the file it becomes.
    const QFileInfo final(m_finalName);
    if (leftovers == Leftovers::Remove)
        removeLeftovers(final.absolutePath());
#if defined(O_TMPFILE)
    const int unnamed
        = ::open(QFile::encodeName(final.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const QString path = QStringLiteral("/proc/self/fd/%1").arg(unnamed);
        // It is given a name through /proc when complete.
        if (::access(QFile::encodeName(path).constData(), F_OK) == 0) {
            m_temporaryName = path;
            m_unnamed = true;
            m_device = std::make_unique<Device>(unnamed);
            m_closed = false;
            return true;
        }
        ::close(unnamed);
    }
#endif
    QByteArray pattern = QFile::encodeName(temporaryPattern());
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(systemReason(errno));
    // Tagged at once: another copy of the program judges it by the tag.
    (void)::fsetxattr(fd, WriterAttribute, writerTag().constData(), size_t(writerTag().size()), 0);
    m_temporaryName = QFile::decodeName(pattern);
    m_unnamed = false;
    m_device = std::make_unique<Device>(fd);
    m_closed = false;
    return true;
}

QString OutputFile::temporaryPattern() const
{
    const QFileInfo final(m_finalName);
    return final.absoluteDir().filePath(
        QStringLiteral(".%1%2%3-XXXXXX").arg(final.fileName(), QLatin1String(Marker)).arg(::getpid()));
}

QString OutputFile::folder() const
{
    return m_finalName.isEmpty() ? QString() : QFileInfo(m_finalName).absolutePath();
}

// A temporary file is a leftover only when it cannot belong to a running
// write anywhere. Its name carries the process id, which says something only
// on the system and in the process-id namespace that made it (a container, a
// sandbox, or another machine sharing the folder see other processes), so the
// file carries those as well (writerTag()):
// - made here (same boot, same namespace): a leftover once its process is
//   gone, at once;
// - made elsewhere, or where files carry no tag: a leftover once it has not
//   been modified for an hour (ForeignLeftoverAge) and no process here has
//   its id; a series that waits longer than that touches its images;
// - without the tag where files can carry one: made by an older version, a
//   leftover once its process is gone, for the names the program writes only.
bool OutputFile::isLeftover(int folderHandle, const char *name, std::time_t now)
{
    const pid_t owner = ownerOf(name);
    if (owner <= 0)
        return false;
    struct stat status;
    if (::fstatat(folderHandle, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid() || status.st_nlink != 1)
        return false;
    // Alive here, or another user's that we may not ask about: kept.
    const bool gone = ::kill(owner, 0) != 0 && errno == ESRCH;
    const bool old = now - status.st_mtime > ForeignLeftoverAge;
    // The tag, read through a handle of the file itself.
    const int file = ::openat(folderHandle, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return false;
    char tag[256];
    const ssize_t length = ::fgetxattr(file, WriterAttribute, tag, sizeof tag);
    const int error = errno;
    ::close(file);
    if (length >= 0) {
        if (QByteArray(tag, int(length)) == writerTag())
            return owner != ::getpid() && gone;
        return old; // another system's or namespace's: its id means nothing here
    }
    if (error == ENODATA)
        return owner != ::getpid() && gone
            && writtenByUs(name, std::strlen(name) - 7 - std::strlen(Marker) - QByteArray::number(owner).size());
    return gone && old;
}

void OutputFile::removeLeftovers(const QString &folder)
{
    const int folderHandle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderHandle < 0)
        return;
    DIR *entries = ::fdopendir(folderHandle);
    if (!entries) {
        ::close(folderHandle);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(entries)) {
        if (isLeftover(folderHandle, entry->d_name, now))
            ::unlinkat(folderHandle, entry->d_name, 0);
    }
    ::closedir(entries);
}

void OutputFile::touch()
{
    if (!m_temporaryName.isEmpty() && !m_unnamed)
        (void)::utimensat(AT_FDCWD, QFile::encodeName(m_temporaryName).constData(), nullptr, 0);
}

bool OutputFile::handleToSpare(int handle)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == RLIM_INFINITY)
        return true;
    // Handles are numbered from the lowest free one: every number below this
    // one is in use.
    if (rlim_t(handle) + HandleReserve >= limit.rlim_cur)
        return false;
    rlim_t open = 0;
    if (DIR *handles = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(handles))
            open += entry->d_name[0] != '.';
        ::closedir(handles);
    } else {
        return false;
    }
    return open + HandleReserve < limit.rlim_cur;
}

bool OutputFile::giveName()
{
    // linkat() does not replace a name: a fresh hidden one first, then the
    // rename that replaces the final name in one step.
    const QByteArray from = QFile::encodeName(m_temporaryName);
    if (m_device && m_device->handle() >= 0)
        (void)::fsetxattr(m_device->handle(), WriterAttribute, writerTag().constData(), size_t(writerTag().size()), 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(temporaryPattern());
        for (qsizetype i = name.size() - 6; i < name.size(); ++i)
            name[i] = NameLetters[QRandomGenerator::global()->bounded(int(sizeof NameLetters - 1))];
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporaryName = QFile::decodeName(name);
            m_unnamed = false;
            return true;
        }
        if (errno != EEXIST)
            return fail(systemReason(errno));
    }
    return fail(systemReason(EEXIST));
}

bool OutputFile::close()
{
    if (m_temporaryName.isEmpty())
        return false;
    if (m_closed)
        return true;
    if (!m_device->flushBuffer())
        return fail(m_device->reason());
    const int fd = m_device->handle();
    if (::fdatasync(fd) != 0)
        return fail(systemReason(errno));
    // What stands under the final name may have changed while the file was
    // written; a replaced file keeps its owner where allowed, and its mode.
    const QString refused = refusal(m_fileName, m_readFile);
    if (!refused.isEmpty()) {
        m_error = refused;
        discard();
        return false;
    }
    struct stat existing;
    if (::stat(QFile::encodeName(m_finalName).constData(), &existing) == 0) {
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            && ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), existing.st_gid); // the group alone, when that is all that may be kept
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            return fail(systemReason(errno));
    } else if (::fchmod(fd, newFileMode()) != 0) {
        return fail(systemReason(errno));
    }
    m_closed = true;
    if (m_unnamed && handleToSpare(fd))
        return true;
    if (m_unnamed && !giveName())
        return false;
    if (!m_device->closeHandle())
        return fail(m_device->reason());
    return true;
}

namespace {

// Tests make the n-th rename into place from now fail (0: none).
std::atomic<int> renameFault{0};

int renameIntoPlace(const QByteArray &from, const QByteArray &to)
{
    if (renameFault.load() > 0 && renameFault.fetch_sub(1) == 1) {
        errno = EIO;
        return -1;
    }
    return std::rename(from.constData(), to.constData());
}

} // namespace

void OutputFile::injectRenameFault(int nth)
{
    renameFault.store(nth);
}

bool OutputFile::commit(Older older)
{
    if (!close())
        return false;
    if (m_unnamed && !giveName())
        return false;
    if (m_device->handle() >= 0 && !m_device->closeHandle())
        return fail(m_device->reason());
    const QByteArray finalName = QFile::encodeName(m_finalName);
    m_older.clear();
    m_keptOlder = older == Older::Keep;
    if (m_keptOlder && !keepOlder())
        return false;
    if (renameIntoPlace(QFile::encodeName(m_temporaryName), finalName) != 0) {
        const int error = errno;
        putBackOlder();
        return fail(systemReason(error));
    }
    // The tag was for the temporary name alone.
    (void)::removexattr(finalName.constData(), WriterAttribute);
    m_temporaryName.clear();
    m_closed = false;
    return true;
}

bool OutputFile::keepOlder()
{
    const QByteArray finalName = QFile::encodeName(m_finalName);
    struct stat status;
    if (::lstat(finalName.constData(), &status) != 0)
        return errno == ENOENT || fail(systemReason(errno));
    // A second name for the older file, which the rename leaves it under;
    // where the folder has no second names, the older file is moved aside.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(temporaryPattern());
        for (qsizetype i = name.size() - 6; i < name.size(); ++i)
            name[i] = NameLetters[QRandomGenerator::global()->bounded(int(sizeof NameLetters - 1))];
        int linked = ::link(finalName.constData(), name.constData());
        if (linked != 0 && errno != EEXIST && errno != ENOSPC && errno != EDQUOT && errno != EROFS)
            linked = ::renameat2(AT_FDCWD, finalName.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE);
        if (linked == 0) {
            m_older = QFile::decodeName(name);
            (void)::lsetxattr(name.constData(), WriterAttribute, writerTag().constData(), size_t(writerTag().size()),
                              0);
            return true;
        }
        if (errno != EEXIST)
            return fail(systemReason(errno));
    }
    return fail(systemReason(EEXIST));
}

bool OutputFile::putBackOlder()
{
    if (!m_keptOlder)
        return true;
    m_keptOlder = false;
    const QByteArray finalName = QFile::encodeName(m_finalName);
    if (m_older.isEmpty()) // there was none: the new file goes
        return m_temporaryName.isEmpty() ? ::unlink(finalName.constData()) == 0 || errno == ENOENT : true;
    const QByteArray older = QFile::encodeName(std::exchange(m_older, QString()));
    (void)::lremovexattr(older.constData(), WriterAttribute);
    // Still under the final name too (the rename failed): the second name
    // goes. A rename between two names of one file would keep both.
    struct stat kept, current;
    if (::lstat(older.constData(), &kept) == 0 && ::lstat(finalName.constData(), &current) == 0
        && kept.st_dev == current.st_dev && kept.st_ino == current.st_ino)
        return ::unlink(older.constData()) == 0 || errno == ENOENT;
    if (std::rename(older.constData(), finalName.constData()) != 0) {
        m_error = tr("Cannot write '%1': %2").arg(m_fileName, systemReason(errno));
        return false;
    }
    return true;
}

void OutputFile::dropOlder()
{
    if (!m_keptOlder)
        return;
    m_keptOlder = false;
    if (!m_older.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(m_older, QString())).constData());
}

void OutputFile::discard()
{
    if (m_device && m_device->handle() >= 0)
        m_device->closeHandle();
    if (!m_temporaryName.isEmpty() && !m_unnamed)
        ::unlink(QFile::encodeName(m_temporaryName).constData());
    m_unnamed = false;
    m_temporaryName.clear();
    m_closed = false;
}
