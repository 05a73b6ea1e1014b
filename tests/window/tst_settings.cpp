// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Settings, the recent-file list, full screen, the Information window
// commands and the About box of the main window.
#include "model/framedocument.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/mainwindow.h"
#include "views/viewstate.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace WindowTesting;

// Qt Test fixture: each private slot is a test function that QTest::qExec runs in declaration
// order, with init() before and cleanup() after each one, and once per data row for tests that
// have a _data slot feeding them rows.
class TestSettings : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Called by Qt Test before every test function and every data row, so each starts from the
    // state startWindowTest sets up.
    void init();
    void cleanup();

    void defaultsOnFirstStart();
    void optionsSurviveRestart();
    void viewWrittenOnlyAtClose();
    void recentListOrderAndDuplicates();
    void recentListKeepsNine();
    void recentListLongerThanNineInStore();
    void recentEntryOpensItsFile();
    void recentEntryShowsAmpersands();
    void recentFilesOfInstancesStartedTogether();
    void failedOpenLeavesRecentList();
    void hostileValues_data();
    void hostileValues();
    void hostileSettingsFile_data();
    void hostileSettingsFile();
    void runByHandLeavesUserSettingsAlone_data();
    void runByHandLeavesUserSettingsAlone();

    void fullScreenFlags();
    void informationWindowCheckMark();
    void aboutBox();

private:
    // Opens a new QSettings on every call, so it returns what the store holds at that moment; a
    // missing key gives an empty list.
    QStringList stored() const { return QSettings().value(QStringLiteral("RecentFiles")).toStringList(); }
    // Hidden recent-file slots are skipped, so the result lists only the entries the menu shows,
    // in menu order.
    QStringList recentEntries() const; // "text=data" of the visible entries
    // Sets recorder->openAnswer before triggering the Open action, so the open goes ahead without
    // anyone choosing a file.
    void open(const QString &path);
};

void TestSettings::init()
{
    startWindowTest();
}

void TestSettings::cleanup()
{
    endWindowTest();
}

QStringList TestSettings::recentEntries() const
{
    QStringList entries;
    // The window builds MaxRecentFiles actions with this object name (see defaultsOnFirstStart).
    // Their order follows the window's children, and the tests rely on it when they take index 1
    // as the second entry.
    for (QAction *a : window->findChildren<QAction *>(QStringLiteral("fileOpenRecentAction"))) {
        if (a->isVisible())
            entries << a->text() + QLatin1Char('=') + a->data().toString();
    }
    return entries;
}

void TestSettings::open(const QString &path)
{
    recorder->openAnswer = path;
    action(*window, "fileOpenAction")->trigger();
}

// With an empty store the window falls back to its defaults: dots shown, blanked lines hidden, the
// front view active, all views checked and no recent entries.
void TestSettings::defaultsOnFirstStart()
{
    MainWindow &w = makeWindow();
    const FrameDocument &document = FrameDocument::instance();
    QVERIFY(!document.showBlankedLines());
    QVERIFY(document.showDots());
    QCOMPARE(viewState().activeView, int(ViewFront));
    QVERIFY(action(w, "viewAllAction")->isChecked());
    QVERIFY(recentEntries().isEmpty());
    QCOMPARE(w.findChildren<QAction *>(QStringLiteral("fileOpenRecentAction")).size(), MainWindow::MaxRecentFiles);
    // Starting up alone writes nothing to the store; values are written only when they change or
    // when the window closes.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void TestSettings::optionsSurviveRestart()
{
    MainWindow &w = makeWindow();
    QVERIFY(activate(w));
    // Ctrl+D toggles dots and Ctrl+B toggles blanked lines, and each toggle is written to the
    // store at once.
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!FrameDocument::instance().showDots());
    QVERIFY(FrameDocument::instance().showBlankedLines());
    QVERIFY(!action(w, "optionsShowDotsAction")->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("ShowDots")), QVariant(false));
    QCOMPARE(QSettings().value(QStringLiteral("ShowBlankedLines")), QVariant(true));

    // Another start reads them back into the document and the menu.
    FrameDocument::instance().setShowDots(true);
    // Sets the shared document back to the opposite values, so the checks after the second
    // makeWindow can pass only if that window reads them from the store.
    FrameDocument::instance().setShowBlankedLines(false);
    MainWindow &again = makeWindow();
    QVERIFY(!FrameDocument::instance().showDots());
    QVERIFY(FrameDocument::instance().showBlankedLines());
    QVERIFY(!action(again, "optionsShowDotsAction")->isChecked());
    QVERIFY(action(again, "optionsShowBlankedLinesAction")->isChecked());

    // Triggering the menu action flips the option again and writes the new value at once, just as
    // the key does.
    action(again, "optionsShowDotsAction")->trigger();
    QVERIFY(FrameDocument::instance().showDots());
    QVERIFY(action(again, "optionsShowDotsAction")->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("ShowDots")), QVariant(true));
}

