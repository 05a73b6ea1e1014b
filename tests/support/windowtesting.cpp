// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/windowtesting.h"

#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/manualclock.h"
#include "support/testfiles.h"
#include "ui/dialogs.h"
#include "ui/elidedlabel.h"
#include "ui/mainwindow.h"
#include "views/viewstate.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace WindowTesting {

QByteArray ildaFile(int frames, const QList<int> &paletteBefore)
{
    QByteArray bytes;
    // Each palette section is a format-2 header for two colours, red then green, named "palette";
    // it is appended where the loop stands, so its place among the frames follows paletteBefore.
    auto palette = [&bytes]() {
        Ilda::HeaderFields fields;
        fields.name = "palette";
        bytes += Ilda::header(2, 2, fields) + Ilda::colour(255, 0, 0) + Ilda::colour(0, 255, 0);
    };
    for (int i = 0; i < frames; ++i) {
        if (paletteBefore.contains(i))
            palette();
        Ilda::HeaderFields fields;
        fields.name = QByteArray("f") + QByteArray::number(i);
        fields.frameNumber = quint16(i);
        fields.totalFrames = quint16(frames);
        // The record count in the header matches the i + 2 points that points3 writes: frame 3
        // gets 5 points, frameNumber 3 and totalFrames equal to frames.
        bytes += Ilda::header(0, quint16(i + 2), fields) + Ilda::points3(i + 2);
    }
    // The index frames puts a palette after the last frame, just before the end-of-file header.
    if (paletteBefore.contains(frames))
        palette();
    return bytes + Ilda::eofHeader();
}

QAction *action(QMainWindow &window, const char *objectName)
{
    // Searches all descendants of the window by object name and returns null when none matches, so
    // callers that chain ->trigger() rely on the name being right.
    return window.findChild<QAction *>(QLatin1String(objectName));
}

QChar accessKey(const QString &text)
{
    // Stopping at i + 1 < size keeps the letter after '&' in range, so a trailing '&' gives
    // nothing. For "&&", the ++i and the loop's own step skip both characters: "Save && &Quit"
    // gives 'q'.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    // A null QChar means the text has no access key; callers test it with isNull().
    return QChar();
}

QStringList visibleMenuEntries(QMainWindow &window, const QString &menuTitle)
{
    QStringList entries;
    for (QAction *menuAction : window.menuBar()->actions()) {
        // Every menu with that title is scanned, and the entries of each are appended in order.
        if (menuAction->text() != menuTitle || !menuAction->menu())
            continue;
        for (QAction *entry : menuAction->menu()->actions()) {
            // Hidden entries are skipped before the separator check, so a hidden separator is left
            // out too.
            if (!entry->isVisible())
                continue;
            if (entry->isSeparator()) {
                // A separator is written only after a real entry and never twice in a row, so
                // leading separators and runs vanish while a trailing one stays: A, sep, sep, B,
                // sep gives A, -, B, -.
                if (!entries.isEmpty() && entries.last() != QLatin1String("-"))
                    entries << QStringLiteral("-");
            } else {
                entries << entry->text();
            }
        }
    }
    return entries;
}

Recorder::Recorder()
{
    // Each handler captures this and only records, never showing a window; the destructor sets
    // them back so that none stays installed past the recorder's life.
    Dialogs::setCriticalHandler([this](QWidget *, const QString &, const QString &text) { criticalMessages << text; });
    MainWindow::setExitHandler([this](int status) { exits << status; });
    Dialogs::setOpenFileNameHandler([this](QWidget *, const QString &caption, const QString &, const QString &filter) {
        // The directory argument is not recorded. openAnswer is returned for every request and is
        // empty unless the test set it.
        openRequests << caption + QLatin1Char('|') + filter;
        return openAnswer;
    });
    Dialogs::setAboutHandler([this](QWidget *, const QString &title, const QString &text, const QPixmap &icon) {
        aboutTitles << title;
        aboutTexts << text;
        aboutIconSizes << icon.size();
        // Only the alpha flag of the last icon is kept, unlike the lists, which keep one entry per
        // dialog.
        aboutIconHasAlpha = icon.hasAlphaChannel();
    });
    Dialogs::setIntegerHandler(
        [this](QWidget *, const QString &title, const QString &label, int value, int minimum, int maximum, bool *ok) {
            // Title "Go To", label "Frame:", value 3 and range 1 to 10 give "Go To|Frame:|3|1|10".
            integerRequests << QStringLiteral("%1|%2|%3|%4|%5").arg(title, label).arg(value).arg(minimum).arg(maximum);
            *ok = integerAnswer.has_value();
            return integerAnswer.value_or(value);
        });
}

