// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Long use of one window: every real file of the shared corpus opened one
// after another, every frame stepped through with the views painting, the
// view layout changing between files. Nothing may fail that loads alone, and
// memory must come back between loads.
#include "model/framedocument.h"
#include "support/windowtesting.h"
#include "ui/mainwindow.h"
#include "views/ildaview.h"
#include "views/viewstate.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <memory>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_ASAN 1
#endif
#endif

using namespace WindowTesting;

namespace {

// Resident memory in bytes, after handing freed heap back to the system so
// that only what is still held counts.
qint64 residentBytes()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// The files that load, with their frame counts, from the expected --info
// output beside them ("N frames, M points" on the last line).
struct CorpusFile
{
    QString path;
    int frames = -1; // -1: the file fails to load
};

QList<CorpusFile> corpusFiles(const QString &corpus)
{
    QList<CorpusFile> files;
    const QString root = corpus + QStringLiteral("/files/");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        CorpusFile file;
        file.path = it.next();
        QFile expected(corpus + QStringLiteral("/expected/") + file.path.mid(root.size()) + QStringLiteral(".out"));
        if (expected.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = expected.readAll().trimmed().split('\n');
            file.frames = lines.last().split(' ').first().toInt();
        }
        files << file;
    }
    std::sort(files.begin(), files.end(), [](const CorpusFile &a, const CorpusFile &b) { return a.path < b.path; });
    return files;
}

// Counts the paint events the views receive.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<IldaView *>(watched))
            ++paints;
        return false;
    }
};

} // namespace

class TestLongUse : public QObject
{
    Q_OBJECT

private slots:
    void everyCorpusFileInOneWindow();
};

void TestLongUse::everyCorpusFileInOneWindow()
{
    const QString corpus = QStringLiteral(QUORVANE_CORPUS_DIR);
    const QList<CorpusFile> files = corpusFiles(corpus);
    if (files.isEmpty())
        QSKIP("no shared corpus beside the project");

    clearSettings();
    viewState() = ViewState();
    Recorder recorder;
    auto window = std::make_unique<MainWindow>(QString());
    FrameDocument &document = FrameDocument::instance();
    const char *layouts[] = {"viewFrontAction", "viewSideAction", "viewTopAction", "viewPerspectiveAction"};

    auto open = [&](const CorpusFile &file) {
        recorder.criticalMessages.clear();
        recorder.openAnswer = file.path;
        action(*window, "fileOpenAction")->trigger();
        if (file.frames < 0) {
            QCOMPARE(recorder.criticalMessages.size(), 1);
            QCOMPARE(document.frameCount(), 0);
        } else {
            QVERIFY2(recorder.criticalMessages.isEmpty(), qPrintable(file.path));
            QCOMPARE(document.frameCount(), file.frames);
        }
    };

    // Every frame once, in the layout of the file's turn (one view in turn,
    // and every other file all four), the views painting the first, the last
    // and about two hundred between, on screen as the window would.
    auto walk = [&](int turn) {
        action(*window, layouts[turn % 4])->trigger();
        QAction *all = action(*window, "viewAllAction");
        if (all->isChecked() != (turn % 2 == 0))
            all->trigger();
        // The window drops the views it replaced with deleteLater(); the event
        // loop of the program deletes them, here that is done by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        action(*window, "frameFirstAction")->trigger();
        PaintCounter counter;
        for (IldaView *view : window->findChildren<IldaView *>())
            view->installEventFilter(&counter);
        window->centralWidget()->repaint();
        const int paintEvery = std::max(1, document.frameCount() / 200);
        for (int i = 0; i < document.frameCount(); ++i) {
            QCOMPARE(document.currentIndex(), i);
            if (i % paintEvery == 0 || i == document.frameCount() - 1)
                window->centralWidget()->repaint();
            action(*window, "frameNextAction")->trigger();
        }
        QCOMPARE(document.currentIndex(), std::max(0, document.frameCount() - 1));
        QCoreApplication::processEvents();
        QVERIFY(counter.paints > 0);
    };

    // The largest file first, painted in every layout, then another, then
    // the largest again: the memory the program keeps for a load of that
    // size, and what painting keeps, is then in use.
    const auto largest = std::max_element(files.begin(), files.end(), [](const CorpusFile &a, const CorpusFile &b) {
        return QFileInfo(a.path).size() < QFileInfo(b.path).size();
    });
    open(*largest);
    for (int turn = 0; turn < 4; ++turn)
        walk(turn);
    open(files.first());
    open(*largest);
    if (QTest::currentTestFailed())
        return;
    const qint64 afterLargest = residentBytes();

    int turn = 0;
    for (const CorpusFile &file : files) {
        open(file);
        walk(turn++);
        if (QTest::currentTestFailed())
            return;
    }

    const qint64 afterLast = residentBytes();
    qInfo("resident after the largest file: %lld KiB, after the last: %lld KiB", afterLargest / 1024, afterLast / 1024);
#ifdef QUORVANE_ASAN
    // The sanitizer holds freed memory in quarantine; it checks leaks itself.
    Q_UNUSED(afterLast);
#else
    QVERIFY(afterLargest > 0);
    QVERIFY2(afterLast - afterLargest < 8 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 KiB more").arg((afterLast - afterLargest) / 1024)));
#endif
    window.reset();
    document.clearFrames();
}

QTEST_MAIN(TestLongUse)
#include "tst_longuse.moc"
