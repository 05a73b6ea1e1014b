// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Save As and Check File in the main window.
#include "model/framedocument.h"
#include "support/controllerwriter.h"
#include "support/filesizelimit.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/checkdialog.h"
#include "ui/dialogs.h"
#include "ui/mainwindow.h"
#include "views/viewstate.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

using namespace WindowTesting;

// Runs Save As and Check File through a real main window, with every file dialog, question box and
// loss warning replaced by handlers that record what they were shown and reply from the fields
// below.
class TestSaveCheck : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accessKeysDifferWithinEachMenu();
    void actionsNeedALoadedFile();
    void saveAsWritesChosenFormat_data();
    void saveAsWritesChosenFormat();
    void saveAsAsksBeforeReplacing();
    void saveAsCancelled();
    void saveAsSaysWhatItDrops_data();
    void saveAsSaysWhatItDrops();
    void saveAsWritesTheNamesShown_data();
    void saveAsWritesTheNamesShown();
    void failedSaveShowsReasonAndKeepsOldFile();
    void saveAsRefusesWhatMayNotBeReplaced_data();
    void saveAsRefusesWhatMayNotBeReplaced();
    void saveAsFailingAtTheLastFlush();
    void checkFileShowsFindings();
    void checkFileOfCleanFile();

private:
    // Returns every point of the loaded document in one list, frame after frame. Tests compare it
    // before and after an action to show that the document was left as it was.
    QList<FramePoint> points() const;

    // What the save dialog was asked and answers.
    QStringList saveRequests; // caption | directory | filter | selected filter
    // The path the fake save dialog returns. When it is empty the dialog acts as cancelled, and no
    // file is written.
    QString saveAnswer;
    QString saveFilterAnswer; // empty: leave the selected filter as it is
    // Each question asked, as title|text. questionAnswer is the reply to every question, and true
    // means replace the existing file.
    QStringList questions;
    bool questionAnswer = false;
    QStringList lossWarnings; // title | text
    // The reply to the warning about what the chosen format cannot hold: true saves anyway, false
    // cancels the save.
    bool lossAnswer = true;   // Save
};

// Starts each test with empty records and default replies, then installs the recording handlers.
// The lambdas capture this, so they read the fields as they are when the dialog is raised, not as
// they were at install time.
void TestSaveCheck::init()
{
    startWindowTest();
    saveRequests.clear();
    saveAnswer.clear();
    saveFilterAnswer.clear();
    questions.clear();
    questionAnswer = false;
    lossWarnings.clear();
    lossAnswer = true;
    // Records the loss warning and replies with lossAnswer. saveAsSaysWhatItDrops checks both the
    // wording and which reply leaves no file behind.
    Dialogs::setSaveOrCancelHandler([this](QWidget *, const QString &title, const QString &text) {
        lossWarnings << title + QLatin1Char('|') + text;
        return lossAnswer;
    });
    Dialogs::setSaveFileNameHandler(
        [this](QWidget *, const QString &caption, const QString &directory, const QString &filter, QString *selected) {
            saveRequests << QStringList{caption, directory, filter, *selected}.join(QLatin1Char('|'));
            if (!saveFilterAnswer.isEmpty())
                *selected = saveFilterAnswer;
            return saveAnswer;
        });
    Dialogs::setQuestionHandler([this](QWidget *, const QString &title, const QString &text) {
        questions << title + QLatin1Char('|') + text;
        return questionAnswer;
    });
}

// Ends the window test, then sets each handler back to empty. This drops the lambdas that capture
// this fixture.
void TestSaveCheck::cleanup()
{
    endWindowTest();
    Dialogs::setSaveFileNameHandler({});
    Dialogs::setQuestionHandler({});
    Dialogs::setSaveOrCancelHandler({});
}

QList<FramePoint> TestSaveCheck::points() const
{
    QList<FramePoint> all;
    for (const Frame &frame : FrameDocument::instance().frames()) {
        for (int i = 0; i < frame.pointCount(); ++i)
            all << frame.point(i);
    }
    return all;
}

