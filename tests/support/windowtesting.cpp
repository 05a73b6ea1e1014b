// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/windowtesting.h"

#include "model/framedocument.h"
#include "support/ildawriter.h"
#include "support/testfiles.h"
#include "ui/dialogs.h"
#include "ui/mainwindow.h"
#include "views/viewstate.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSettings>
#include <QTableView>
#include <QTest>

namespace WindowTesting {

QByteArray ildaFile(int frames, const QList<int> &paletteBefore)
{
    QByteArray bytes;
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
        bytes += Ilda::header(0, quint16(i + 2), fields) + Ilda::points3(i + 2);
    }
    if (paletteBefore.contains(frames))
        palette();
    return bytes + Ilda::eofHeader();
}

QAction *action(QMainWindow &window, const char *objectName)
{
    return window.findChild<QAction *>(QLatin1String(objectName));
}

QStringList visibleMenuEntries(QMainWindow &window, const QString &menuTitle)
{
    QStringList entries;
    for (QAction *menuAction : window.menuBar()->actions()) {
        if (menuAction->text() != menuTitle || !menuAction->menu())
            continue;
        for (QAction *entry : menuAction->menu()->actions()) {
            if (!entry->isVisible())
                continue;
            if (entry->isSeparator()) {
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
    Dialogs::setCriticalHandler([this](QWidget *, const QString &, const QString &text) { criticalMessages << text; });
    MainWindow::setExitHandler([this](int status) { exits << status; });
    Dialogs::setOpenFileNameHandler([this](QWidget *, const QString &caption, const QString &, const QString &filter) {
        openRequests << caption + QLatin1Char('|') + filter;
        return openAnswer;
    });
    Dialogs::setAboutHandler([this](QWidget *, const QString &title, const QString &text, const QPixmap &icon) {
        aboutTitles << title;
        aboutTexts << text;
        aboutIconSizes << icon.size();
        aboutIconHasAlpha = icon.hasAlphaChannel();
    });
    Dialogs::setIntegerHandler(
        [this](QWidget *, const QString &title, const QString &label, int value, int minimum, int maximum, bool *ok) {
            integerRequests << QStringLiteral("%1|%2|%3|%4|%5").arg(title, label).arg(value).arg(minimum).arg(maximum);
            *ok = integerAnswer.has_value();
            return integerAnswer.value_or(value);
        });
}

Recorder::~Recorder()
{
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
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        // Public in the base class: the view's own measure of its cells.
        const int needed = static_cast<const QAbstractItemView &>(table).sizeHintForColumn(column);
        const int width = table.columnWidth(column);
        if (table.wordWrap() || needed > width)
            cut << QStringLiteral("%1: %2 > %3%4")
                       .arg(title)
                       .arg(needed)
                       .arg(width)
                       .arg(table.wordWrap() ? QStringLiteral(" (wrapped)") : QString());
    }
    return cut;
}

bool activate(QWidget &window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::startWindowTest()
{
    clearSettings();
    recorder = std::make_unique<Recorder>();
    files = std::make_unique<TestFiles>();
    viewState() = ViewState();
}

void WindowFixture::endWindowTest()
{
    window.reset();
    FrameDocument &document = FrameDocument::instance();
    document.clearFrames();
    document.setCurrentIndex(0);
    recorder.reset();
    files.reset();
}

MainWindow &WindowFixture::makeWindow(const QString &fileName)
{
    window.reset();
    window = std::make_unique<MainWindow>(fileName);
    return *window;
}

} // namespace WindowTesting
