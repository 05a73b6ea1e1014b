// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The window's side of export and of the beam look: File > Export Image...,
// File > Export Animation... (dialogs answered by the test, the progress
// dialog's Cancel), View > Beam Look and its setting.
#include "model/framedocument.h"
#include "support/filesizelimit.h"
#include "support/mediadecoding.h"
#include "support/rendering.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/exportdialog.h"
#include "ui/mainwindow.h"
#include "views/viewgrid.h"
#include "views/viewrenderer.h"
#include "views/viewstate.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

using namespace WindowTesting;

// Drives the main window's export actions and the export dialog. Each test installs an image or
// animation handler that stands in for the dialog: it fills in the settings and returns whether to
// go on. The test then checks the written file, the recorded critical messages and which files are
// left in the test folder.
class TestExportWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Each test starts from a fresh fixture and a twelve-frame ILDA file named show.ild. Several
    // checks rely on that count of twelve and on show.ild being the only file in the folder
    // beforehand.
    void init();
    void cleanup();

    void accessKeysDistinctInEveryMenu();
    void exportImage_data();
    void exportImage();
    void exportImageCancelledOrFailing();
    void exportRefusesWhatMayNotBeReplaced_data();
    void exportRefusesWhatMayNotBeReplaced();
    void exportDialogRefusesWhatMayNotBeReplaced();
    void exportImageOnFullDisk();
    void exportAnimation();
    void animationProposal();
    void progressCancelLeavesNothing();
    void signalCancelsExportThenEndsProgram_data();
    void signalCancelsExportThenEndsProgram();
    void exportDialogChoices();
    void exportDialogAccessKeys_data();
    void exportDialogAccessKeys();
    void beamLookAction();

private:
    // Opens the window on show.ild, the file being read.
    MainWindow &makeWindow();
    // Converts the grab to RGB32 so it compares pixel for pixel with rendered images and decoded
    // export files, whatever format those were stored in.
    QImage viewsPicture() const;

    // Path of the file being read; tests also use it as the target of hard links.
    QString show;
};

void TestExportWindow::init()
{
    startWindowTest();
    show = files->write(QStringLiteral("show.ild"), ildaFile(12));
}

void TestExportWindow::cleanup()
{
    endWindowTest();
    // The handlers are cleared because their lambdas capture the finished test's locals by
    // reference.
    ExportDialogs::setImageHandler({});
    ExportDialogs::setAnimationHandler({});
}

MainWindow &TestExportWindow::makeWindow()
{
    return WindowFixture::makeWindow(show);
}

QImage TestExportWindow::viewsPicture() const
{
    return window->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// No two entries of a menu share an access key (recent files included).
void TestExportWindow::accessKeysDistinctInEveryMenu()
{
    // Two recent files make the File menu carry two extra entries, which must not take each
    // other's access key or that of any other entry.
    QSettings().setValue(QStringLiteral("RecentFiles"), QStringList{show, show + QStringLiteral("2")});
    MainWindow &w = makeWindow();
    QStringList titles;
    for (QAction *menuAction : w.menuBar()->actions()) {
        titles << menuAction->text();
        QMap<QChar, QString> keys;
        for (QAction *entry : menuAction->menu()->actions()) {
            const QString text = entry->text();
            // Separators and empty entries are skipped; every other entry must have an '&' that is
            // followed by a character.
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (entry->isSeparator() || text.isEmpty())
                continue;
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
            // Lowercased so that, for example, "&Open" and "&options" count as the same key, just
            // as Alt+O would.
            const QChar key = text.at(at + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(text + QStringLiteral(" and ") + keys.value(key)));
            keys.insert(key, text);
        }
    }
    // Also fixes the menu bar's titles and their order.
    QCOMPARE(titles, (QStringList{"&File", "&View", "&Frame", "&Play", "&Laser", "&Options", "&Help"}));
}

void TestExportWindow::exportImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("grid");
    // An invalid QSize means the test keeps the size the dialog proposes.
    QTest::addColumn<QSize>("size"); // empty: the window's
    QTest::newRow("png, grid, window size") << "shot.png" << true << QSize();
    QTest::newRow("png, one view, chosen size") << "view.png" << false << QSize(333, 222);
    QTest::newRow("jpeg") << "shot.jpg" << true << QSize(320, 240);
}

