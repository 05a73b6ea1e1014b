// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The German translation: the window under a German locale shows German
// menus with unique access keys, keeps its shortcut keys and reports reader
// errors in German; the command-line modes print the same bytes in every
// language; and the .ts file has a finished translation for every text of
// the sources.
#include "app/quorvaneapp.h"
#include "app/translation.h"
#include "model/framedocument.h"
#include "output/dacinfo.h"
#include "support/etherdreamstandin.h"
#include "support/ildawriter.h"
#include "support/manualclock.h"
#include "support/programrun.h"
#include "support/testfiles.h"
#include "support/windowtesting.h"
#include "ui/analysistablemodel.h"
#include "ui/analysiswindow.h"
#include "ui/checkdialog.h"
#include "ui/infotablemodel.h"
#include "ui/lasercontroller.h"
#include "ui/mainwindow.h"
#include "ui/playback.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace WindowTesting;

namespace {

// The problems of a .ts file: entries without a finished translation, and
// entries lupdate has marked as gone from the sources. Empty when complete.
QStringList unfinishedEntries(const QString &tsFile)
{
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot open ") + tsFile};
    QStringList problems;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!type.isEmpty() || text.isEmpty())
                problems << QStringLiteral("%1 | %2 | %3")
                                .arg(context, source, type.isEmpty() ? QStringLiteral("empty") : type);
        }
    }
    if (xml.hasError())
        problems << xml.errorString();
    return problems;
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void germanMenusAndShortcuts();
    void accessKeysUniqueInEveryMenu();
    void windowTitlesAndColumns();
    void numbersAndTablesInGerman();
    void statusBarFitsInGerman();
    void readerMessagesInGerman_data();
    void readerMessagesInGerman();
    void commandLineSameInEveryLanguage_data();
    void commandLineSameInEveryLanguage();
    void pluralsInGerman_data();
    void pluralsInGerman();
    void laserFieldFitsInGerman_data();
    void laserFieldFitsInGerman();
    void tsFileComplete_data();
    void tsFileComplete();

private:
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<TestFiles> files;
    std::unique_ptr<MainWindow> window;
};

void TestTranslation::initTestCase()
{
    QCOMPARE(QLocale().language(), QLocale::German);
    QVERIFY2(QFile::exists(QStringLiteral(":/i18n/quorvane_de.qm")), "the translation is embedded");
}

void TestTranslation::init()
{
    clearSettings();
    recorder = std::make_unique<Recorder>();
    files = std::make_unique<TestFiles>();
}

void TestTranslation::cleanup()
{
    window.reset();
    FrameDocument::instance().clearFrames();
    FrameDocument::instance().setCurrentIndex(0);
    recorder.reset();
    files.reset();
}