Recorder::~Recorder()
{
    // Empty handlers replace the lambdas that hold this, before the members they write to are
    // destroyed.
    Dialogs::setCriticalHandler({});
    MainWindow::setExitHandler({});
    Dialogs::setOpenFileNameHandler({});
    Dialogs::setAboutHandler({});
    Dialogs::setIntegerHandler({});
}

QStringList cutColumns(const QTableView &table)
{
    QStringList cut;
    const QAbstractItemModel *model = table.model();
    // The table must have a model; each column is measured by its own header title.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        // Public in the base class: the view's own measure of its cells.
        const int needed = static_cast<const QAbstractItemView &>(table).sizeHintForColumn(column);
        const int width = table.columnWidth(column);
        // With word wrap on, every column is listed whatever its width and marked " (wrapped)"; a
        // cut column reads like "Name: 120 > 80".
        if (table.wordWrap() || needed > width)
            cut << QStringLiteral("%1: %2 > %3%4")
                       .arg(title)
                       .arg(needed)
                       .arg(width)
                       .arg(table.wordWrap() ? QStringLiteral(" (wrapped)") : QString());
    }
    return cut;
}

QByteArray framesWithAndWithoutWarnings()
{
    // A ring of n lit orange points around (cx, 0): short steps, no warning.
    auto ring = [](int n, int cx, int radius) {
        QByteArray points;
        for (int i = 0; i < n; ++i) {
            // The angles step evenly through a full turn, so the first point is (cx + radius, 0)
            // and consecutive points stay close together.
            const double angle = 6.283185307179586 * i / n;
            points += Ilda::truePoint2(qint16(cx + radius * std::cos(angle)), qint16(radius * std::sin(angle)), 0, 255,
                                       128, 0);
        }
        return points;
    };
    // A format-5 header with the record count; callers pass the exact number of points appended,
    // for example 41 for 40 ring points plus one far white point.
    auto frame = [](int records, const QByteArray &points) { return Ilda::header(5, quint16(records)) + points; };
    // Lit black points on one spot, then a blanked jump across the field.
    auto blackBeamAndJump = [](int n) {
        QByteArray points;
        for (int i = 0; i < n; ++i)
            points += Ilda::truePoint2(-20000, 0, 0, 0, 0, 0);
        // 0x40 sets the blanking bit of the ILDA status byte, so only the final jump from x -20000
        // to 20000 is dark.
        return points + Ilda::truePoint2(20000, 0, 0x40, 0, 0, 0);
    };
    QByteArray bytes;
    bytes += frame(400, ring(400, 0, 10000));
    bytes += frame(13, blackBeamAndJump(12));
    bytes += frame(1, Ilda::truePoint2(0, 0, 0, 255, 255, 255)); // a static beam
    bytes += frame(30000, ring(30000, 0, 10000));
    // The step from the ring's last point, near x -12000, to the lone white point at 25000 is
    // about 37000 units, more than half of the 65536-wide field.
    bytes += frame(41, ring(40, -15000, 3000) + Ilda::truePoint2(25000, 0, 0, 255, 255, 255));
    bytes += frame(1229, ring(1229, 0, 20000));
    // 4000 lit black points on one spot followed by the blanked jump.
    bytes += frame(4001, blackBeamAndJump(4000));
    bytes += frame(7, ring(7, 0, 5000));
    bytes += frame(41, ring(40, -15000, 3000) + Ilda::truePoint2(25000, 0, 0, 255, 255, 255));
    bytes += frame(2000, ring(2000, 0, 10000));
    bytes += frame(13, blackBeamAndJump(12));
    // The twelfth frame, 32768 points, is the largest; its count still fits in the quint16 cast.
    bytes += frame(32768, ring(32768, 0, 30000));
    // The end-of-file header is written in the same format 5.
    return bytes + Ilda::eofHeader(5);
}