void TestSettings::viewWrittenOnlyAtClose()
{
    MainWindow &w = makeWindow();
    // Switches to the top view and then unchecks the all-views action, which starts out checked.
    action(w, "viewTopAction")->trigger();
    action(w, "viewAllAction")->trigger();
    // A process killed now keeps the view of the last close.
    QVERIFY(!QSettings().contains(QStringLiteral("View")));
    QVERIFY(!QSettings().contains(QStringLiteral("ViewAll")));
    // Closing is the only step that writes View and ViewAll. The recorder logs an exit code of 0
    // for the close.
    w.close();
    QCOMPARE(recorder->exits, QList<int>{0});
    QCOMPARE(QSettings().value(QStringLiteral("View")).toString(), QStringLiteral("Top"));
    QCOMPARE(QSettings().value(QStringLiteral("ViewAll")).toBool(), false);

    // Clears the shared view state, so the new window can only get the top view back from the
    // store.
    viewState() = ViewState();
    MainWindow &again = makeWindow();
    QVERIFY(action(again, "viewTopAction")->isChecked());
    QVERIFY(!action(again, "viewAllAction")->isChecked());
    QCOMPARE(viewState().activeView, int(ViewTop));
}

void TestSettings::recentListOrderAndDuplicates()
{
    const QString a = files->write(QStringLiteral("one/a.ild"), ildaFile(1));
    const QString b = files->write(QStringLiteral("two/b.ild"), ildaFile(1));
    // Opening a at start puts it in the list. Each later open moves its path to the front, newest
    // first.
    makeWindow(a);
    open(b);
    QCOMPARE(stored(), (QStringList{b, a}));
    open(a);
    QCOMPARE(stored(), (QStringList{a, b}));
    // Opening the entry that is already first leaves the list as it was.
    open(a);
    QCOMPARE(stored(), (QStringList{a, b}));
    // Each entry's text is an ampersand, its position and the file name, so the number becomes the
    // access key; the action data holds the full path.
    QCOMPARE(recentEntries(), (QStringList{"&1 a.ild=" + a, "&2 b.ild=" + b}));
    // The recent entries sit between two separators, after the export commands and before Exit.
    QCOMPARE(visibleMenuEntries(*window, QStringLiteral("&File")),
             (QStringList{"&Open...", "Save &As...", "&Check File...", "Nex&t File", "Pre&vious File", "-",
                          "&Export Image...", "Export A&nimation...", "-", "&1 a.ild", "&2 b.ild", "-", "E&xit"}));

    // A path stored in the other separator form is replaced, not repeated.
    QSettings().setValue(QStringLiteral("RecentFiles"), QStringList{QDir::toNativeSeparators(b), a});
    // The stored b uses native separators, yet opening b still gives two entries: the two forms
    // count as the same path. Where the native separator is '/', both forms are equal anyway.
    open(b);
    QCOMPARE(stored(), (QStringList{b, a}));

    // A name relative to the working folder is recorded with its full path.
    const QString previous = QDir::currentPath();
    // The working folder is restored before any comparison, so a failing check cannot leave it
    // changed for later tests.
    QVERIFY(QDir::setCurrent(files->path(QStringLiteral("two"))));
    open(QStringLiteral("b.ild"));
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - b.ild"));
    QCOMPARE(stored(), (QStringList{QFileInfo(b).absoluteFilePath(), a}));
}

