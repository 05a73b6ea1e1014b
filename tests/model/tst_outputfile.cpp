// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Writing files: the rule for names that exist, the same for every output
// (ILDA files, images, series, GIF, MP4, WebM, thumbnails); replaced files
// keeping their permissions; and full disks, which fail with the system's
// reason and leave an older file as it was.
#include "formats/outputfile.h"
#include "support/filesizelimit.h"
#include "support/ildawriter.h"
#include "support/programrun.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Ilda;

namespace {

mode_t modeOf(const QString &fileName)
{
    struct stat status;
    return ::stat(QFile::encodeName(fileName).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QByteArray contentOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A show of two frames in true colour, `points` points each.
QByteArray showBytes(int points = 2)
{
    QByteArray bytes;
    for (int f = 0; f < 2; ++f) {
        bytes += header(5, quint16(points));
        for (int i = 0; i < points; ++i)
            bytes += truePoint2(qint16(-16000 + 32000 * i / points), qint16(f * 1000), i == points - 1 ? 0x80 : 0, 255,
                                128, 0);
    }
    return bytes + eofHeader(5);
}

// What stands under an output name before a write: made in folder by kind.
// Returns false when this system does not let the test make it.
bool makeExisting(const QString &kind, const QString &path, const QString &readFile)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("read-only")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("older") == 5 && file.setPermissions(QFile::ReadOwner);
    }
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QLatin1String("device")) // what /dev/null is
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind == QLatin1String("link to a device"))
        return QFile::link(QStringLiteral("/dev/null"), path);
    if (kind == QLatin1String("the file being read"))
        return QFile::copy(readFile, path);
    if (kind == QLatin1String("link to the file being read"))
        return QFile::link(readFile, path);
    if (kind == QLatin1String("hard link to the file being read"))
        return ::link(QFile::encodeName(readFile).constData(), name.constData()) == 0;
    return false;
}

// Users that are not this one: the owner of a shared folder (as root owns
// /tmp) and another user who plants links in it.
constexpr uid_t FolderOwner = 65533;
constexpr uid_t OtherUser = 65534;

// A folder with mode, owned by owner, holding a link `name` to target owned
// by linkOwner. Returns the link's path, or "" when this system does not let
// the test give files to other users.
QString makeLink(const TestFiles &files, const QString &folderName, mode_t mode, uid_t owner, const QString &name,
                 const QString &target, uid_t linkOwner)
{
    const QString folder = files.path(folderName);
    const QString link = folder + QLatin1Char('/') + name;
    if (!QDir().mkpath(folder) || !QFile::link(target, link))
        return QString();
    if (::lchown(QFile::encodeName(link).constData(), linkOwner, gid_t(-1)) != 0
        || ::chown(QFile::encodeName(folder).constData(), owner, gid_t(-1)) != 0
        || ::chmod(QFile::encodeName(folder).constData(), mode) != 0)
        return QString();
    return link;
}

// What a temporary file carries to say which system and process-id
// namespace made it: the boot's id and the namespace's inode.
QByteArray thisWriterTag()
{
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    const QByteArray id = boot.open(QIODevice::ReadOnly) ? boot.readAll().trimmed() : QByteArray();
    struct stat space;
    const QByteArray pidSpace
        = ::stat("/proc/self/ns/pid", &space) == 0 ? QByteArray::number(quint64(space.st_ino)) : QByteArray();
    return id + '/' + pidSpace;
}

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void refusal_data();
    void refusal();
    void replacedFileKeepsPermissions_data();
    void replacedFileKeepsPermissions();
    void linkWritesItsTarget();
    void fullDiskKeepsOlderFile_data();
    void fullDiskKeepsOlderFile();
    void leftoversOfKilledWritesRemoved_data();
    void leftoversOfKilledWritesRemoved();
    void temporaryNameSaysWhose();
    void linksInSharedFolders_data();
    void linksInSharedFolders();
    void commandLineRefusesPlantedLinks_data();
    void commandLineRefusesPlantedLinks();
    void leftoversOfOtherSystemsKept_data();
    void leftoversOfOtherSystemsKept();

    void commandLineRefuses_data();
    void commandLineRefuses();
    void commandLineKeepsPermissions_data();
    void commandLineKeepsPermissions();
    void commandLineFullDisk_data();
    void commandLineFullDisk();
    void checkDoesNotWaitForPipe();
    void videoMessagesQuoteTheName_data();
    void videoMessagesQuoteTheName();
};