// Checks, one menu of the menu bar at a time, that no two entries share an access key. Separators
// and entries without an '&' are skipped.
void TestSaveCheck::accessKeysDifferWithinEachMenu()
{
    // Recent entries too: the menu with all nine of them.
    QStringList recent;
    // Each entry names a real one-frame ILDA file, so the recent-files menu has a full set of
    // entries to check.
    for (int i = 0; i < MainWindow::MaxRecentFiles; ++i)
        recent << files->write(QStringLiteral("r%1.ild").arg(i), ildaFile(1));
    // The setting is stored before makeWindow, so it is already there when the window is built.
    QSettings().setValue(QStringLiteral("RecentFiles"), recent);
    MainWindow &w = makeWindow(QString());
    // Captures the character after a single '&'. For "&Save As", match.captured(1) is "S", and
    // toLower makes it "s", so keys that differ only in case still count as the same.
    static const QRegularExpression accessKey(QStringLiteral("&([^&])"));
    for (QAction *menuAction : w.menuBar()->actions()) {
        QStringList keys;
        for (QAction *entry : menuAction->menu()->actions()) {
            const QRegularExpressionMatch match = accessKey.match(entry->text());
            if (!entry->isSeparator() && match.hasMatch())
                keys << match.captured(1).toLower();
        }
        // If removeDuplicates shrinks the list, two entries share a key, and the failure message
        // names the menu they are in.
        const int count = int(keys.size());
        keys.removeDuplicates();
        QVERIFY2(keys.size() == count, qPrintable(menuAction->text()));
    }
}

void TestSaveCheck::actionsNeedALoadedFile()
{
    MainWindow &w = makeWindow(QString());
    QVERIFY(!action(w, "fileSaveAsAction")->isEnabled());
    QVERIFY(!action(w, "fileCheckAction")->isEnabled());

    // openFile is called by name through the meta-object system, the same way a menu or the
    // command line would reach it.
    QMetaObject::invokeMethod(&w, "openFile", Q_ARG(QString, files->write(QStringLiteral("a.ild"), ildaFile(2))));
    QVERIFY(action(w, "fileSaveAsAction")->isEnabled());
    QVERIFY(action(w, "fileCheckAction")->isEnabled());

    // A controller picture can be saved as ILDA but is no ILDA file to check.
    using namespace Controller;
    QMetaObject::invokeMethod(&w, "openFile",
                              Q_ARG(QString, files->write(QStringLiteral("p.pic"), picture(3, Controller::points(3)))));
    QVERIFY(action(w, "fileSaveAsAction")->isEnabled());
    QVERIFY(!action(w, "fileCheckAction")->isEnabled());

    // A file that fails to load leaves nothing to save.
    QMetaObject::invokeMethod(&w, "openFile", Q_ARG(QString, files->write(QStringLiteral("bad.ild"), "nothing")));
    QCOMPARE(recorder->criticalMessages, QStringList{"No ILDA header found!"});
    QVERIFY(!action(w, "fileSaveAsAction")->isEnabled());
    QVERIFY(!action(w, "fileCheckAction")->isEnabled());
}

void TestSaveCheck::saveAsWritesChosenFormat_data()
{
    QTest::addColumn<QString>("filterAnswer");
    QTest::addColumn<QString>("answer");
    // Byte 7 is the format code in an ILDA section header, so it shows which format was actually
    // written.
    QTest::addColumn<int>("formatByte"); // byte 7 of the first section
    QTest::addColumn<QString>("written");

    // A 3D source proposes format 4 as the selected filter. An empty filterAnswer keeps that
    // filter.
    QTest::newRow("default filter (3D: format 4)") << QString() << "copy.ild" << 4 << "copy.ild";
    QTest::newRow("format 0") << "ILDA Format 0, 3D Indexed Color (*.ild *.ilda)"
                              << "copy.ild" << 0 << "copy.ild";
    QTest::newRow("format 5") << "ILDA Format 5, 2D True Color (*.ild *.ilda)"
                              << "copy.ilda" << 5 << "copy.ilda";
    // An answer with no suffix gets ".ild" added. The format still follows the selected filter.
    QTest::newRow("no suffix gets .ild") << QString() << "copy" << 4 << "copy.ild";
}