void TestSettings::recentListKeepsNine()
{
    makeWindow();
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        // Prepending keeps paths newest first, the same order the store uses, so paths.mid(0, 9)
        // is the expected list.
        paths.prepend(files->write(QStringLiteral("f%1.ild").arg(i), ildaFile(1)));
        open(paths.first());
    }
    // Ten files are opened and nine kept, so the oldest, f0, is dropped. The first entry is f9 and
    // the ninth is f1, at paths index 8.
    QCOMPARE(stored(), paths.mid(0, 9));
    const QStringList entries = recentEntries();
    QCOMPARE(entries.size(), 9);
    QCOMPARE(entries.first(), "&1 f9.ild=" + paths.first());
    QCOMPARE(entries.last(), "&9 f1.ild=" + paths.at(8));
}

void TestSettings::recentListLongerThanNineInStore()
{
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("/nowhere/old%1.ild").arg(i);
    // Twelve entries are stored, more than the menu can show, all naming files that do not exist.
    QSettings().setValue(QStringLiteral("RecentFiles"), twelve);
    makeWindow();
    QCOMPARE(recentEntries().size(), 9);
    // Loading shows the first nine but does not rewrite the store, so all twelve stay until the
    // next open.
    QCOMPARE(stored().size(), 12); // shown, not trimmed
    const QString fresh = files->write(QStringLiteral("fresh.ild"), ildaFile(1));
    open(fresh);
    // The next open cuts the list to nine: the fresh path followed by the first eight of the old
    // twelve.
    QCOMPARE(stored(), QStringList{fresh} + twelve.mid(0, 8));
}

void TestSettings::recentEntryOpensItsFile()
{
    const QString a = files->write(QStringLiteral("a.ild"), ildaFile(2));
    const QString b = files->write(QStringLiteral("b.ild"), ildaFile(3));
    makeWindow(a);
    open(b);
    // After opening b the list is {b, a}, so the second action is a. Triggering it opens a's two
    // frames and moves a to the front.
    QAction *second = window->findChildren<QAction *>(QStringLiteral("fileOpenRecentAction")).at(1);
    second->trigger();
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - a.ild"));
    QCOMPARE(FrameDocument::instance().frameCount(), 2);
    QCOMPARE(stored(), (QStringList{a, b}));
}

void TestSettings::recentEntryShowsAmpersands()
{
    const QString rock = files->write(QStringLiteral("rock&roll.ild"), ildaFile(2));
    const QString plain = files->write(QStringLiteral("plain.ild"), ildaFile(1));
    const QString pair = files->write(QStringLiteral("a&&b&.ild"), ildaFile(3));
    makeWindow(pair);
    open(rock);
    open(plain);
    // Each ampersand in a file name is doubled in the text so it shows as written. For example
    // a&&b&.ild becomes a&&&&b&&.ild, while the action data keeps the path unchanged.
    QCOMPARE(recentEntries(),
             (QStringList{"&1 plain.ild=" + plain, "&2 rock&&roll.ild=" + rock, "&3 a&&&&b&&.ild=" + pair}));
    // The number is the entry's one access key; the name shows as it is.
    const QList<QAction *> entries = window->findChildren<QAction *>(QStringLiteral("fileOpenRecentAction"));
    // The single ampersand before the number is the only access key, so entry two answers Alt+2
    // whatever the file name holds.
    QCOMPARE(QKeySequence::mnemonic(entries.at(1)->text()), QKeySequence(Qt::ALT | Qt::Key_2));
    QCOMPARE(QKeySequence::mnemonic(entries.at(2)->text()), QKeySequence(Qt::ALT | Qt::Key_3));
    // iconText drops the access-key markers, giving the name as a user reads it.
    QCOMPARE(entries.at(1)->iconText(), QStringLiteral("2 rock&roll.ild"));
    entries.at(1)->trigger();
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane - rock&roll.ild"));
    QCOMPARE(FrameDocument::instance().frameCount(), 2);
    // Opening rock from the menu moves it ahead of plain and pair.
    QCOMPARE(stored(), (QStringList{rock, plain, pair}));
}