void TestOutputFile::refusal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readFileGiven"); // an image or animation, not a document
    QTest::addColumn<QString>("message");    // %1: the output name

    QTest::newRow("nothing there") << "" << true << "";
    QTest::newRow("read-only") << "read-only" << false << "Cannot write '%1': it is read-only.";
    QTest::newRow("folder") << "folder" << false << "Cannot write '%1': it is not a regular file.";
    QTest::newRow("pipe") << "pipe" << false << "Cannot write '%1': it is not a regular file.";
    QTest::newRow("device") << "device" << false << "Cannot write '%1': it is not a regular file.";
    QTest::newRow("link to a device") << "link to a device" << false << "Cannot write '%1': it is not a regular file.";
    QTest::newRow("a copy of the file being read") << "the file being read" << true << "";
    QTest::newRow("link to the file being read")
        << "link to the file being read" << true << "'%1' is the file being read.";
    QTest::newRow("hard link to the file being read")
        << "hard link to the file being read" << true << "'%1' is the file being read.";
    QTest::newRow("the file being read, by a document writer") << "link to the file being read" << false << "";
}

void TestOutputFile::refusal()
{
    QFETCH(QString, kind);
    QFETCH(bool, readFileGiven);
    QFETCH(QString, message);
    TestFiles files;
    const QString readFile = files.write(QStringLiteral("show.ild"), showBytes());
    const QString path = files.path(QStringLiteral("out.png"));
    if (!kind.isEmpty() && !makeExisting(kind, path, readFile))
        QSKIP("This system does not let the test make it.");
    const QStringList before = entriesOf(files.path());
    const QByteArray content = QFileInfo(path).isFile() ? contentOf(path) : QByteArray();
    const QString expected = message.isEmpty() ? QString() : message.arg(path);

    QCOMPARE(OutputFile::refusal(path, readFileGiven ? readFile : QString()), expected);

    // Writing applies the same rule, and leaves a refused name as it was.
    OutputFile file(path, readFileGiven ? readFile : QString());
    QCOMPARE(file.open(), expected.isEmpty());
    if (!expected.isEmpty()) {
        QCOMPARE(file.errorString(), expected);
        QCOMPARE(entriesOf(files.path()), before);
        if (QFileInfo(path).isFile())
            QCOMPARE(contentOf(path), content);
        return;
    }
    QCOMPARE(file.device().write("new"), qint64(3));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    QCOMPARE(contentOf(path), QByteArray("new"));
    // A copy was replaced, not the file it was copied from; a document
    // writer replaces the file it read through a link to it.
    QCOMPARE(contentOf(readFile), kind.startsWith(QLatin1String("link")) ? QByteArray("new") : showBytes());
}

void TestOutputFile::replacedFileKeepsPermissions_data()
{
    QTest::addColumn<int>("mode"); // of the older file; 0: none there

    QTest::newRow("new file") << 0;
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0755") << 0755;
}

void TestOutputFile::replacedFileKeepsPermissions()
{
    QFETCH(int, mode);
    TestFiles files;
    const QString path = files.path(QStringLiteral("out.ild"));
    if (mode) {
        files.write(QStringLiteral("out.ild"), "older");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
    OutputFile file(path);
    QVERIFY(file.open());
    QVERIFY(!QFileInfo::exists(path) || contentOf(path) == "older"); // nothing new there before commit
    QCOMPARE(file.device().write("newer"), qint64(5));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    QCOMPARE(contentOf(path), QByteArray("newer"));
    QCOMPARE(int(modeOf(path)), mode ? mode : int(newFileMode()));
    QCOMPARE(entriesOf(files.path()), QStringList{"out.ild"});
}

void TestOutputFile::linkWritesItsTarget()
{
    TestFiles files;
    const QString target = files.write(QStringLiteral("target.ild"), "older");
    const QString link = files.path(QStringLiteral("link.ild"));
    QVERIFY(QFile::link(target, link));
    OutputFile file(link);
    QVERIFY(file.open());
    file.device().write("newer");
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contentOf(target), QByteArray("newer"));
}