void TestSaveCheck::saveAsWritesChosenFormat()
{
    QFETCH(QString, filterAnswer);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    const QString source = files->write(QStringLiteral("show.ild"), ildaFile(3, {1}));
    MainWindow &w = makeWindow(source);
    const QList<FramePoint> before = points();
    const QString title = w.windowTitle();
    // Saved now, to show later that Save As does not add the copy to the recent files list.
    const QVariant recent = QSettings().value(QStringLiteral("RecentFiles"));

    saveAnswer = files->path(answer);
    saveFilterAnswer = filterAnswer;
    // The window must be active for the Ctrl+Shift+S shortcut below to reach it.
    QVERIFY(activate(w));
    QTest::keySequence(&w, QKeySequence(QStringLiteral("Ctrl+Shift+S")));

    // The dialog opens on the path of the file shown, offers four formats, and preselects format 4
    // for this 3D source.
    QCOMPARE(saveRequests,
             QStringList{"Save As|" + files->path(QStringLiteral("show.ild"))
                         + "|ILDA Format 0, 3D Indexed Color (*.ild *.ilda);;ILDA Format 1, 2D Indexed Color (*.ild "
                           "*.ilda);;ILDA Format 4, 3D True Color (*.ild *.ilda);;ILDA Format 5, 2D True Color (*.ild "
                           "*.ilda)|ILDA Format 4, 3D True Color (*.ild *.ilda)"});
    QCOMPARE(questions, QStringList()); // nothing to replace
    QCOMPARE(recorder->criticalMessages, QStringList());
    QFile file(files->path(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // QTEST compares against the formatByte column of the current row.
    QTEST(int(file.read(8).at(7)), "formatByte");

    // The window still shows the file it opened.
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(QSettings().value(QStringLiteral("RecentFiles")), recent);
    QCOMPARE(points(), before);

    // What was written reads back as the same points (z dropped in 2D).
    QMetaObject::invokeMethod(&w, "openFile", Q_ARG(QString, files->path(written)));
    QList<FramePoint> expected = before;
    // Only the format 5 row writes ".ilda", and format 5 is 2D, so every z reads back as 0. The
    // format 0 and format 4 rows are 3D and keep z.
    if (written.endsWith(QLatin1String(".ilda"))) {
        for (FramePoint &p : expected)
            p.z = 0;
    }
    QCOMPARE(points(), expected);
}

void TestSaveCheck::saveAsAsksBeforeReplacing()
{
    const QString source = files->write(QStringLiteral("show.ild"), ildaFile(2));
    const QString target = files->write(QStringLiteral("old.ild"), "old bytes");
    MainWindow &w = makeWindow(source);
    saveAnswer = target;

    questionAnswer = false;
    action(w, "fileSaveAsAction")->trigger();
    // The question shows only the file name, not the full path. Answering no leaves the old bytes
    // untouched.
    QCOMPARE(questions, QStringList{"Save As|old.ild already exists.\nDo you want to replace it?"});
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old bytes"));
    old.close();

    questionAnswer = true;
    action(w, "fileSaveAsAction")->trigger();
    // Each Save As asks again; an earlier answer is not remembered. After a yes, the target begins
    // with the ILDA header.
    QCOMPARE(questions.size(), 2);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.read(4), QByteArray("ILDA"));
}

void TestSaveCheck::saveAsCancelled()
{
    MainWindow &w = makeWindow(files->write(QStringLiteral("show.ild"), ildaFile(2)));
    saveAnswer.clear();
    action(w, "fileSaveAsAction")->trigger();
    QCOMPARE(saveRequests.size(), 1);
    // Cancelling the dialog writes nothing: only the source remains in the folder, and no error is
    // shown.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files), QStringList{"show.ild"});
    QCOMPARE(recorder->criticalMessages, QStringList());
}

void TestSaveCheck::saveAsSaysWhatItDrops_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("filterAnswer"); // empty: the one proposed
    QTest::addColumn<bool>("answer");          // Save or Cancel
    QTest::addColumn<QStringList>("lines");    // of the warning, none when there is none
    // -1 is used only for the cancelled row, where no file may exist after the save.
    QTest::addColumn<int>("formatByte");       // byte 7 of the file written, -1: no file

    const QString format4 = QStringLiteral("ILDA Format 4, 3D True Color (*.ild *.ilda)");
    const QString format5 = QStringLiteral("ILDA Format 5, 2D True Color (*.ild *.ilda)");
    const QString zDropped
        = QStringLiteral("z dropped: 3 points have a z other than 0, which format 5 (2D) cannot hold");
    QTest::newRow("3D as format 5, saved")
        << "show.ild" << ildaFile(2) << format5 << true << QStringList{zDropped} << 5;
    QTest::newRow("3D as format 5, cancelled")
        << "show.ild" << ildaFile(2) << format5 << false << QStringList{zDropped} << -1;
    QTest::newRow("3D as format 4") << "show.ild" << ildaFile(2) << format4 << false << QStringList() << 4;

    Ilda::HeaderFields projector1;
    projector1.projector = 1;
    // The header announces 32770 points, but a frame keeps at most 32,768, so 2 points are dropped
    // when the file is read. Projector 1 also counts as a loss because it is written as 0. An
    // empty filterAnswer keeps the proposed format 4.
    QTest::newRow("lost when read") << "big.ild"
                                    << Ilda::header(0, 32770, projector1) + Ilda::points3(32770) + Ilda::eofHeader()
                                    << QString() << true
                                    << QStringList{"points beyond 32,768 in a frame, dropped when read: 2",
                                                   "projector numbers set to 0: 1 frames"}
                                    << 4;
    // The controller picture is saved as 2D format 1, so its z values are lost and its long name
    // is cut. Both appear as lines of one warning.
    QTest::newRow("picture as format 1")
        << "longpicture.pic" << Controller::picture(3, Controller::points(3))
        << "ILDA Format 1, 2D Indexed Color (*.ild *.ilda)" << true
        << QStringList{"z dropped: 2 points have a z other than 0, which format 1 (2D) cannot hold",
                       "names cut: 1 names or company names were longer than 8 characters"}
        << 1;
}