void TestTranslation::germanMenusAndShortcuts()
{
    window = std::make_unique<MainWindow>(QString());
    QStringList titles;
    for (QAction *menu : window->menuBar()->actions())
        titles << menu->text();
    QCOMPARE(titles, (QStringList{"&Datei", "&Ansicht", "&Frame", "Abs&pielen", "&Laser", "&Optionen", "&Hilfe"}));
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));

    QAction *open = action(*window, "fileOpenAction");
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("Ö&ffnen..."));
    // The same keys as in English, whatever the key names are called.
    QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(action(*window, "viewZoomInAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QCOMPARE(action(*window, "playPlayPauseAction")->shortcut(), QKeySequence(Qt::Key_Space));
    QCOMPARE(action(*window, "optionsShowBlankedLinesAction")->text(),
             QStringLiteral("&Dunkelgetastete Linien zeigen"));

    // Qt's own translations name the keys in German where they are installed.
    const QString qtGerman = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (QFile::exists(qtGerman))
        QCOMPARE(open->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+O"));
    else
        qWarning("%s is missing: Qt's own texts stay English", qPrintable(qtGerman));
}

void TestTranslation::accessKeysUniqueInEveryMenu()
{
    window = std::make_unique<MainWindow>(QString());
    QList<QAction *> bar = window->menuBar()->actions();
    QStringList clashes;
    auto check = [&clashes](const QString &where, const QList<QAction *> &actions) {
        QHash<QChar, QString> seen;
        for (QAction *entry : actions) {
            if (entry->isSeparator() || !entry->isVisible())
                continue;
            const QChar key = accessKey(entry->text());
            if (key.isNull()) {
                clashes << where + QStringLiteral(": no access key: ") + entry->text();
                continue;
            }
            if (seen.contains(key))
                clashes << where + QStringLiteral(": ") + seen.value(key) + QStringLiteral(" / ") + entry->text();
            seen.insert(key, entry->text());
        }
    };
    check(QStringLiteral("menu bar"), bar);
    for (QAction *menu : bar)
        check(menu->text(), menu->menu()->actions());
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

void TestTranslation::windowTitlesAndColumns()
{
    InfoTableModel info;
    QCOMPARE(info.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Datensätze"));
    AnalysisTableModel analysis;
    QStringList columns;
    for (int column = 0; column < 4; ++column)
        columns << analysis.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(columns, (QStringList{"Frame", "Punkte", "Sichtbar", "Dunkelgetastet"}));
}

// Numbers in the window follow the German locale (the command line keeps
// its own format); the tables are as wide as their German texts.
void TestTranslation::numbersAndTablesInGerman()
{
    // 385 lit points, and 1300 lit black ones far apart: every warning but
    // the static beam at 30000 points per second. No last-point bits: the
    // check finds something.
    QByteArray bytes = Ilda::header(5, 385);
    for (int i = 0; i < 385; ++i)
        bytes += Ilda::truePoint2(qint16(i % 30 * 1000), 0, 0, 255, 255, 255);
    bytes += Ilda::header(5, 1300);
    for (int i = 0; i < 1300; ++i)
        bytes += Ilda::truePoint2(i % 2 ? 20000 : -20000, 0, 0, 0, 0, 0);
    window = std::make_unique<MainWindow>(files->write(QStringLiteral("zahlen.ild"), bytes + Ilda::eofHeader()));

    const auto *figures = window->findChild<FrameFiguresLabel *>(QStringLiteral("analysisStatus"));
    QVERIFY(figures);
    QCOMPARE(figures->figuresText(), QStringLiteral("Punkte: 385 · 12,833 ms · 77,9 Hz"));
    AnalysisTableModel *model = window->analysis().model();
    QCOMPARE(model->index(0, AnalysisTableModel::ScanMsColumn).data().toString(), QStringLiteral("12,833"));
    QCOMPARE(model->index(0, AnalysisTableModel::RefreshHzColumn).data().toString(), QStringLiteral("77,9"));
    window->playback().setTiming(Playback::Timing::ScanRate);
    window->playback().setScanRate(12500);
    action(*window, "playPlayPauseAction")->trigger();
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("playStatusLabel"))->text(),
             QStringLiteral("12,5 kpps · 32,5 Hz"));
    action(*window, "playPlayPauseAction")->trigger();

    action(*window, "optionsShowAnalysisAction")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&window->analysis()));
    QCoreApplication::processEvents();
    QVERIFY(model->warnings(1) != 0);
    QStringList cut = cutColumns(*window->analysis().tableView());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

    action(*window, "fileCheckAction")->trigger();
    auto *check = window->findChild<CheckDialog *>();
    QVERIFY(check);
    check->resize(360, 200);
    QVERIFY(QTest::qWaitForWindowExposed(check));
    QCoreApplication::processEvents();
    QVERIFY(check->table()->rowCount() > 0);
    cut = cutColumns(*check->table());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// The status bar at the window's first width, while playing by scan rate
// through frames with and without warnings, and with a report about the
// file: the slider keeps one usable width and every German text shows whole
// or shortened at a word end, whole in its tooltip.
void TestTranslation::statusBarFitsInGerman()
{
    const QString path = files->write(QStringLiteral("warnungen.ild"), framesWithAndWithoutWarnings());
    window = std::make_unique<MainWindow>(path);
    QCOMPARE(window->width(), 650);
    auto owned = std::make_unique<ManualClock>();
    ManualClock &clock = *owned;
    window->playback().setClock(std::move(owned));
    window->playback().setTiming(Playback::Timing::ScanRate);
    for (const int rate : {30000, 1000, 12345}) {
        window->playback().setScanRate(rate);
        const StatusBarTour tour = playThroughStatusBar(*window, clock, 36);
        action(*window, "playPlayPauseAction")->trigger();
        QVERIFY2(tour.cut.isEmpty(), qPrintable(tour.cut.join(QLatin1Char('\n'))));
        const QString unsteady = tour.unsteadySlider(150);
        QVERIFY2(unsteady.isEmpty(), qPrintable(unsteady));
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("keine Show");
    file.close();
    auto *report = window->findChild<QLabel *>(QStringLiteral("fileStatusLabel"));
    QTRY_VERIFY(report->isVisible());
    QVERIFY2(report->text().startsWith(QStringLiteral("warnungen.ild ")), qPrintable(report->text()));
    QCoreApplication::processEvents();
    const QStringList cut = cutLabels(*window->statusBar());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY(window->findChild<QSlider *>(QStringLiteral("statusSlider"))->width() >= 150);
}

void TestTranslation::readerMessagesInGerman_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // One format-0 frame of 2 points, cut after its first point.
    const QByteArray whole = ildaFile(1);
    QTest::newRow("no header") << "text.ild" << QByteArray("just some text\n") << "Kein ILDA-Kopf gefunden!";
    QTest::newRow("cut section") << "cut.ild" << whole.left(32 + 8) << "Ungültiger Datenabschnitt (Format 0)!";
    QTest::newRow("missing") << "gone.ild" << QByteArray() << "'%1' kann nicht geöffnet werden!";
}

void TestTranslation::readerMessagesInGerman()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = bytes.isEmpty() ? files->path(name) : files->write(name, bytes);
    window = std::make_unique<MainWindow>(path);
    QCOMPARE(
        recorder->criticalMessages,
        QStringList{message.contains(QLatin1String("%1")) ? message.arg(QDir::toNativeSeparators(path)) : message});
}

