// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MainWindow;
class ManualClock;
class QAction;
class TestFiles;
class QMainWindow;
class QTableView;
class QWidget;

// Helpers for the main-window suites: fixture files, the window's actions,
// and the modal dialogs and process exit answered by the test.
namespace WindowTesting {

// An ILDA file of `frames` format-0 frames named f0, f1, ..., each with
// i + 2 points. Palette sections (format 2) are written before the frames
// whose indices are listed in paletteBefore (frames.size() means at the end).
QByteArray ildaFile(int frames, const QList<int> &paletteBefore = {});

QAction *action(QMainWindow &window, const char *objectName);
// The texts of the visible entries of a menu of the menu bar; separators are
// "-" (adjacent ones collapse, as the menu shows them).
QStringList visibleMenuEntries(QMainWindow &window, const QString &menuTitle);
// The letter after the single "&" of a text, lower case; none for "&&" only.
QChar accessKey(const QString &text);

// Records what the window asks of the modal dialogs and of the process exit
// while the object lives, and answers the Open dialog with openAnswer.
struct Recorder
{
    Recorder();
    ~Recorder();

    QStringList criticalMessages;
    QList<int> exits;
    QString openAnswer;
    QStringList openRequests; // caption + "|" + filter, one per dialog
    QStringList aboutTitles;
    QStringList aboutTexts;
    QList<QSize> aboutIconSizes;
    bool aboutIconHasAlpha = false;
    // The number dialogs: "title|label|value|minimum|maximum" per dialog;
    // answered with integerAnswer, or cancelled when it holds nothing.
    QStringList integerRequests;
    std::optional<int> integerAnswer;
};

// The columns of a shown table that would cut a text: narrower than the
// widest of their cells in view (text and icon), or every column when the
// table wraps its texts. Each as "title: needed > width". Empty when every
// text shows whole.
QStringList cutColumns(const QTableView &table);

// Twelve format-5 frames whose figures change from each to the next: 1 to
// 30000 points, no warnings or a jump over half the field, or a static beam
// of lit black points with a blanked jump (three warnings at once). The
// position goes from one digit to two on the way.
QByteArray framesWithAndWithoutWarnings();

// The labels shown under `area` whose texts do not show whole: wider than
// their room, or shortened other than with "…" at a word end of the whole
// text, which the tooltip holds. Each as "name: 'shown' needs N > room".
// Empty when every text shows whole or so shortened.
QStringList cutLabels(const QWidget &area);

// What the status bar looked like at every frame the window showed while
// playing, from the start of playing through `frames` wake-ups of the
// playback clock, every third of them late enough to skip frames.
struct StatusBarTour
{
    QList<int> sliderWidths; // one per frame shown
    QStringList cut;         // cutLabels() of the status bar, each once

    // Empty when the slider kept one width of at least `least` pixels;
    // otherwise the widths it had.
    QString unsteadySlider(int least) const;
};
StatusBarTour playThroughStatusBar(MainWindow &window, ManualClock &clock, int frames);

// Makes the window the active one so that its shortcuts work.
bool activate(QWidget &window);

// Empties the settings store of the test process.
void clearSettings();

// What every test of a main-window suite starts and ends with. A suite
// derives from it beside QObject, calls startWindowTest() in init() and
// endWindowTest() in cleanup(), and makes its windows with makeWindow().
class WindowFixture
{
protected:
    WindowFixture();
    ~WindowFixture();

    // Empty settings, a fresh dialog recorder and fixture folder, and the
    // views' navigation as at the program's start.
    void startWindowTest();
    // No window left, an empty document at its first frame, the recorder
    // and the fixture folder gone.
    void endWindowTest();
    // A window opened on fileName, in place of the one made before (which
    // is closed first).
    MainWindow &makeWindow(const QString &fileName = QString());

    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<TestFiles> files;
    std::unique_ptr<MainWindow> window;
};

} // namespace WindowTesting