void TestSaveCheck::saveAsSaysWhatItDrops()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, formatByte);
    MainWindow &w = makeWindow(files->write(source, bytes));
    saveAnswer = files->path(QStringLiteral("copy.ild"));
    QFETCH(QString, filterAnswer);
    saveFilterAnswer = filterAnswer;
    QFETCH(bool, answer);
    lossAnswer = answer;
    action(w, "fileSaveAsAction")->trigger();

    QStringList expected;
    if (!lines.isEmpty()) {
        // The warning names the format chosen. In the cancelled row formatByte is -1 and the
        // filter was format 5, so "5" stands in. For example, row "3D as format 5, cancelled"
        // expects "ILDA format 5 cannot hold…".
        const QString format = QString::number(formatByte >= 0 ? formatByte : 5);
        expected << "Save As|ILDA format " + format + " cannot hold everything that was loaded:\n\n"
                + lines.join(QLatin1Char('\n'));
    }
    QCOMPARE(lossWarnings, expected);
    QCOMPARE(recorder->criticalMessages, QStringList());
    QFile file(saveAnswer);
    // A file exists exactly when a format byte is expected, so cancelling the warning must leave
    // no partial copy behind.
    QCOMPARE(file.exists(), formatByte >= 0);
    if (formatByte >= 0) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(int(file.read(8).at(7)), formatByte);
    }
}