void TestTranslation::commandLineSameInEveryLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray file = ildaFile(3, {1});
    QTest::newRow("info") << QStringList{"--info"} << file;
    QTest::newRow("dump") << QStringList{"--dump"} << file;
    QTest::newRow("stats") << QStringList{"--stats"} << file;
    QTest::newRow("check") << QStringList{"--check"} << file.left(file.size() - 32);
    QTest::newRow("bad file") << QStringList{"--info"} << QByteArray("just some text\n");
    QTest::newRow("usage error") << QStringList{"--stats", "--scan-rate=1"} << file;
}

void TestTranslation::commandLineSameInEveryLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, bytes);
    const QString path = files->write(QStringLiteral("show.ild"), bytes);

    auto run = [&](bool german) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys()) {
            if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE")
                || name.startsWith(QLatin1String("LC_")))
                environment.remove(name);
        }
        if (german)
            environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        const ProgramRun result = runProgram(arguments + QStringList{path}, environment, true);
        return QByteArray::number(result.status) + "\n" + result.standardOutput + "\n--\n" + result.standardError;
    };
    const QByteArray english = run(false);
    QVERIFY(english.size() > 10);
    QCOMPARE(run(true), english);
}

// A count in a text takes the German plural form that fits it.
void TestTranslation::pluralsInGerman_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "Frame 2 liegt außerhalb des Bereichs: Die Datei hat 1 Frame.";
    QTest::newRow("30") << 30 << "Frame 31 liegt außerhalb des Bereichs: Die Datei hat 30 Frames.";
}

void TestTranslation::pluralsInGerman()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(QCoreApplication::translate("CommandLine", "Frame %1 is out of range: the file has %n frame(s).", nullptr,
                                         count)
                 .arg(count + 1),
             text);
}

void TestTranslation::laserFieldFitsInGerman_data()
{
    QTest::addColumn<bool>("arm");
    QTest::newRow("dunkel") << false;
    QTest::newRow("scharf") << true;
}