void TestSettings::recentFilesOfInstancesStartedTogether()
{
    // Several instances, each opening its files the moment a go file
    // appears, as a file manager starts one per file. Every entry of every
    // instance is kept, each instance's in the order it opened them.
    const int instances = 3;
    // Three instances with three files each make nine paths. Nine is the number of entries the
    // list keeps (see recentListKeepsNine), so any missing path means an entry was lost, not
    // trimmed.
    const int filesEach = 3;
    const QString go = files->path(QStringLiteral("go"));
    std::vector<std::unique_ptr<QProcess>> processes;
    QList<QStringList> opened;
    for (int i = 0; i < instances; ++i) {
        QStringList paths;
        for (int k = 0; k < filesEach; ++k)
            paths << files->write(QStringLiteral("i%1/f%2.ild").arg(i).arg(k), ildaFile(1));
        opened << paths;
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Restarts this same test binary with --open-together, which main hands to openTogether
        // instead of running the tests.
        process->start(QCoreApplication::applicationFilePath(),
                       QStringList{QStringLiteral("--open-together"), go} + paths);
        QVERIFY2(process->waitForStarted(30000), qPrintable(process->errorString()));
        processes.push_back(std::move(process));
    }
    // Each says when its window stands; then all go at once.
    for (auto &process : processes) {
        // Reads until a whole line has arrived; a read that times out fails the test rather than
        // waiting forever.
        while (!process->canReadLine())
            QVERIFY2(process->waitForReadyRead(60000), "an instance did not start its window");
        // openTogether prints "ready" once its window is built, so every instance is past start-up
        // before any of them opens a file.
        QCOMPARE(process->readLine().trimmed(), QByteArray("ready"));
    }
    // Creating the empty go file releases all instances at about the same moment, so their writes
    // to the shared store overlap as much as possible.
    QFile goFile(go);
    QVERIFY(goFile.open(QIODevice::WriteOnly));
    goFile.close();
    for (auto &process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        // Exit code 0 means the go file was seen in time and no open raised a critical message.
        // openTogether returns 2 or 3 otherwise.
        QCOMPARE(process->exitCode(), 0);
    }

    const QStringList list = stored();
    QCOMPARE(list.size(), instances * filesEach);
    for (const QStringList &paths : opened) {
        // Each instance opened its files in order, and newest goes first, so their places must run
        // downward. For example, opening f0, f1, f2 may leave them at 7, 4, 1.
        QList<qsizetype> places;
        for (const QString &path : paths)
            places << list.indexOf(path);
        // Missing paths are ruled out first, because a -1 would break the order check without
        // showing the real cause.
        QVERIFY2(!places.contains(-1), qPrintable(list.join(QLatin1Char(' '))));
        QVERIFY2(std::is_sorted(places.rbegin(), places.rend()), qPrintable(list.join(QLatin1Char(' '))));
    }
}

void TestSettings::failedOpenLeavesRecentList()
{
    const QString a = files->write(QStringLiteral("a.ild"), ildaFile(2));
    const QString gone = files->write(QStringLiteral("gone.ild"), ildaFile(2));
    // Starting with gone and then opening a gives {a, gone}, so the entry at index 1 names gone.
    // Its file is removed only after it has been listed.
    makeWindow(gone);
    open(a);
    QFile::remove(gone);
    const QStringList before = stored();
    QAction *listed = window->findChildren<QAction *>(QStringLiteral("fileOpenRecentAction")).at(1);
    QCOMPARE(listed->data().toString(), gone);
    listed->trigger();
    // The failed open shows one critical message. It neither removes the entry nor adds one, and
    // the title keeps no file name.
    QCOMPARE(recorder->criticalMessages.size(), 1);
    QCOMPARE(stored(), before);
    QVERIFY(listed->isVisible()); // the entry stays in the menu
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));
}