// Each row: the files to write, as path and bytes in turn; the last one is opened.
void TestSaveCheck::saveAsWritesTheNamesShown_data()
{
    QTest::addColumn<QByteArrayList>("fileBytes");
    // Each field is the 8 bytes at offset 8 of a section header: shorter names are padded with
    // zero bytes, and longer ones are cut to 8.
    QTest::addColumn<QByteArrayList>("nameFields"); // of the sections written, in order

    using namespace Controller;
    // 0xB0 is U+2018, outside Latin-1.
    QTest::newRow("catalog") << QByteArrayList{"c.ccat",
                                               catalogHeader(4, 1) + groupRecord(2) + pictureRecord("it\xB0s", 1)
                                                   + Controller::points(1) + pictureRecord("sixteen bytes ok", 2)
                                                   + Controller::points(2)}
                             << QByteArrayList{QByteArray("it?s\0\0\0\0", 8), "sixteen "};
    // The animation lists "end" before "introduction". The expected names follow that order, not
    // the order in which the files were written.
    QTest::newRow("animation") << QByteArrayList{"show/Main.catl/introduction.pic",
                                                 picture(1, Controller::points(1)),
                                                 "show/Main.catl/end.pic",
                                                 picture(2, Controller::points(2)),
                                                 "show/demo.ani",
                                                 animationHead(2) + reference("Main", "end")
                                                     + reference("Main", "introduction") + trailer()}
                               << QByteArrayList{QByteArray("end\0\0\0\0\0", 8), "introduc"};
}

void TestSaveCheck::saveAsWritesTheNamesShown()
{
    QFETCH(QByteArrayList, fileBytes);
    QFETCH(QByteArrayList, nameFields);
    QString last;
    // Pairs are walked as path then bytes. last keeps the path returned for the final pair, and
    // that file is the one opened.
    for (int i = 0; i + 1 < fileBytes.size(); i += 2)
        last = files->write(QString::fromLatin1(fileBytes[i]), fileBytes[i + 1]);
    MainWindow &w = makeWindow(last);
    saveAnswer = files->path(QStringLiteral("copy.ild"));
    action(w, "fileSaveAsAction")->trigger();
    QCOMPARE(recorder->criticalMessages, QStringList());
    // A single warning covers both the name replaced with '?' and the name cut to 8 bytes.
    QCOMPARE(lossWarnings.size(), 1); // the names cut or replaced

    QFile file(saveAnswer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<Frame> &frames = FrameDocument::instance().frames();
    QCOMPARE(frames.size(), nameFields.size());
    // at is the offset of the current section in the written file. Each format 4 section is a
    // 32-byte header plus 10 bytes per point. For example, a first frame of 1 point puts the next
    // header at 32 + 10 = 42.
    qint64 at = 0;
    for (int f = 0; f < frames.size(); ++f) {
        QCOMPARE(int(bytes.at(at + 7)), 4);
        QCOMPARE(bytes.mid(at + 8, 8), nameFields[f]);
        // The loaded frames stay as they were read.
        QCOMPARE(frames[f].name(), QString());
        // Format 4 points take 10 bytes each, so this step depends on byte 7 having been 4, which
        // the check above confirms.
        at += 32 + 10 * qint64(frames[f].pointCount());
    }
}

void TestSaveCheck::failedSaveShowsReasonAndKeepsOldFile()
{
    // A big frame, so that writing it meets the limit set below.
    QByteArray big = Ilda::header(4, 32768);
    for (int i = 0; i < 32768; ++i)
        big += Ilda::truePoint3(qint16(i), 0, 0, i == 32767 ? 0x80 : 0, 1, 2, 3);
    const QString source = files->write(QStringLiteral("big.ild"), big + Ilda::eofHeader(4));
    const QString target = files->write(QStringLiteral("old.ild"), "old bytes");
    MainWindow &w = makeWindow(source);
    const QString title = w.windowTitle();
    const QVariant recent = QSettings().value(QStringLiteral("RecentFiles"));
    saveAnswer = target;
    // Replacing is confirmed, so the save really tries to overwrite old.ild.
    questionAnswer = true;

    // As on a full disk: no file may grow beyond 64 KiB.
    QVERIFY(runWithFileSizeLimit(64 * 1024, [&] { action(w, "fileSaveAsAction")->trigger(); }));

    // There is exactly one error, and it must say why after the prefix. A bare "Cannot write
    // 'path': " fails the size check.
    QCOMPARE(recorder->criticalMessages.size(), 1);
    const QString prefix = QStringLiteral("Cannot write '%1': ").arg(target);
    QVERIFY2(recorder->criticalMessages.first().startsWith(prefix)
                 && recorder->criticalMessages.first().size() > prefix.size(),
             qPrintable(recorder->criticalMessages.first()));
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old bytes"));
    // After the failure only the two original files are in the folder: no partial copy or
    // temporary file is left.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files), (QStringList{"big.ild", "old.ild"}));
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(QSettings().value(QStringLiteral("RecentFiles")), recent);
    // Title, recent files and the one loaded frame are unchanged. A failed save leaves the window
    // showing the same file.
    QCOMPARE(FrameDocument::instance().frameCount(), 1);

    // A folder that is gone.
    saveAnswer = files->path(QStringLiteral("gone/new.ild"));
    action(w, "fileSaveAsAction")->trigger();
    QCOMPARE(recorder->criticalMessages.size(), 2);
    QVERIFY(recorder->criticalMessages.last().startsWith(QStringLiteral("Cannot write '%1': ").arg(saveAnswer)));
}

void TestSaveCheck::saveAsRefusesWhatMayNotBeReplaced_data()
{
    QTest::addColumn<QString>("kind");
    // %1 is filled with the target path when the test compares the message.
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only") << "read-only"
                               << "Cannot write '%1': it is read-only.";
    QTest::newRow("pipe") << "pipe"
                          << "Cannot write '%1': it is not a regular file.";
    QTest::newRow("folder") << "folder"
                            << "Cannot write '%1': it is not a regular file.";
}

// Refused before asking whether to replace it, as the command line does.
void TestSaveCheck::saveAsRefusesWhatMayNotBeReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    MainWindow &w = makeWindow(files->write(QStringLiteral("show.ild"), ildaFile(2)));
    const QString target = files->path(QStringLiteral("old.ild"));
    const QByteArray name = QFile::encodeName(target);
    if (kind == QLatin1String("read-only")) {
        files->write(QStringLiteral("old.ild"), "old bytes");
        // The file is readable but not writable, even by its owner.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
    } else if (kind == QLatin1String("pipe")) {
        // Makes a named pipe at the target path. Saving onto it must be refused as not a regular
        // file.
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else {
        QVERIFY(QDir().mkpath(target));
    }
    // Taken before the save, so the checks below can show that the target kept its type and
    // permissions.
    const QFileInfo before(target);
    saveAnswer = target;
    questionAnswer = true;
    action(w, "fileSaveAsAction")->trigger();
    QCOMPARE(recorder->criticalMessages, QStringList{message.arg(target)});
    // No question was asked. The refusal comes before any offer to replace the file.
    QCOMPARE(questions, QStringList());
    const QFileInfo after(target);
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.permissions(), before.permissions());
    if (after.isFile()) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old bytes"));
    }
    // Hidden and system entries are listed too, so a leftover temporary file would be caught. The
    // pipe or folder itself shows up as "old.ild".
    QCOMPARE(QDir(files->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"old.ild", "show.ild"}));
}