void TestOutputFile::fullDiskKeepsOlderFile_data()
{
    QTest::addColumn<int>("size");

    // Held in the file's buffer until the end: only the final flush fails.
    QTest::newRow("fails at the flush") << 5000;
    QTest::newRow("fails while writing") << 200000;
}

void TestOutputFile::fullDiskKeepsOlderFile()
{
    QFETCH(int, size);
    TestFiles files;
    const QString path = files.write(QStringLiteral("out.ild"), "older");
    const QByteArray bytes(size, 'x');
    bool committed = true;
    QString error;
    // As on a full disk: no file may grow beyond 4 KiB.
    QVERIFY(runWithFileSizeLimit(4096, [&] {
        OutputFile file(path);
        committed = file.open() && file.device().write(bytes) == bytes.size() && file.commit();
        error = file.errorString();
    }));
    QVERIFY(!committed);
    QCOMPARE(error, QStringLiteral("Cannot write '%1': %2").arg(path, QString::fromLocal8Bit(strerror(EFBIG))));
    QCOMPARE(contentOf(path), QByteArray("older"));
    QCOMPARE(entriesOf(files.path()), QStringList{"out.ild"});
}

void TestOutputFile::leftoversOfKilledWritesRemoved_data()
{
    QTest::addColumn<QString>("name"); // @DEAD@: a process id no process has, @LIVE@: one of a process alive
    QTest::addColumn<QString>("kind"); // file, other user's file, folder, link, hard link
    QTest::addColumn<bool>("removed");

    QTest::newRow("of a process gone") << ".out.png.quorvane-@DEAD@-aB3xYz"
                                       << "file" << true;
    QTest::newRow("of another file, of a process gone") << ".show.ild.quorvane-@DEAD@-000000"
                                                        << "file" << true;
    QTest::newRow("of a live process") << ".out.png.quorvane-@LIVE@-aB3xYz"
                                       << "file" << false;
    QTest::newRow("of another user") << ".out.png.quorvane-@DEAD@-aB3xYz"
                                     << "other user's file" << false;
    QTest::newRow("a folder") << ".out.png.quorvane-@DEAD@-aB3xYz"
                              << "folder" << false;
    QTest::newRow("a link") << ".out.png.quorvane-@DEAD@-aB3xYz"
                            << "link" << false;
    QTest::newRow("with a second name") << ".out.png.quorvane-@DEAD@-aB3xYz"
                                        << "hard link" << false;
    QTest::newRow("not hidden") << "out.png.quorvane-@DEAD@-aB3xYz"
                                << "file" << false;
    QTest::newRow("without our mark") << ".out.png.@DEAD@-aB3xYz"
                                      << "file" << false;
    QTest::newRow("five letters") << ".out.png.quorvane-@DEAD@-aB3xY"
                                  << "file" << false;
    QTest::newRow("a letter that is none") << ".out.png.quorvane-@DEAD@-aB3x_z"
                                           << "file" << false;
    QTest::newRow("no process id") << ".out.png.quorvane--aB3xYz"
                                   << "file" << false;
}

// A write killed before it completes may leave its temporary file, with a
// name that says whose it is: the next write into that folder removes it
// once its process is gone, and nothing else.
void TestOutputFile::leftoversOfKilledWritesRemoved()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const QString dead = QString::number(ended.processId());
    QVERIFY(ended.waitForFinished());
    QVERIFY(::kill(pid_t(dead.toInt()), 0) != 0);
    name.replace(QStringLiteral("@DEAD@"), dead);
    name.replace(QStringLiteral("@LIVE@"), QString::number(::getppid()));
    TestFiles files;
    const QString leftover = files.path(name);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(leftover));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(files.write(QStringLiteral("target"), "kept"), leftover));
    } else {
        files.write(name, "left");
        if (kind == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(leftover).constData(),
                            QFile::encodeName(files.path(QStringLiteral("kept"))).constData()),
                     0);
        if (kind == QLatin1String("other user's file")
            && ::chown(QFile::encodeName(leftover).constData(), ::geteuid() + 1, ::getegid()) != 0)
            QSKIP("This system does not let the test give a file to another user.");
    }
    const QStringList before = entriesOf(files.path());

    OutputFile file(files.path(QStringLiteral("out.png")));
    QVERIFY(file.open());
    QCOMPARE(file.device().write("new"), qint64(3));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    QStringList expected = before;
    if (removed)
        expected.removeOne(name);
    expected.append(QStringLiteral("out.png"));
    expected.sort();
    QCOMPARE(entriesOf(files.path()), expected);

    // A writer of many files into one folder may leave the look to its first.
    if (!removed)
        return;
    files.write(name, "left");
    OutputFile more(files.path(QStringLiteral("more.png")));
    QVERIFY(more.open(OutputFile::Leftovers::Keep));
    QVERIFY(more.commit());
    QVERIFY(QFileInfo::exists(leftover));
}