// The current frame as shown (the grid or the active view, the display
// options, the beam look), at the window's size or the chosen one.
void TestExportWindow::exportImage()
{
    QFETCH(QString, name);
    QFETCH(bool, grid);
    QFETCH(QSize, size);
    MainWindow &w = makeWindow();
    // Moves away from the first frame, so the export has to show the current frame.
    QMetaObject::invokeMethod(&w, "frameNext", Qt::DirectConnection);
    if (!grid) {
        // Leaves the side view shown alone, which matches the Layout::Side rendering expected
        // below.
        action(w, "viewSideAction")->trigger();
        action(w, "viewAllAction")->trigger();
    }
    QSize proposed;
    const QString out = files->path(name);
    // Records the proposed size, then supplies the file name and overrides the size only when the
    // row gives one.
    ExportDialogs::setImageHandler([&](QWidget *, ImageExportSettings &settings) {
        proposed = settings.size;
        settings.fileName = out;
        if (size.isValid())
            settings.size = size;
        return true;
    });
    action(w, "fileExportImageAction")->trigger();
    // The proposal is the central widget's size, which is the area the views paint in.
    QCOMPARE(proposed, w.centralWidget()->size());
    QCOMPARE(recorder->criticalMessages, QStringList());
    // For example, the row "png, one view, chosen size" expects 333x222, while "png, grid, window
    // size" expects whatever was proposed.
    const QSize expectedSize = size.isValid() ? size : proposed;
    QImageReader reader(out);
    QCOMPARE(reader.format(), name.endsWith(QLatin1String(".jpg")) ? QByteArray("jpeg") : QByteArray("png"));
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), expectedSize);
    // Only PNG is compared pixel for pixel, because JPEG is lossy.
    if (name.endsWith(QLatin1String(".png"))) {
        const QImage expected
            = TestRendering::renderDocument(grid ? ViewRenderer::Layout::All : ViewRenderer::Layout::Side, expectedSize)
                  .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image, expected);
        // The window's own grab only has the export's size when no size was chosen.
        if (!size.isValid())
            QCOMPARE(image, viewsPicture()); // the window's own picture
    }
}

void TestExportWindow::exportImageCancelledOrFailing()
{
    MainWindow &w = makeWindow();
    // The first handler cancels, which must write nothing and report nothing; the later count of
    // exactly one message proves this.
    ExportDialogs::setImageHandler([](QWidget *, ImageExportSettings &) { return false; });
    action(w, "fileExportImageAction")->trigger();
    // The folder "gone" does not exist, so this export cannot succeed.
    const QString missing = files->path(QStringLiteral("gone/shot.png"));
    ExportDialogs::setImageHandler([&](QWidget *, ImageExportSettings &settings) {
        settings.fileName = missing;
        return true;
    });
    action(w, "fileExportImageAction")->trigger();
    QCOMPARE(recorder->criticalMessages.size(), 1);
    QVERIFY(recorder->criticalMessages.first().startsWith(QStringLiteral("Cannot write '%1': ").arg(missing)));
    // Folders are listed too, so the export may leave neither the missing folder nor a temporary
    // file behind.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"show.ild"});
}

void TestExportWindow::exportRefusesWhatMayNotBeReplaced_data()
{
    QTest::addColumn<bool>("animation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readFile"); // the name is a second name of the file being read
    QTest::addColumn<QString>("message");
    // %1 is filled with the full output path at the comparison below.
    QTest::newRow("image, read-only") << false << "old.png" << false << "Cannot write '%1': it is read-only.";
    QTest::newRow("image, the file being read") << false << "show.png" << true << "'%1' is the file being read.";
    QTest::newRow("gif, read-only") << true << "old.gif" << false << "Cannot write '%1': it is read-only.";
    QTest::newRow("gif, the file being read") << true << "show.gif" << true << "'%1' is the file being read.";
}