// A file a little larger than the room left: everything but the end fits,
// and the end is written only by the last flush.
void TestSaveCheck::saveAsFailingAtTheLastFlush()
{
    QByteArray frame = Ilda::header(5, 600);
    for (int i = 0; i < 600; ++i)
        frame += Ilda::truePoint2(qint16(i), 0, i == 599 ? 0x80 : 0, 1, 2, 3);
    // Each 2D true color point takes 8 bytes, so 32 + 600 × 8 + 32 = 4,864, a little above the
    // 4,096-byte limit.
    const QString source = files->write(QStringLiteral("show.ild"), frame + Ilda::eofHeader(5)); // 4,864 bytes
    const QString target = files->write(QStringLiteral("old.ild"), "old bytes");
    MainWindow &w = makeWindow(source);
    saveAnswer = target;
    questionAnswer = true;

    QVERIFY(runWithFileSizeLimit(4096, [&] { action(w, "fileSaveAsAction")->trigger(); }));

    // The exact text is compared. The reason is the system's message for EFBIG, the error raised
    // when a write goes past the file size limit.
    QCOMPARE(recorder->criticalMessages,
             QStringList{QStringLiteral("Cannot write '%1': %2").arg(target, QString::fromLocal8Bit(strerror(EFBIG)))});
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old bytes"));
    // The listing includes hidden files, so any temporary file from the failed save would show up
    // here.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"old.ild", "show.ild"}));
}