// Where a temporary file must have a name (when the system writes none
// without one, or a series has no handles to spare), the name is hidden,
// says that it is ours and carries the process's id.
void TestOutputFile::temporaryNameSaysWhose()
{
    TestFiles files;
    const QString path = files.path(QStringLiteral("out.png"));
    OutputFile file(path);
    QVERIFY(file.open());
    file.device().write("new");
    // Handles to spare: closed, the file still has no name.
    QVERIFY(file.close());
    QCOMPARE(entriesOf(files.path()), QStringList());
    QVERIFY(file.commit());
    QCOMPARE(entriesOf(files.path()), QStringList{"out.png"});

    // No handles to spare: the closed file waits under a name of its own.
    struct rlimit limit;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    struct rlimit few = limit;
    few.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
    OutputFile named(path);
    const bool opened = named.open();
    named.device().write("newer");
    const bool closed = named.close();
    ::setrlimit(RLIMIT_NOFILE, &limit);
    QVERIFY(opened && closed);
    const QStringList entries = entriesOf(files.path());
    QCOMPARE(entries.size(), 2);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\.out\\.png\\.quorvane-%1-[A-Za-z0-9]{6}$").arg(::getpid()))
                 .match(entries.first())
                 .hasMatch(),
             qPrintable(entries.first()));
    QVERIFY(named.commit());
    QCOMPARE(entriesOf(files.path()), QStringList{"out.png"});
    QCOMPARE(contentOf(path), QByteArray("newer"));
}

// A link in a shared folder (sticky and writable by all, as /tmp) is
// followed only when this user or the folder's owner owns it: one another
// user planted there could turn any write against this user's own files.
// The rule holds whatever the system's setting for such links, which on a
// system without it (as here when the setting is off) would follow them.
void TestOutputFile::linksInSharedFolders_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("linkOwner"); // 0: this user
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("followed");

    QTest::newRow("planted, to a file outside") << 01777 << uint(OtherUser) << true << false;
    QTest::newRow("planted, to a file not there") << 01777 << uint(OtherUser) << false << false;
    QTest::newRow("this user's") << 01777 << uint(~0u) << true << true;
    QTest::newRow("this user's, to a file not there") << 01777 << uint(~0u) << false << true;
    QTest::newRow("the folder owner's") << 01777 << uint(FolderOwner) << true << true;
    QTest::newRow("in a folder not sticky") << 0777 << uint(OtherUser) << true << true;
    QTest::newRow("in a sticky folder not writable by all") << 01775 << uint(OtherUser) << true << true;
}