void TestExportWindow::exportRefusesWhatMayNotBeReplaced()
{
    QFETCH(bool, animation);
    QFETCH(QString, name);
    QFETCH(bool, readFile);
    QFETCH(QString, message);
    MainWindow &w = makeWindow();
    const QString out = files->path(name);
    if (readFile) {
        // A hard link gives the file being read a second name. The export must still recognise it
        // as the same file even though the names differ.
        QCOMPARE(::link(QFile::encodeName(show).constData(), QFile::encodeName(out).constData()), 0);
    } else {
        files->write(name, "older");
        // Leaves the file readable by its owner only, so it cannot be replaced.
        QVERIFY(QFile::setPermissions(out, QFile::ReadOwner));
    }
    // Size and permissions are recorded so the test can show the existing file was not touched.
    const QFileInfo before(out);
    const qint64 size = before.size();
    ExportDialogs::setImageHandler([&](QWidget *, ImageExportSettings &settings) {
        settings.fileName = out;
        return true;
    });
    // Both handlers point at the same name, so whichever action the row triggers aims at the file
    // that must be refused.
    ExportDialogs::setAnimationHandler([&](QWidget *, int, AnimationExportSettings &settings) {
        settings.fileName = out;
        settings.size = QSize(32, 32);
        return true;
    });
    action(w, animation ? "fileExportAnimationAction" : "fileExportImageAction")->trigger();
    QCOMPARE(recorder->criticalMessages, QStringList{message.arg(out)});
    const QFileInfo after(out);
    QCOMPARE(after.size(), size);
    QCOMPARE(after.permissions(), before.permissions());
    QStringList expected{name, "show.ild"};
    expected.sort();
    // Sorted to match the listing. No third name may appear, so no temporary file may be left.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden), expected);
}

// The dialog says so in its own way, before the export starts.
void TestExportWindow::exportDialogRefusesWhatMayNotBeReplaced()
{
    const QString readOnly = files->write(QStringLiteral("old.png"), "older");
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
    const QString series = files->write(QStringLiteral("frame3.png"), "older");
    QVERIFY(QFile::setPermissions(series, QFile::ReadOwner));
    const QString same = files->path(QStringLiteral("same.png"));
    QCOMPARE(::link(QFile::encodeName(show).constData(), QFile::encodeName(same).constData()), 0);
    QStringList warnings;
    // The warnings are modal message boxes shown from inside accept(). This timer, polling every
    // 20 ms, records each box's text and closes it, which lets accept() return.
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warnings << box->text();
            box->accept();
        }
    });
    timer.start();

    // A frame count of 0 gives the image dialog, as in exportDialogAccessKeys.
    ExportDialog image(nullptr, QStringLiteral("Export Image"), QSize(300, 200), 0);
    image.setReadFile(show);
    for (const QString &name : {readOnly, same}) {
        image.setFileName(name);
        image.accept();
        // The warnings accumulate: one after the read-only name and two after the linked name.
        QTRY_COMPARE(warnings.size(), name == same ? 2 : 1);
        // A refused name leaves the dialog's result at Rejected.
        QCOMPARE(image.result(), int(QDialog::Rejected));
    }
    ExportDialog animation(nullptr, QStringLiteral("Export Animation"), QSize(300, 200), 12);
    animation.setReadFile(show);
    // %d makes a numbered series, so range 1 to 2 names frame1.png and frame2.png, neither of
    // which exists.
    animation.setFileName(files->path(QStringLiteral("frame%d.png")));
    animation.setRange(1, 2); // frame3.png is not part of it
    animation.accept();
    QCOMPARE(animation.result(), int(QDialog::Accepted));
    animation.setRange(2, 5);
    // The result is reset first, so the Accepted left over from the previous accept() cannot
    // satisfy the check below.
    animation.setResult(QDialog::Rejected);
    animation.accept();
    QTRY_COMPARE(warnings.size(), 3);
    QCOMPARE(animation.result(), int(QDialog::Rejected));
    // The series is refused on frame3.png, the one read-only member of frames 2 to 5.
    QCOMPARE(warnings,
             (QStringList{QStringLiteral("Cannot write '%1': it is read-only.").arg(readOnly),
                          QStringLiteral("'%1' is the file being read.").arg(same),
                          QStringLiteral("Cannot write '%1': it is read-only.").arg(series)}));
}

void TestExportWindow::exportImageOnFullDisk()
{
    MainWindow &w = makeWindow();
    const QString out = files->write(QStringLiteral("old.png"), "older");
    ExportDialogs::setImageHandler([&](QWidget *, ImageExportSettings &settings) {
        settings.fileName = out;
        // A 2000x2000 image is far larger than the 4 KiB limit applied below.
        settings.size = QSize(2000, 2000);
        return true;
    });
    // As on a full disk: no file may grow beyond 4 KiB.
    QVERIFY(runWithFileSizeLimit(4096, [&] { action(w, "fileExportImageAction")->trigger(); }));
    // The message ends with the system's text for EFBIG, the error given for a write that passes
    // the file size limit.
    QCOMPARE(recorder->criticalMessages,
             QStringList{QStringLiteral("Cannot write '%1': %2").arg(out, QString::fromLocal8Bit(strerror(EFBIG)))});
    QFile older(out);
    QVERIFY(older.open(QIODevice::ReadOnly));
    // The earlier content survives, so the failed export did not write over the file in place.
    QCOMPARE(older.readAll(), QByteArray("older"));
    QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"old.png", "show.ild"}));
}