void TestSettings::hostileValues_data()
{
    // Each row puts one value in RecentFiles and another in all four option keys. entries is the
    // number of recent entries the menu must show.
    QTest::addColumn<QVariant>("recent");
    QTest::addColumn<QVariant>("option");
    QTest::addColumn<int>("entries");

    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QStringLiteral("/x/%1.ild").arg(i);
    // A list of 5000 paths shows only nine entries.
    QTest::newRow("thousands of entries") << QVariant(many) << QVariant(true) << 9;
    // A plain number or a map gives no entries. A single text counts as a one-element list, and
    // empty texts still count as entries.
    QTest::newRow("a number") << QVariant(42) << QVariant(QStringLiteral("banana")) << 0;
    QTest::newRow("one text") << QVariant(QStringLiteral("/x/only.ild")) << QVariant(7) << 1;
    QTest::newRow("empty texts") << QVariant(QStringList{"", "", ""}) << QVariant(QStringList{"x"}) << 3;
    QTest::newRow("a map") << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap()) << 0;
}

void TestSettings::hostileValues()
{
    QFETCH(QVariant, recent);
    QFETCH(QVariant, option);
    QFETCH(int, entries);
    {
        // The QSettings object is destroyed at the end of the block, which writes the values out
        // before the window reads them.
        QSettings settings;
        settings.setValue(QStringLiteral("RecentFiles"), recent);
        settings.setValue(QStringLiteral("ShowDots"), option);
        settings.setValue(QStringLiteral("ShowBlankedLines"), option);
        settings.setValue(QStringLiteral("View"), option);
        settings.setValue(QStringLiteral("ViewAll"), option);
    }
    makeWindow();
    const QStringList shown = recentEntries();
    QVERIFY(shown.size() <= MainWindow::MaxRecentFiles);
    QCOMPARE(shown.size(), entries);
    const QString fresh = files->write(QStringLiteral("fresh.ild"), ildaFile(1));
    // Whatever the store held before, the next open leaves a list of at most MaxRecentFiles
    // entries with the fresh path first.
    open(fresh);
    QVERIFY(stored().size() <= MainWindow::MaxRecentFiles);
    QCOMPARE(stored().first(), fresh);
}