void TestOutputFile::linksInSharedFolders()
{
    QFETCH(int, folderMode);
    QFETCH(uint, linkOwner);
    QFETCH(bool, targetExists);
    QFETCH(bool, followed);
    TestFiles files;
    const QString target = files.path(QStringLiteral("home/.profile"));
    if (targetExists)
        files.write(QStringLiteral("home/.profile"), "profile");
    else
        QVERIFY(QDir().mkpath(files.path(QStringLiteral("home"))));
    const QString link = makeLink(files, QStringLiteral("shared"), mode_t(folderMode), FolderOwner,
                                  QStringLiteral("show.png"), target, linkOwner == ~0u ? ::geteuid() : linkOwner);
    if (link.isEmpty())
        QSKIP("This system does not let the test give files to other users.");
    const QStringList before = entriesOf(files.path(QStringLiteral("shared")));

    const QString refused = OutputFile::refusal(link);
    OutputFile file(link);
    const bool opened = file.open();
    if (opened) {
        QCOMPARE(file.device().write("new"), qint64(3));
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
    }
    if (followed) {
        QCOMPARE(refused, QString());
        QVERIFY(opened);
        QCOMPARE(contentOf(target), QByteArray("new"));
        QVERIFY(QFileInfo(link).isSymLink());
        return;
    }
    const QString message
        = QStringLiteral("Cannot write '%1': it is a link in a shared folder, made by another user.").arg(link);
    QCOMPARE(refused, message);
    QVERIFY(!opened);
    QCOMPARE(file.errorString(), message);
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(contentOf(target), QByteArray("profile"));
    QCOMPARE(entriesOf(files.path(QStringLiteral("shared"))), before);
    QCOMPARE(entriesOf(files.path(QStringLiteral("home"))), targetExists ? QStringList{".profile"} : QStringList());
}

// The writes of the command line, and a name that cannot be examined (a
// link that points to itself through another), which is refused with the
// system's reason rather than taken for nothing there.
void TestOutputFile::commandLineRefusesPlantedLinks_data()
{
    QTest::addColumn<QStringList>("arguments"); // @IN@, @OUT@
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("reason");

    const QString planted = QStringLiteral("it is a link in a shared folder, made by another user.");
    QTest::newRow("render, onto a file outside")
        << QStringList{"--render", "@IN@", "-o", "@OUT@"} << "show.png" << true << planted;
    QTest::newRow("convert, to a file not there")
        << QStringList{"--convert", "@IN@", "-o", "@OUT@"} << "new.ild" << false << planted;
    QTest::newRow("series") << QStringList{"--render", "@IN@", "-o", "@DIR@/frame%d.png", "--size", "32x32"}
                            << "frame2.png" << true << planted;
    QTest::newRow("gif") << QStringList{"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"} << "out.gif" << true
                         << planted;
    QTest::newRow("mp4") << QStringList{"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"} << "out.mp4" << false
                         << planted;
    QTest::newRow("a loop of links") << QStringList{"--convert", "@IN@", "-o", "@OUT@"} << "loop.ild" << false
                                     << QString::fromLocal8Bit(strerror(ELOOP));
}

void TestOutputFile::commandLineRefusesPlantedLinks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(bool, targetExists);
    QFETCH(QString, reason);
    TestFiles files;
    const QString readFile = files.write(QStringLiteral("show.ild"), showBytes());
    const QString target = files.path(QStringLiteral("home/.bashrc"));
    if (targetExists)
        files.write(QStringLiteral("home/.bashrc"), "bashrc");
    else
        QVERIFY(QDir().mkpath(files.path(QStringLiteral("home"))));
    QString link;
    if (output == QLatin1String("loop.ild")) {
        // Not in a shared folder: the loop alone is the fault.
        QVERIFY(QDir().mkpath(files.path(QStringLiteral("shared"))));
        link = files.path(QStringLiteral("shared/loop.ild"));
        QVERIFY(QFile::link(files.path(QStringLiteral("shared/other.ild")), link));
        QVERIFY(QFile::link(link, files.path(QStringLiteral("shared/other.ild"))));
    } else {
        link = makeLink(files, QStringLiteral("shared"), 01777, FolderOwner, output, target, OtherUser);
        if (link.isEmpty())
            QSKIP("This system does not let the test give files to other users.");
    }
    const QString folder = files.path(QStringLiteral("shared"));
    arguments.replaceInStrings(QStringLiteral("@IN@"), readFile);
    arguments.replaceInStrings(QStringLiteral("@OUT@"), link);
    arguments.replaceInStrings(QStringLiteral("@DIR@"), folder);
    const QStringList before = entriesOf(folder);

    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromUtf8(run.standardError), QStringLiteral("Cannot write '%1': %2\n").arg(link, reason));
    QCOMPARE(entriesOf(folder), before);
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(contentOf(target), QByteArray("bashrc"));
}

