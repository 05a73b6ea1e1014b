// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QCoreApplication>
#include <QIODevice>
#include <QString>

#include <ctime>
#include <memory>

// Every file the program writes (ILDA files, images, series, animations,
// thumbnails) is written through this: as a temporary file in the folder of
// its final name (without a name where the system allows it, so that a
// killed process leaves nothing), every write and the final flush to the
// disk checked, then moved into place in one step. Until commit() nothing new
// is under the final name, and a failure at any step leaves an older file of
// that name as it was; an uncommitted file is removed when the object goes.
//
// Where a temporary file needs a name it is hidden and says whose it is,
// ".NAME.quorvane-PID-XXXXXX", and carries which system and process-id
// namespace made it, so that what a killed process left is known as such and
// removed by the next write into that folder (isLeftover()).
//
// A name that exists is written over only when it may be (refusal()); a
// replaced file keeps its permissions. A name that is a symbolic link writes
// the file it points to, unless another user planted the link in a shared
// folder (sticky and writable by all): such a link is followed only when
// this user or the folder's owner owns it, whatever the system's setting.
class OutputFile
{
    Q_DECLARE_TR_FUNCTIONS(OutputFile)

public:
    // readFile: for images and animations, the file being read, which they
    // may never replace (a document writer has read its input whole and may).
    explicit OutputFile(const QString &fileName, const QString &readFile = QString());
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The rule for names that exist, the same for every output: "" when
    // fileName may be written, else the message. Refused are a file without
    // write permission for its owner (decided from the permission bits, so
    // that it holds for root too) or one this process may not write, a name
    // that is not a regular file (a folder, a device, a pipe), and readFile
    // itself under any of its names.
    static QString refusal(const QString &fileName, const QString &readFile = QString());

    // Whether open() first removes the leftovers of killed processes from the
    // folder: a writer of many files into one folder has it done once.
    enum class Leftovers { Remove, Keep };

    // Applies refusal() and creates the temporary file; false (with
    // errorString()) when the name is refused or the folder cannot take it.
    bool open(Leftovers leftovers = Leftovers::Remove);
    // The open temporary file, buffered, for writers that write through a
    // QIODevice. A failed write fails every write after it, and
    // errorString() tells why.
    QIODevice &device();
    // Its path, for writers that open it themselves (while it has no name,
    // one under /proc); what they write there is flushed to the disk by
    // close() as well.
    QString temporaryName() const { return m_temporaryName; }
    // Flushes the written bytes to the disk and gives the file the
    // permissions it will have; every step checked. The file stays
    // temporary: a writer of several files closes every one of them before
    // it commits any. A file without a name keeps its handle open, and so no
    // name, while the process has handles to spare; else it gets a hidden
    // name of its own.
    bool close();
    // close() unless done, then moves the file to its final name. With
    // Older::Keep an older file of that name is kept under a hidden name of
    // its own until putBackOlder() or dropOlder(), for a writer of several
    // files that replaces all of them or none.
    enum class Older { Drop, Keep };
    bool commit(Older older = Older::Drop);
    // After commit(Older::Keep): the older file back under the final name,
    // or, where there was none, the new file removed; false (with
    // errorString()) when that fails. Also what a failed commit() does.
    bool putBackOlder();
    // After commit(Older::Keep): the older file removed for good.
    void dropOlder();
    // Marks a temporary file with a name as still in use (its modification
    // time), for writes that keep one waiting for long: see isLeftover().
    void touch();
    // Removes the temporary file.
    void discard();

    QString fileName() const { return m_fileName; }
    // The folder the file is written into (that of the file a link points
    // to), known once open() has succeeded.
    QString folder() const;

    // Removes from folder the temporary files of OutputFiles that are
    // leftovers (isLeftover()): regular files of this user with one name,
    // named as temporaryPattern() names them, whose write runs nowhere.
    // Anything else stays.
    static void removeLeftovers(const QString &folder);
    // Whether the entry name of the folder open as folderHandle is the
    // leftover of a write that no longer runs, at the time now.
    static bool isLeftover(int folderHandle, const char *name, std::time_t now);
    // For tests: the nth rename into place from now fails (0: none).
    static void injectRenameFault(int nth);
    // Why the last step or a write to device() failed, naming the file:
    // "Cannot write 'NAME': reason" with the system's reason; "" while
    // nothing has failed.
    QString errorString() const;

private:
    class Device;

    bool fail(const QString &reason);
    // Resolves the links in path (see the .cpp); "" or the reason.
    static QString resolve(const QString &path, QString &resolved);
    bool keepOlder();
    QString temporaryPattern() const;
    // Links an unnamed temporary file to a hidden name of its own.
    bool giveName();
    // Whether a file without a name may keep its handle until commit().
    static bool handleToSpare(int handle);

    QString m_fileName;
    QString m_readFile;
    QString m_finalName; // m_fileName, or the file a link there points to
    QString m_temporaryName;
    std::unique_ptr<Device> m_device;
    bool m_closed = false;
    bool m_unnamed = false;   // the temporary file has no name yet
    bool m_keptOlder = false; // committed with Older::Keep, neither put back nor dropped
    QString m_older;          // the older file's hidden name while kept, "" when there was none
    QString m_error;
};