QStringList cutLabels(const QWidget &area)
{
    QStringList cut;
    for (const QLabel *label : area.findChildren<QLabel *>()) {
        // Hidden and empty labels are skipped, as is an ElidedLabel that shows nothing at all.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const auto *elided = dynamic_cast<const ElidedLabel *>(label);
        const QString shown = elided ? elided->shownText() : label->text();
        if (shown.isEmpty())
            continue;
        // The room is the contents width less the margin on both sides and a positive indent; a
        // negative indent, Qt's automatic one, counts as 0.
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
        const int needed = label->fontMetrics().horizontalAdvance(shown);
        // Shortened: the tooltip holds the whole text, what is shown is its
        // start and "…", and after that start comes a blank, or a mark and
        // a blank ("Points…" for "Points: 10").
        const bool shortened = shown != label->text();
        const QString whole = label->toolTip();
        // kept is shown without its last character, which is the "…" when shortened. For whole
        // "Points: 10" and shown "Points…", kept is "Points", whole[6] is ':' and whole[7] a
        // blank, so atWordEnd holds; "Poi…" stops before 'n' and fails.
        const QString kept = shown.chopped(1);
        // An index past the end of whole counts as blank, so a word or mark ending the whole text
        // also passes.
        auto blankAt = [&whole](qsizetype at) { return at >= whole.size() || whole.at(at).isSpace(); };
        const bool atWordEnd = whole == label->text() && shown.endsWith(QChar(0x2026)) && whole.startsWith(kept)
            && whole.size() > kept.size()
            && (kept.isEmpty()
                || (!kept.back().isSpace()
                    && (blankAt(kept.size()) || (whole.at(kept.size()).isPunct() && blankAt(kept.size() + 1)))));
        // A label is reported when its shown text is wider than its room even if not shortened, or
        // when it is shortened anywhere other than at a word end.
        if (needed > room || (shortened && !atWordEnd))
            cut << QStringLiteral("%1: '%2' needs %3 > %4").arg(label->objectName(), shown).arg(needed).arg(room);
    }
    return cut;
}

QString StatusBarTour::unsteadySlider(int least) const
{
    QStringList widths;
    for (int width : sliderWidths)
        widths << QString::number(width);
    // Duplicates are dropped as strings while the first-seen order is kept: widths 200, 200, 180
    // give "slider widths: 200 180".
    widths.removeDuplicates();
    // The size check comes first, so first() never runs on an empty list. A single width below
    // least is reported too, and with no widths at all the message lists none.
    if (widths.size() == 1 && sliderWidths.first() >= least)
        return QString();
    return QStringLiteral("slider widths: ") + widths.join(QLatin1Char(' '));
}

StatusBarTour playThroughStatusBar(MainWindow &window, ManualClock &clock, int frames)
{
    StatusBarTour tour;
    // The window must have a slider named statusSlider; it is measured at every look.
    auto *slider = window.findChild<QSlider *>(QStringLiteral("statusSlider"));
    auto look = [&]() {
        // Processing events first lets layout and painting catch up with the frame just shown
        // before anything is measured.
        QApplication::processEvents();
        tour.sliderWidths << slider->width();
        tour.cut += cutLabels(*window.statusBar());
    };
    action(window, "playPlayPauseAction")->trigger();
    // The first look records the status bar as playing starts, before any wake-up.
    look();
    for (int i = 0; i < frames; ++i) {
        // Now and then showing takes long: frames are skipped and counted.
        if (i % 3 == 2)
            clock.advance(2'500'000'000);
        // When wakeNext finds nothing to wake, the tour ends early with fewer widths than frames.
        if (!clock.wakeNext())
            break;
        look();
    }
    // A cut label seen at many frames is listed once.
    tour.cut.removeDuplicates();
    return tour;
}

bool activate(QWidget &window)
{
    window.activateWindow();
    // Returns false if the window did not become active within QTest's default wait.
    return QTest::qWaitForWindowActive(&window);
}

void clearSettings()
{
    QSettings settings;
    // sync writes the emptied store out at once, so a window made next, or a program started with
    // the same settings folder, reads it empty.
    settings.clear();
    settings.sync();
}

// These are defined here, where Recorder, TestFiles and MainWindow are complete types, so that the
// unique_ptr members can be destroyed.
WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::startWindowTest()
{
    // Settings are cleared before anything is made, so the recorder and the window that follow
    // start from defaults.
    clearSettings();
    recorder = std::make_unique<Recorder>();
    files = std::make_unique<TestFiles>();
    // The view state lives outside any window, so navigation left by the previous test is reset
    // here.
    viewState() = ViewState();
}

void WindowFixture::endWindowTest()
{
    // The window goes first, while the recorder's handlers are still installed. The document is
    // one instance for the whole process, so its frames and position are reset by hand.
    window.reset();
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    document.setCurrentIndex(0);
    recorder.reset();
    files.reset();
}

MainWindow &WindowFixture::makeWindow(const QString &fileName)
{
    // The old window is destroyed before the new one is constructed, so the two never exist
    // together; plain assignment would build the new one first.
    window.reset();
    window = std::make_unique<MainWindow>(fileName);
    return *window;
}

} // namespace WindowTesting