void TestSettings::hostileSettingsFile_data()
{
    // The settings file as a user's disk may hold it: edited by hand, cut
    // off, copied from elsewhere, written by another version. -1: whatever
    // QSettings' ordinary conversion makes of the value.
    QTest::addColumn<QByteArray>("ini");
    // Expected view index, the two options and the all-views check as 0 or 1, and the number of
    // shown entries.
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("dots");
    QTest::addColumn<int>("blanked");
    QTest::addColumn<int>("viewAll");
    QTest::addColumn<int>("entries");

    // An unknown View number falls back to the front view, an empty ShowBlankedLines reads as
    // false, and a single path gives one entry.
    QTest::newRow("wrong types") << QByteArray("[General]\nView=42\nShowDots=maybe\nShowBlankedLines=\n"
                                               "RecentFiles=/no/such/folder/gone.ild\nViewAll=Front, Side, Top\n")
                                 << int(ViewFront) << 1 << 0 << -1 << 1;
    QTest::newRow("only a list, the rest missing")
        << QByteArray("[General]\nRecentFiles=/gone/a.ild, /gone/b.ild\n") << int(ViewFront) << 1 << 0 << 1 << 2;
    // View names must match exactly, so the lowercase name leaves the front view in place.
    QTest::newRow("view names are exact")
        << QByteArray("[General]\nView=perspective\nViewAll=false\n") << int(ViewFront) << 1 << 0 << 0 << 0;
    QTest::newRow("a good view") << QByteArray("[General]\nView=Perspective\nShowDots=false\nShowBlankedLines=true\n")
                                 << int(ViewPerspective) << 0 << 1 << 1 << 0;
    QByteArray many("[General]\nRecentFiles=");
    for (int i = 0; i < 5000; ++i)
        many += "/gone/" + QByteArray::number(i) + ".ild, ";
    // 5001 comma-separated paths still show nine entries.
    QTest::newRow("thousands of entries") << many + "/gone/last.ild\n" << int(ViewFront) << 1 << 0 << 1 << 9;
    QTest::newRow("broken variants") << QByteArray(
        "[General]\nView=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4garb)\nShowDots=@ByteArray(\\xff\\xfe)\n"
        "RecentFiles=@Variant(\\x1\\x2)\nViewAll=@Invalid()\nShowBlankedLines=@Rect(1 2)\n")
                                     << int(ViewFront) << -1 << -1 << -1 << -1;
    QTest::newRow("not an INI file") << QByteArray("\x89PNG\r\n\x1a\n\0\0[[[\n=\n==\n[General\nView=\"Top\n\\\\\\", 40)
                                     << -1 << -1 << -1 << -1 << -1;
    // A path of about a megabyte is still read as one entry, and the View key after it still takes
    // effect.
    QTest::newRow("a huge line") << QByteArray("[General]\nRecentFiles=/") + QByteArray(1 << 20, 'a') + "\nView=Top\n"
                                 << int(ViewTop) << 1 << 0 << 1 << 1;
    // Keys outside the [General] group are ignored, so every value keeps its default.
    QTest::newRow("keys in another group")
        << QByteArray("[Other]\nView=Top\nShowDots=false\nRecentFiles=/x.ild\n") << int(ViewFront) << 1 << 0 << 1 << 0;
}

// The settings file itself holds the text, as it would on a user's disk.
void TestSettings::hostileSettingsFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, view);
    QFETCH(int, dots);
    QFETCH(int, blanked);
    QFETCH(int, viewAll);
    QFETCH(int, entries);

    // The store path must lie under the XDG_CONFIG_HOME that the test environment sets, so the
    // file written here is never the user's own settings.
    const QString path = QSettings().fileName();
    QVERIFY(path.endsWith(QLatin1String("/Tessaryn/Quorvane.conf")));
    QVERIFY(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    QVERIFY(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The file is closed at the end of the block, before the window opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(ini), qint64(ini.size()));
    }

    MainWindow &w = makeWindow();
    const FrameDocument &document = FrameDocument::instance();
    // A column holding -1 skips its check.
    if (view >= 0)
        QCOMPARE(viewState().activeView, view);
    if (dots >= 0)
        QCOMPARE(document.showDots(), bool(dots));
    if (blanked >= 0)
        QCOMPARE(document.showBlankedLines(), bool(blanked));
    if (viewAll >= 0)
        QCOMPARE(action(w, "viewAllAction")->isChecked(), bool(viewAll));
    const QStringList shown = recentEntries();
    QVERIFY(shown.size() <= MainWindow::MaxRecentFiles);
    if (entries >= 0)
        QCOMPARE(shown.size(), entries);

    // A listed file that is gone fails with the reader's message and keeps
    // the list as it was.
    if (!shown.isEmpty()) {
        // Picks the first visible entry; the loop goes on but never replaces it.
        QAction *first = nullptr;
        for (QAction *a : w.findChildren<QAction *>(QStringLiteral("fileOpenRecentAction"))) {
            if (a->isVisible() && !first)
                first = a;
        }
        // The rows' paths name files that do not exist, so this open fails.
        first->trigger();
        QCOMPARE(recorder->criticalMessages.size(), 1);
        QCOMPARE(recentEntries(), shown);
    }

    // The window works and writes sound values back.
    open(files->write(QStringLiteral("fresh.ild"), ildaFile(3)));
    QCOMPARE(document.frameCount(), 3);
    // The last of three frames has index 2.
    action(w, "frameLastAction")->trigger();
    QCOMPARE(document.currentIndex(), 2);
    // Grabbing the central widget checks that drawing still works after the junk settings.
    QVERIFY(!w.centralWidget()->grab().isNull());
    QVERIFY(stored().size() <= MainWindow::MaxRecentFiles);
    // Closing writes View and ViewAll, which must come back as one of the four view names and as a
    // real bool, whatever junk was read at start.
    w.close();
    QCOMPARE(recorder->exits, QList<int>{0});
    QSettings settings;
    const QStringList names
        = {QStringLiteral("Front"), QStringLiteral("Side"), QStringLiteral("Top"), QStringLiteral("Perspective")};
    QVERIFY(names.contains(settings.value(QStringLiteral("View")).toString()));
    QCOMPARE(settings.value(QStringLiteral("ViewAll")).typeId(), QMetaType::Bool);
}