// The frames of the range as shown, at the chosen size and rate; the
// window's frame and views stay as they were.
void TestExportWindow::exportAnimation()
{
    MainWindow &w = makeWindow();
    // Index 11, the last of the twelve frames (counted from zero), as checked after the export.
    QMetaObject::invokeMethod(&w, "frameLast", Qt::DirectConnection);
    const QImage before = viewsPicture();
    const QString out = files->path(QStringLiteral("range.gif"));
    ExportDialogs::setAnimationHandler([&](QWidget *, int frameCount, AnimationExportSettings &settings) {
        // Any count other than the file's twelve frames makes the handler cancel, and the later
        // checks then fail.
        if (frameCount != 12)
            return false;
        settings.fileName = out;
        // The range is one-based and inclusive, so 2 to 4 gives three frames.
        settings.first = 2;
        settings.last = 4;
        settings.size = QSize(120, 90);
        settings.fps = 10;
        return true;
    });
    action(w, "fileExportAnimationAction")->trigger();
    QCOMPARE(recorder->criticalMessages, QStringList());
    const MediaDecoding::Gif gif = MediaDecoding::readGif(out);
    QCOMPARE(gif.error, QString());
    // GIF delays are in hundredths of a second, so 10 frames a second gives each frame 10.
    QCOMPARE(gif.delays, (QList<int>{10, 10, 10}));
    FrameDocument &document = FrameDocument::instance();
    // Exporting other frames leaves the window on the frame it showed.
    QCOMPARE(document.currentIndex(), 11);
    QCOMPARE(viewsPicture(), before);
    for (int i = 0; i < 3; ++i) {
        // The one-based frames 2 to 4 are indices 1 to 3. Each exported image must equal that
        // frame rendered as the grid at 120x90.
        document.setCurrentIndex(1 + i);
        QCOMPARE(gif.images.at(i),
                 TestRendering::renderDocument(ViewRenderer::Layout::All, QSize(120, 90))
                     .convertToFormat(QImage::Format_RGB32));
    }
    // The progress dialog no longer exists once the export has finished.
    QVERIFY(!w.findChild<QProgressDialog *>());
}

// The dialog proposes the whole file at the window's size, timed as
// playback was last set.
void TestExportWindow::animationProposal()
{
    QSettings settings;
    // Timing by scan rate is chosen, yet the frame rate setting is still offered as the proposal's
    // fps.
    settings.setValue(QStringLiteral("PlayTiming"), QStringLiteral("ScanRate"));
    settings.setValue(QStringLiteral("FrameRate"), 24);
    settings.setValue(QStringLiteral("ScanRate"), 20000);
    MainWindow &w = makeWindow();
    AnimationExportSettings proposal;
    ExportDialogs::setAnimationHandler([&](QWidget *, int, AnimationExportSettings &s) {
        // Copies the proposal and cancels, so this test writes nothing.
        proposal = s;
        return false;
    });
    action(w, "fileExportAnimationAction")->trigger();
    // The whole file, frames 1 to 12.
    QCOMPARE(proposal.first, 1);
    QCOMPARE(proposal.last, 12);
    QCOMPARE(proposal.size, w.centralWidget()->size());
    QCOMPARE(proposal.fps, 24);
    QCOMPARE(proposal.scanRate, 20000);

    // Hostile values of those settings fall back to the defaults.
    settings.setValue(QStringLiteral("FrameRate"), QStringLiteral("fast"));
    // A text frame rate and a scan rate of 5 are both replaced by the defaults of 30 and 30000.
    settings.setValue(QStringLiteral("ScanRate"), 5);
    action(w, "fileExportAnimationAction")->trigger();
    QCOMPARE(proposal.fps, 30);
    QCOMPARE(proposal.scanRate, 30000);
    QCOMPARE(recorder->criticalMessages, QStringList());
    // Both runs were cancelled in the handler, so no file was written.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files), QStringList{"show.ild"});
}