// Temporary files made on another system or in another process-id
// namespace (a container, a sandbox, a machine sharing the folder) say so:
// their process ids mean nothing here, and only an hour without a change
// makes them leftovers. Names that only look like ours stay.
void TestOutputFile::leftoversOfOtherSystemsKept_data()
{
    QTest::addColumn<QString>("name");   // @DEAD@: a process id no process here has
    QTest::addColumn<QByteArray>("tag"); // @THIS@: this system's and namespace's; "": none
    QTest::addColumn<int>("age");        // minutes since its last change
    QTest::addColumn<bool>("removed");

    const QString ours = QStringLiteral(".out.png.quorvane-@DEAD@-aB3xYz");
    QTest::newRow("made here, process gone") << ours << QByteArray("@THIS@") << 0 << true;
    QTest::newRow("of another process-id namespace") << ours << QByteArray("@BOOT@/1") << 0 << false;
    QTest::newRow("of another namespace, 50 minutes unchanged") << ours << QByteArray("@BOOT@/1") << 50 << false;
    QTest::newRow("of another namespace, two hours unchanged") << ours << QByteArray("@BOOT@/1") << 120 << true;
    QTest::newRow("of another machine") << ours << QByteArray("0f0e0d0c-0000-4000-8000-000000000000/@NS@") << 0
                                        << false;
    QTest::newRow("of another machine, two hours unchanged")
        << ours << QByteArray("0f0e0d0c-0000-4000-8000-000000000000/@NS@") << 120 << true;
    QTest::newRow("a look-alike of the user's") << ".notes.txt.quorvane-2023-backup" << QByteArray() << 0 << false;
    QTest::newRow("a look-alike of the user's, process gone")
        << ".notes.txt.quorvane-@DEAD@-backup" << QByteArray() << 0 << false;
}

void TestOutputFile::leftoversOfOtherSystemsKept()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, tag);
    QFETCH(int, age);
    QFETCH(bool, removed);
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const QString dead = QString::number(ended.processId());
    QVERIFY(ended.waitForFinished());
    name.replace(QStringLiteral("@DEAD@"), dead);
    const QByteArray here = thisWriterTag();
    tag.replace("@THIS@", here);
    tag.replace("@BOOT@", here.left(here.indexOf('/')));
    tag.replace("@NS@", here.mid(here.indexOf('/') + 1));
    TestFiles files;
    const QString leftover = files.write(name, "left");
    const QByteArray path = QFile::encodeName(leftover);
    if (!tag.isEmpty()
        && ::setxattr(path.constData(), "user.quorvane.writer", tag.constData(), size_t(tag.size()), 0) != 0)
        QSKIP("This file system keeps no extended attributes.");
    if (age > 0) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - age * 60;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }

    OutputFile file(files.path(QStringLiteral("out.png")));
    QVERIFY(file.open());
    QCOMPARE(file.device().write("new"), qint64(3));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));
    // The tag stays with temporary files: the file in place has none.
    char tagOfOutput[256];
    QCOMPARE(::getxattr(QFile::encodeName(files.path(QStringLiteral("out.png"))).constData(), "user.quorvane.writer",
                        tagOfOutput, sizeof tagOfOutput),
             ssize_t(-1));
    QStringList expected{QStringLiteral("out.png")};
    if (!removed)
        expected.append(name);
    expected.sort();
    QCOMPARE(entriesOf(files.path()), expected);
}