void TestSettings::runByHandLeavesUserSettingsAlone_data()
{
    QTest::addColumn<QString>("suite");
    // Each row names a sibling test binary and the functions in it that write to and clear the
    // settings.
    QTest::addColumn<QStringList>("functions");
    // Functions that write and clear the settings.
    QTest::newRow("settings") << QStringLiteral(
        "tst_settings") << QStringList{QStringLiteral("optionsSurviveRestart"), QStringLiteral("recentListKeepsNine")};
    QTest::newRow("analysis window") << QStringLiteral("tst_analysiswindow")
                                     << QStringList{QStringLiteral("scanRateFromSettings")};
    QTest::newRow("desktop") << QStringLiteral("tst_desktop")
                             << QStringList{QStringLiteral("infoWindowReturnsWhereLeft")};
}

// A test started by hand, without the test runner's environment, leaves the
// settings of the user who runs it as they were.
void TestSettings::runByHandLeavesUserSettingsAlone()
{
    QFETCH(QString, suite);
    QFETCH(QStringList, functions);
    const QByteArray mine("[General]\nShowDots=false\nRecentFiles=/home/me/mine.ild\n");
    // A settings file of the user's own, placed in a home folder built for this test.
    const QString userFile = files->write(QStringLiteral("home/.config/Tessaryn/Quorvane.conf"), mine);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without XDG_CONFIG_HOME the child looks for settings under HOME/.config, the same place a
    // run started by hand would use.
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("HOME"), files->path(QStringLiteral("home")));
    // The offscreen platform lets the child build windows without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs the binary from the same folder as this one, with only the named test functions.
    process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + suite, functions);
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    QFile file(userFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The user's file must be byte for byte as written, and no other file may be left beside it.
    QCOMPARE(file.readAll(), mine);
    QCOMPARE(QDir(files->path(QStringLiteral("home/.config/Tessaryn"))).entryList(QDir::Files),
             QStringList{"Quorvane.conf"});
}