// Cancel in the progress dialog: nothing under the chosen name and no
// temporary file in its folder; an older file of that name stays.
void TestExportWindow::progressCancelLeavesNothing()
{
    MainWindow &w = makeWindow();
    const QString out = files->path(QStringLiteral("movie.mp4"));
    files->write(QStringLiteral("movie.mp4"), "older");
    ExportDialogs::setAnimationHandler([&](QWidget *, int, AnimationExportSettings &settings) {
        settings.fileName = out;
        settings.size = QSize(160, 120);
        settings.fps = 1; // each frame once
        return true;
    });
    // Receives the progress value at which Cancel was clicked.
    int seen = 0;
    QTimer timer;
    // A zero interval fires whenever the event loop is idle, so the check runs between frames
    // while the progress dialog is up.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, [&] {
        auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("exportProgress"));
        // Waits until at least three frames are done, so Cancel comes part way through with output
        // already written.
        if (!progress || progress->value() < 3)
            return;
        seen = progress->value();
        const QList<QPushButton *> buttons = progress->findChildren<QPushButton *>();
        // The dialog must offer exactly one button, Cancel.
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Cancel"));
        buttons.first()->click();
        timer.stop();
    });
    timer.start();
    action(w, "fileExportAnimationAction")->trigger();
    // A value of 3 to 11 proves the export stopped before all twelve frames were written.
    QVERIFY(seen >= 3 && seen < 12);
    QCOMPARE(recorder->criticalMessages, QStringList());
    // Only the older movie.mp4 and show.ild remain, so no temporary file is left.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"movie.mp4", "show.ild"}));
    QFile older(out);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older"));
}

void TestExportWindow::signalCancelsExportThenEndsProgram_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("signal");

    // %02d numbers the series frame01.png, frame02.png and so on. Every frame written before the
    // signal must be removed.
    QTest::newRow("series, SIGTERM") << "frame%02d.png" << int(SIGTERM);
    QTest::newRow("series, SIGINT") << "frame%02d.png" << int(SIGINT);
    QTest::newRow("mp4, SIGINT") << "movie.mp4" << int(SIGINT);
}

namespace {
// A volatile std::sig_atomic_t is the portable type for a variable that a signal handler writes
// to.
volatile std::sig_atomic_t passedOn = 0;
void recordPassedOn(int signal)
{
    passedOn = signal;
}
} // namespace

// Ctrl+C in the terminal, or the system's request to end, while the window
// exports: the export is cancelled and removes what it wrote, and then the
// signal goes on to what handled it before the export (by default: the
// program ends). Here that is the test's own handler, which records it.
void TestExportWindow::signalCancelsExportThenEndsProgram()
{
    QFETCH(QString, output);
    QFETCH(int, signal);
    MainWindow &w = makeWindow();
    ExportDialogs::setAnimationHandler([&](QWidget *, int, AnimationExportSettings &settings) {
        settings.fileName = files->path(output);
        settings.size = QSize(160, 120);
        settings.fps = 1; // each frame once
        return true;
    });
    // Reset because the data rows run in one process.
    passedOn = 0;
    // Installs the recording handler and keeps the previous one, which is put back once the export
    // returns.
    struct sigaction handler = {};
    handler.sa_handler = recordPassedOn;
    sigemptyset(&handler.sa_mask);
    struct sigaction previous = {};
    QCOMPARE(sigaction(signal, &handler, &previous), 0);
    int sentAt = 0;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, [&] {
        auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("exportProgress"));
        if (!progress || progress->value() < 3)
            return;
        sentAt = progress->value();
        ::kill(::getpid(), signal);
        timer.stop();
    });
    timer.start();
    action(w, "fileExportAnimationAction")->trigger();
    // Restored so later rows and tests get the handling they had before.
    sigaction(signal, &previous, nullptr);
    QVERIFY(sentAt >= 3 && sentAt < 12);
    // The signal reached the handler that was installed before the export, so the export passed it
    // on after cancelling.
    QCOMPARE(int(passedOn), signal);
    QCOMPARE(recorder->criticalMessages, QStringList());
    // Nothing from the export remains, whether it was a frame series or a single mp4.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.ild"});
}