// Every output kind of the command line, over each kind of name that exists
// and may not be written over.
void TestOutputFile::commandLineRefuses_data()
{
    QTest::addColumn<QStringList>("arguments"); // @IN@: the file read, @OUT@: the output name
    QTest::addColumn<QString>("output");        // the name checked: @OUT@, or for a series its first image
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const struct
    {
        const char *name;
        QStringList arguments;
        const char *output;
        const char *checked;
    } outputs[] = {
        {"image", {"--render", "@IN@", "-o", "@OUT@"}, "out.png", "out.png"},
        {"series", {"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"}, "frame%d.png", "frame2.png"},
        {"gif", {"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"}, "out.gif", "out.gif"},
        {"mp4", {"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"}, "out.mp4", "out.mp4"},
        {"webm", {"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"}, "out.webm", "out.webm"},
        {"thumbnail", {"--thumbnail", "-s", "32", "@IN@", "@OUT@"}, "out.png", "out.png"},
        {"convert", {"--convert", "@IN@", "-o", "@OUT@"}, "out.ild", "out.ild"},
    };
    for (const auto &output : outputs) {
        const bool picture = std::strcmp(output.name, "convert") != 0;
        const auto row = [&](const char *kind, const char *message) {
            QTest::addRow("%s, %s", output.name, kind)
                << output.arguments << QString::fromLatin1(output.checked) + QLatin1Char('|') + output.output << kind
                << message;
        };
        row("read-only", "Cannot write '%1': it is read-only.");
        row("folder", "Cannot write '%1': it is not a regular file.");
        row("pipe", "Cannot write '%1': it is not a regular file.");
        row("device", "Cannot write '%1': it is not a regular file.");
        if (picture)
            row("hard link to the file being read", "'%1' is the file being read.");
    }
    // The two names of the first report: neither says it is an image, so
    // both are refused for their ending before anything is opened.
    const char *notAnImage = "Cannot write %1: use a name ending in .png, .jpg or .jpeg for an image, such a name "
                             "with a number pattern (frame%04d.png) for a series of images, or a name ending in "
                             ".gif, .mp4 or .webm for an animation.";
    QTest::newRow("image onto its input") << QStringList{"--render", "@IN@", "-o", "@IN@"} << "show.ild|show.ild"
                                          << "" << notAnImage;
    QTest::newRow("image, the system's device")
        << QStringList{"--render", "@IN@", "-o", "/dev/full"} << "/dev/full|/dev/full"
        << "" << notAnImage;
}

void TestOutputFile::commandLineRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestFiles files;
    const QString readFile = files.write(QStringLiteral("show.ild"), showBytes());
    const QString checkedName = output.section(QLatin1Char('|'), 0, 0);
    const QString outputName = output.section(QLatin1Char('|'), 1);
    const QString checked = checkedName.startsWith(QLatin1Char('/')) ? checkedName : files.path(checkedName);
    if (!kind.isEmpty() && !makeExisting(kind, checked, readFile))
        QSKIP("This system does not let the test make it.");
    arguments.replaceInStrings(QStringLiteral("@IN@"), readFile);
    arguments.replaceInStrings(QStringLiteral("@OUT@"),
                               outputName.startsWith(QLatin1Char('/')) ? outputName : files.path(outputName));
    const QStringList before = entriesOf(files.path());
    const QByteArray content = QFileInfo(checked).isFile() ? contentOf(checked) : QByteArray();
    const mode_t mode = modeOf(checked);

    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromUtf8(run.standardError), message.arg(checked) + QLatin1Char('\n'));
    QCOMPARE(entriesOf(files.path()), before);
    QCOMPARE(modeOf(checked), mode);
    if (QFileInfo(checked).isFile())
        QCOMPARE(contentOf(checked), content);
    QCOMPARE(contentOf(readFile), showBytes());
}

void TestOutputFile::commandLineKeepsPermissions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    QTest::newRow("image") << QStringList{"--render", "@IN@", "-o", "@OUT@"} << "out.png";
    QTest::newRow("series") << QStringList{"--render", "@IN@", "-o", "@DIR@/frame%d.png"} << "frame1.png";
    QTest::newRow("gif") << QStringList{"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"} << "out.gif";
    QTest::newRow("mp4") << QStringList{"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"} << "out.mp4";
    QTest::newRow("webm") << QStringList{"--render", "@IN@", "-o", "@OUT@", "--size", "32x32"} << "out.webm";
    QTest::newRow("thumbnail") << QStringList{"--thumbnail", "-s", "32", "@IN@", "@OUT@"} << "out.png";
    QTest::newRow("convert") << QStringList{"--convert", "@IN@", "-o", "@OUT@"} << "out.ild";
}