void TestSettings::fullScreenFlags()
{
    MainWindow &w = makeWindow();
    QVERIFY(activate(w));
    // Escape does nothing outside full screen.
    QTest::keyClick(&w, Qt::Key_Escape); // outside full screen: nothing
    QVERIFY(!(w.windowState() & Qt::WindowFullScreen));

    // Starting maximized shows that full screen adds its own flag and later restores the earlier
    // state instead of dropping it.
    w.setWindowState(Qt::WindowMaximized);
    QVERIFY(activate(w));
    const Qt::WindowStates before = w.windowState();
    // Alt+Return toggles only the full-screen flag, so the maximized flag stays set throughout.
    QTest::keyClick(&w, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(w.windowState(), before | Qt::WindowFullScreen);
    QTest::keyClick(&w, Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(w.windowState(), before);

    // Alt with the keypad Enter key toggles the same way.
    QTest::keyClick(&w, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier); // the keypad key
    QCOMPARE(w.windowState(), before | Qt::WindowFullScreen);
    // Escape leaves full screen and returns to the maximized state.
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(w.windowState(), before);
    QVERIFY(w.windowState() & Qt::WindowMaximized);
}

void TestSettings::informationWindowCheckMark()
{
    MainWindow &w = makeWindow();
    InfoWindow &info = w.information();
    QAction *show = action(w, "optionsShowInformationAction");
    QVERIFY(activate(w));

    QTest::keyClick(&w, Qt::Key_I);
    QVERIFY(info.isVisible());
    QVERIFY(show->isChecked());

    // Its own close button unchecks the menu entry.
    info.close();
    // Closing the Information window through its own close button unchecks the menu action too.
    QVERIFY(!info.isVisible());
    QVERIFY(!show->isChecked());

    // The menu action toggles the window: one trigger shows it, the next hides it.
    show->trigger();
    QVERIFY(info.isVisible());
    QVERIFY(show->isChecked());
    show->trigger();
    QVERIFY(!info.isVisible());
    QVERIFY(!show->isChecked());

    // "I" brings a minimized window back; pressed again it only raises.
    show->trigger();
    info.showMinimized();
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_I);
    QVERIFY(!info.isMinimized());
    QVERIFY(info.isVisible());
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_I);
    QVERIFY(info.isVisible());
    QVERIFY(show->isChecked());
}

void TestSettings::aboutBox()
{
    MainWindow &w = makeWindow();
    QVERIFY(activate(w));
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    action(w, "helpAboutAction")->trigger();
    QCOMPARE(recorder->aboutTitles, (QStringList{"About Quorvane", "About Quorvane"}));
    // The icon is 96 by 96 pixels and has an alpha channel.
    QCOMPARE(recorder->aboutIconSizes.first(), QSize(96, 96));
    QVERIFY(recorder->aboutIconHasAlpha);

    // The text has two lines: the name with a build stamp, and the build details.
    const QStringList lines = recorder->aboutTexts.first().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Quorvane 2024/11/05"));
    // The second line gives the Qt version in use, the compiler text and the pointer width in
    // bits; 8-byte pointers give 64.
    QCOMPARE(lines.at(1),
             QStringLiteral("Qt %1 - %2 - %3 bit")
                 .arg(QLatin1String(qVersion()), MainWindow::compilerText())
                 .arg(sizeof(void *) * 8));
    // The compiler that built this very test, name and version.
#if defined(__clang__)
    QVERIFY(MainWindow::compilerText().startsWith(QLatin1String("Clang ")));
#elif defined(__GNUC__)
    // GCC is checked down to its patch level; Clang is checked only by its name prefix.
    QCOMPARE(MainWindow::compilerText(),
             QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__));
#endif
}

// An instance of recentFilesOfInstancesStartedTogether(): the window stands,
// says so, waits for the go file and opens its files one after another.
static int openTogether(const QString &go, const QStringList &paths)
{
    // criticalMessages is read at the end to choose the exit code.
    Recorder recorder;
    MainWindow window{QString()};
    // stdout is flushed right away, so the waiting parent sees the line even though the pipe
    // buffers output.
    std::printf("ready\n");
    std::fflush(stdout);
    // If the go file has not appeared within 60 seconds, the instance gives up with exit code 2.
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(go)) {
        if (deadline.hasExpired())
            return 2;
        // Polls every 200 microseconds, so all instances see the go file almost at once.
        QThread::usleep(200);
    }
    for (const QString &path : paths)
        QMetaObject::invokeMethod(&window, "openFile", Q_ARG(QString, path));
    // Exit code 3 means at least one open raised a critical message.
    return recorder.criticalMessages.isEmpty() ? 0 : 3;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The organization and application names decide where QSettings keeps its file, which is the
    // path hostileSettingsFile checks.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    const QStringList arguments = QCoreApplication::arguments();
    // A child started with --open-together takes the go file path and then its files, and never
    // runs the tests.
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--open-together"))
        return openTogether(arguments.at(2), arguments.mid(3));
    TestSettings test;
    // qExec receives argc and argv, so a run can name the test functions to run, as
    // runByHandLeavesUserSettingsAlone does.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