void TestSaveCheck::checkFileShowsFindings()
{
    // A frame whose last point lacks its bit, and no end-of-file section.
    Ilda::HeaderFields fields;
    fields.totalFrames = 1;
    // Format 1 records are 6 bytes each, after a 32-byte header. The second record starts at 38,
    // and its status byte, the fifth, sits at 42, which gives the warning at offset 42. The file
    // ends at 32 + 12 = 44, where an end-of-file section would begin, which gives the error at 44.
    const QString path = files->write(QStringLiteral("odd.ild"),
                                      Ilda::header(1, 2, fields) + Ilda::point2(0, 0, 0, 1) + Ilda::point2(1, 1, 0, 1));
    MainWindow &w = makeWindow(path);
    action(w, "fileCheckAction")->trigger();
    auto *dialog = w.findChild<CheckDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The check dialog is not modal, so the main window stays usable while it is open.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Check File - odd.ild"));
    QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("1 errors, 1 warnings"));
    QTableWidget *table = dialog->table();
    QVERIFY(table->isVisible());
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Offset"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Kind"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Text"));
    QCOMPARE(table->rowCount(), 2);
    QStringList rows;
    for (int row = 0; row < 2; ++row)
        rows << table->item(row, 0)->text() + '|' + table->item(row, 1)->text() + '|' + table->item(row, 2)->text();
    QCOMPARE(rows,
             (QStringList{"42|warning|last-point bit (status bit 7) missing on the frame's last point",
                          "44|error|no end-of-file section (a header with 0 records) at the end of the file"}));

    // In a narrow dialog the findings keep their words: the table scrolls.
    for (const QSize size : {dialog->size(), QSize(360, 200)}) {
        dialog->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents(); // the layout and the header follow the size
        // Returns a description of each column whose text is cut off. An empty list means every
        // finding is shown in full.
        const QStringList cut = cutColumns(*table);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    dialog->close();
    // The dialog may be deleted only after the event loop runs, so QTRY_VERIFY keeps polling
    // instead of checking once.
    QTRY_VERIFY(!w.findChild<CheckDialog *>()); // deleted when closed
}

void TestSaveCheck::checkFileOfCleanFile()
{
    MainWindow &w = makeWindow(files->write(QStringLiteral("clean.ild"), ildaFile(2)));
    // The fixture numbers its frames properly but leaves the last-point bit
    // off: write it again through Save As, which writes clean files.
    saveAnswer = files->path(QStringLiteral("clean2.ild"));
    action(w, "fileSaveAsAction")->trigger();
    // Opening the Save As copy makes the file being checked one written by this program.
    QMetaObject::invokeMethod(&w, "openFile", Q_ARG(QString, saveAnswer));
    action(w, "fileCheckAction")->trigger();
    auto *dialog = w.findChild<CheckDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->summaryLabel()->text(), QStringLiteral("No problems found."));
    // With no findings, the table is hidden and the summary alone is shown.
    QVERIFY(!dialog->table()->isVisible());
    QCOMPARE(dialog->table()->rowCount(), 0);

    // The file gone since it was opened: the reason in a message box.
    QFile::remove(saveAnswer);
    // Check File reads the file from disk again. Since the file was deleted, opening it fails, and
    // the reason goes to a critical message.
    action(w, "fileCheckAction")->trigger();
    QCOMPARE(recorder->criticalMessages.size(), 1);
    QVERIFY(recorder->criticalMessages.first().startsWith(QStringLiteral("Cannot open '%1': ").arg(saveAnswer)));
}

// Creates the application object and runs each private slot in order, with init and cleanup around
// each test.
QTEST_MAIN(TestSaveCheck)
#include "tst_savecheck.moc"