// The laser's field at the window's first width: the device, the rate and
// whether light goes out show whole in German too.
void TestTranslation::laserFieldFitsInGerman()
{
    QFETCH(bool, arm);
    EtherDreamStandIn::Options options;
    options.bufferCapacity = 30000;
    EtherDreamStandIn standIn(options);
    // A vertical line of lit points: no static beam.
    QByteArray line = Ilda::header(5, 50);
    for (int i = 0; i < 50; ++i)
        line += Ilda::truePoint2(0, qint16(-10000 + 400 * i), 0, 255, 255, 255);
    window = std::make_unique<MainWindow>(files->write(QStringLiteral("linie.ild"), line + Ilda::eofHeader()));
    QCOMPARE(window->width(), 650);
    window->show();
    DacInfo device = *DacInfo::fromAddress(standIn.url());
    device.name = QStringLiteral("Ether Dream 1a2b3c");
    window->laser().useDevice(device);
    QTRY_COMPARE_WITH_TIMEOUT(window->laser().status().link, LaserStatus::Link::Connected, 10000);
    if (arm) {
        action(*window, "laserArmAction")->trigger();
        QTRY_VERIFY(window->laser().isArmed());
    }
    const QString state = arm ? QStringLiteral(" · scharf") : QStringLiteral(" · dunkel");
    QTRY_VERIFY2(window->laser().statusText().endsWith(state), qPrintable(window->laser().statusText()));
    QCoreApplication::processEvents();
    auto *label = window->statusBar()->findChild<QLabel *>(QStringLiteral("laserStatusLabel"));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), window->laser().statusText());
    QVERIFY2(label->text().startsWith(QStringLiteral("Ether Dream 1a2b3c · ")), qPrintable(label->text()));
    QVERIFY2(label->text().contains(QStringLiteral(" kpps · ")), qPrintable(label->text()));
    QTRY_VERIFY2(cutLabels(*window->statusBar()).isEmpty(),
                 qPrintable(cutLabels(*window->statusBar()).join(QLatin1Char('\n'))));
    QTRY_VERIFY(label->mapTo(window.get(), QPoint(label->width(), 0)).x() <= window->width());
    QVERIFY(label->parentWidget()->width() >= label->width());
    window->laser().shutdown();
}

void TestTranslation::tsFileComplete_data()
{
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("German") << QStringLiteral(QUORVANE_TS_FILE) << QStringList();
    // The English of every text, and the plural forms of those that count
    // with %n.
    QTest::newRow("English") << QStringLiteral(QUORVANE_PLURALS_TS_FILE) << QStringList();
}

// lupdate over the sources, into a copy of the .ts: every text the program
// shows has a finished translation, and none is left of texts the sources
// no longer have.
void TestTranslation::tsFileComplete()
{
    QFETCH(QString, committed);
    QFETCH(QStringList, options);
    QStringList problems = unfinishedEntries(committed);
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("in the .ts file:\n") + problems.join(QLatin1Char('\n'))));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QFileInfo(committed).fileName());
    QVERIFY(QFile::copy(committed, copy));
    QProcess lupdate;
    lupdate.start(QStringLiteral(QUORVANE_LUPDATE),
                  QStringList{QStringLiteral(QUORVANE_SOURCE_DIR), QStringLiteral("-ts"), copy,
                              QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
                              QStringLiteral("-silent")}
                      + options);
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);
    problems = unfinishedEntries(copy);
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("texts of the sources without a translation (update the "
                                       ".ts: cmake --build build --target update_translations):\n")
                        + problems.join(QLatin1Char('\n'))));
}

int main(int argc, char **argv)
{
    // A German user (LANG), whatever else the environment of the run says;
    // the translations are installed as the program does, before the first
    // widget.
    for (const char *overriding : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        qunsetenv(overriding);
    qputenv("LANG", "de_DE.UTF-8");
    QuorvaneApp app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaryn"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    Translation::install(app);
    TestTranslation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translation.moc"