void TestExportWindow::exportDialogChoices()
{
    ExportDialog image(nullptr, QStringLiteral("Export Image"), QSize(300, 200), 0);
    // The image dialog proposes the size it was given, and its size fields start disabled.
    QCOMPARE(image.chosenSize(), QSize(300, 200));
    // An empty name matches any QSpinBox, so this checks the first one found.
    QVERIFY(!image.findChild<QSpinBox *>(QString())->isEnabled());
    const QList<QRadioButton *> buttons = image.findChildren<QRadioButton *>();
    QCOMPARE(buttons.size(), 2);
    buttons.at(1)->click(); // Custom
    const QList<QSpinBox *> sides = image.findChildren<QSpinBox *>();
    QCOMPARE(sides.size(), 2);
    QVERIFY(sides.at(0)->isEnabled());
    // With Custom chosen, chosenSize() follows the two spin boxes.
    sides.at(0)->setValue(640);
    sides.at(1)->setValue(480);
    QCOMPARE(image.chosenSize(), QSize(640, 480));

    ExportDialog animation(nullptr, QStringLiteral("Export Animation"), QSize(300, 200), 12);
    QCOMPARE(animation.first(), 1);
    QCOMPARE(animation.last(), 12);
    QCOMPARE(animation.fps(), 30);
    // Stays 0 while timing is by frame rate; setTiming with false gives 0 again below.
    QCOMPARE(animation.scanRate(), 0);
    animation.setRange(9, 3); // either order
    QCOMPARE(animation.first(), 3);
    QCOMPARE(animation.last(), 9);
    // The third argument chooses timing by scan rate, which is what makes scanRate() report the
    // rate.
    animation.setTiming(24, 20000, true);
    QCOMPARE(animation.fps(), 24);
    QCOMPARE(animation.scanRate(), 20000);
    animation.setTiming(24, 20000, false);
    QCOMPARE(animation.scanRate(), 0);
}

void TestExportWindow::exportDialogAccessKeys_data()
{
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<QStringList>("labels");
    // The image dialog has one labelled field with an access key; the animation dialog has three.
    QTest::newRow("image") << 0 << QStringList{"&File:"};
    QTest::newRow("animation") << 12 << QStringList{"&File:", "F&rames:", "Frame r&ate:"};
}

// Every label's access key is shown as a key, not as a literal '&', and
// moves the focus to the field it names.
void TestExportWindow::exportDialogAccessKeys()
{
    QFETCH(int, frameCount);
    QFETCH(QStringList, labels);
    ExportDialog dialog(nullptr, QStringLiteral("Export"), QSize(300, 200), frameCount);
    dialog.show();
    // The dialog must be active for the Alt key clicks to reach it.
    QVERIFY(activate(dialog));
    QStringList seen;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        const QString text = label->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // Labels without an '&' are skipped. Because every other label is collected and compared
        // with the expected list, an unexpected access key fails the test as well.
        if (at < 0)
            continue;
        seen << text;
        QVERIFY2(label->buddy(), qPrintable(text));
        // Focus is cleared first, so having focus afterwards proves that the key moved it.
        label->buddy()->clearFocus();
        // Letter keys' Qt::Key values equal their uppercase code points; for example, "F&rames:"
        // sends Alt+R.
        QTest::keyClick(&dialog, Qt::Key(text.at(at + 1).toUpper().unicode()), Qt::AltModifier);
        QVERIFY2(label->buddy()->hasFocus(), qPrintable(text));
    }
    seen.sort();
    labels.sort();
    QCOMPARE(seen, labels);
}

// Off by default and unwritten until used; on, the views paint light; the
// choice is kept and read at the next start.
void TestExportWindow::beamLookAction()
{
    MainWindow &w = makeWindow();
    QAction *beam = action(w, "viewBeamLookAction");
    // The action must be checkable, start unchecked and leave the setting unwritten.
    QVERIFY(beam && beam->isCheckable() && !beam->isChecked());
    QVERIFY(!TestRendering::beamLookOf(w).on);
    QVERIFY(!QSettings().contains(QStringLiteral("BeamLook")));
    // The plain picture is the baseline for both the on and the off comparisons.
    const QImage plain = viewsPicture();

    beam->trigger();
    QVERIFY(beam->isChecked());
    QVERIFY(TestRendering::beamLookOf(w).on);
    QCOMPARE(QSettings().value(QStringLiteral("BeamLook")).toBool(), true);
    QVERIFY(viewsPicture() != plain);

    beam->trigger();
    QVERIFY(!TestRendering::beamLookOf(w).on);
    QCOMPARE(QSettings().value(QStringLiteral("BeamLook")).toBool(), false);
    // Turning the look off again restores the exact plain picture.
    QCOMPARE(viewsPicture(), plain);

    // Turns the look on again, then destroys the window, so the new window has to read the stored
    // setting at start.
    beam->trigger();
    window.reset();
    MainWindow &again = makeWindow();
    QVERIFY(action(again, "viewBeamLookAction")->isChecked());
    QVERIFY(TestRendering::beamLookOf(again).on);
}

QTEST_MAIN(TestExportWindow)
#include "tst_exportwindow.moc"