void TestOutputFile::commandLineKeepsPermissions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    TestFiles files;
    const QString readFile = files.write(QStringLiteral("show.ild"), showBytes());
    const QString path = files.write(output, "older");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0604), 0);
    arguments.replaceInStrings(QStringLiteral("@IN@"), readFile);
    arguments.replaceInStrings(QStringLiteral("@OUT@"), path);
    arguments.replaceInStrings(QStringLiteral("@DIR@"), files.path());

    const ProgramRun run = runProgram(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY(contentOf(path) != "older");
    QCOMPARE(int(modeOf(path)), 0604);
}

void TestOutputFile::commandLineFullDisk_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // the name of the older file

    // Each writes more than the 4 KiB allowed below.
    QTest::newRow("image") << QStringList{"--render", "@IN@", "-o", "@OUT@", "--size", "2000x2000"} << "old.png";
    QTest::newRow("series") << QStringList{"--render", "@IN@", "-o", "@DIR@/frame%d.png", "--size", "2000x2000"}
                            << "frame1.png";
    QTest::newRow("gif") << QStringList{"--render", "@IN@", "-o", "@OUT@", "--size", "500x500"} << "old.gif";
    QTest::newRow("thumbnail") << QStringList{"--thumbnail", "-s", "2000", "@IN@", "@OUT@"} << "old.png";
    // A little more than the limit: all of it in the file's buffer until
    // the end.
    QTest::newRow("convert, a little more") << QStringList{"--convert", "@IN@", "-o", "@OUT@"} << "old.ild";
}

void TestOutputFile::commandLineFullDisk()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    TestFiles files;
    const QString readFile = files.write(QStringLiteral("show.ild"), showBytes(400)); // 6,496 bytes
    const QString path = files.write(output, "older");
    arguments.replaceInStrings(QStringLiteral("@IN@"), readFile);
    arguments.replaceInStrings(QStringLiteral("@OUT@"), path);
    arguments.replaceInStrings(QStringLiteral("@DIR@"), files.path());
    const QStringList before = entriesOf(files.path());

    ProgramRun run;
    QVERIFY(runWithFileSizeLimit(4096, [&] { run = runProgram(arguments); }));
    QCOMPARE(run.status, 1);
    QVERIFY2(
        run.standardError.startsWith(QStringLiteral("Cannot write '").toUtf8())
            && run.standardError.endsWith(
                QString(QStringLiteral(": ") + QString::fromLocal8Bit(strerror(EFBIG)) + QLatin1Char('\n')).toUtf8()),
        run.standardError.constData());
    QCOMPARE(contentOf(path), QByteArray("older"));
    QCOMPARE(entriesOf(files.path()), before);

    // Without the limit the same run replaces the file.
    QCOMPARE(runProgram(arguments).status, 0);
    QVERIFY(contentOf(path) != "older");
}

void TestOutputFile::checkDoesNotWaitForPipe()
{
    TestFiles files;
    const QString pipe = files.path(QStringLiteral("pipe.ild"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--check"), pipe});
    // A pipe without a writer: reading it would wait for one for ever.
    const bool ended = process.waitForFinished(20000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY(ended);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("Cannot open '%1': it is not a regular file\n").arg(pipe));
}

// MP4 and WebM name the file in their messages as every other writer does.
void TestOutputFile::videoMessagesQuoteTheName_data()
{
    QTest::addColumn<QString>("output");

    QTest::newRow("mp4") << "old.mp4";
    QTest::newRow("webm") << "old.webm";
}

void TestOutputFile::videoMessagesQuoteTheName()
{
    QFETCH(QString, output);
    TestFiles files;
    const QString readFile = files.write(QStringLiteral("show.ild"), showBytes(400));
    const QString path = files.write(output, "older");
    const QStringList before = entriesOf(files.path());

    ProgramRun run;
    // Two frames of video take about 2 KiB.
    QVERIFY(runWithFileSizeLimit(1024, [&] {
        run = runProgram({QStringLiteral("--render"), readFile, QStringLiteral("-o"), path, QStringLiteral("--size"),
                          QStringLiteral("500x500")});
    }));
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromUtf8(run.standardError),
             QStringLiteral("Cannot write '%1': %2\n").arg(path, QString::fromLocal8Bit(strerror(EFBIG))));
    QCOMPARE(contentOf(path), QByteArray("older"));
    QCOMPARE(entriesOf(files.path()), before);
}

QTEST_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
