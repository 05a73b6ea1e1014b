// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/analysiswindow.h"

#include "model/framestats.h"
#include "ui/analysistablemodel.h"
#include "ui/elidedlabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

AnalysisFilterModel::AnalysisFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
}

void AnalysisFilterModel::setOnlyWarnings(bool only)
{
    // An unchanged setting skips the refilter, which would walk every row again.
    if (only == m_onlyWarnings)
        return;
    m_onlyWarnings = only;
    invalidateFilter();
}

bool AnalysisFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_onlyWarnings)
        return true;
    // The static_cast takes the source to be an AnalysisTableModel, as AnalysisWindow sets it.
    const auto *model = static_cast<const AnalysisTableModel *>(sourceModel());
    // Kept only if the frame has a warning at the model's current scan rate.
    return model->warnings(sourceRow) != 0;
}

bool AnalysisFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = static_cast<const AnalysisTableModel *>(sourceModel());
    // The proxy hands over source indexes, and comparing their numeric keys keeps locale texts and
    // "-" out of the order.
    return model->sortKey(left.row(), left.column()) < model->sortKey(right.row(), right.column());
}

AnalysisWindow::AnalysisWindow()
    : QWidget(nullptr), m_model(new AnalysisTableModel(this)), m_filter(new AnalysisFilterModel(this)),
      m_onlyWarnings(new QCheckBox(tr("Only frames with warnings"), this)), m_table(new QTableView(this))
{
    // A default place and size for the first show; the user may shrink it down to the minimum.
    setGeometry(80, 80, 900, 500);
    setMinimumSize(200, 100);

    // The view sees the proxy, so each row it reports is mapped back to a frame through m_filter.
    m_filter->setSourceModel(m_model);
    m_table->setModel(m_filter);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Widths fixed once, from the titles and the widest values a column can
    // hold: measuring the cells of a hundred thousand frames would hold up
    // the window each time the figures come in. The user may widen them.
    {
        QHeaderView *header = m_table->horizontalHeader();
        const QFontMetrics cells = m_table->fontMetrics();
        // Cells and titles may use different fonts, so each is measured with its own metrics.
        const QFontMetrics titles = header->fontMetrics();
        using Model = AnalysisTableModel;
        // One sample per column in Column order, formatted by the same functions as the cells so
        // the locale's digits and signs are measured; the warnings entry is sized separately
        // below.
        const QString widest[AnalysisTableModel::ColumnCount] = {Model::numberText(100000),
                                                                 Model::numberText(32768),
                                                                 Model::numberText(32768),
                                                                 Model::numberText(32768),
                                                                 Model::numberText(32768),
                                                                 Model::numberText(-32768),
                                                                 Model::numberText(-32768),
                                                                 Model::numberText(-32768),
                                                                 Model::numberText(-32768),
                                                                 Model::numberText(-32768),
                                                                 Model::numberText(-32768),
                                                                 Model::numberText(3036967880),
                                                                 Model::numberText(3036967880),
                                                                 Model::numberText(92681),
                                                                 Model::numberText(32768),
                                                                 Model::scanMsText(32768, FrameStats::MinScanRate),
                                                                 Model::refreshHzText(1, FrameStats::MaxScanRate),
                                                                 QString()};
        // Four header margins plus 16 pixels: with a margin of 3 px, each column gets 28 px beyond
        // its widest text.
        const int padding = 4 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 16;
        // Every column but the last, WarningsColumn, whose width has to allow for its icon too.
        for (int column = 0; column < AnalysisTableModel::WarningsColumn; ++column) {
            const QString title = m_model->headerData(column, Qt::Horizontal).toString();
            header->resizeSection(
                column, std::max(titles.horizontalAdvance(title), cells.horizontalAdvance(widest[column])) + padding);
        }
        // The warnings of a frame, all four at most, on one line beside
        // their icon: never wrapped, so never cut.
        const QString allWarnings = AnalysisTableModel::warningWords(~0u).join(QStringLiteral(", "));
        const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_table);
        header->resizeSection(
            AnalysisTableModel::WarningsColumn,
            std::max(titles.horizontalAdvance(
                         m_model->headerData(AnalysisTableModel::WarningsColumn, Qt::Horizontal).toString()),
                     cells.horizontalAdvance(allWarnings) + icon)
                + padding);
    }
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Frame order until the user clicks another column's title.
    m_table->horizontalHeader()->setSortIndicator(AnalysisTableModel::FrameColumn, Qt::AscendingOrder);
    // Enabling sorting after the indicator is set sorts the proxy by frame at once.
    m_table->setSortingEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_onlyWarnings);
    layout->addWidget(m_table);

    connect(m_onlyWarnings, &QCheckBox::toggled, this, &AnalysisWindow::onlyWarningsToggled);
    // selectRow in selectFrame fires this signal too, which is why m_reportRowChanges guards the
    // slot.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AnalysisWindow::currentRowChanged);
}

AnalysisWindow::~AnalysisWindow() = default;

// Runs a change that resets or refilters rows with row changes unreported, then reselects m_frame,
// as a reset or refilter loses or moves the selection.
template <typename Change> void AnalysisWindow::quietly(Change change)
{
    m_reportRowChanges = false;
    change();
    m_reportRowChanges = true;
    selectFrame(m_frame);
}

void AnalysisWindow::clear()
{
    // Cleared before the model so figures() returns null from here on and the controller works out
    // the current frame itself.
    m_hasFigures = false;
    quietly([this] { m_model->clear(); });
}

void AnalysisWindow::setFigures(std::vector<FrameStats::Figures> figures)
{
    m_hasFigures = true;
    // By reference: the vector is moved into the model inside the lambda, before quietly returns.
    quietly([&] { m_model->setFigures(std::move(figures)); });
}

void AnalysisWindow::setScanRate(int scanRate)
{
    quietly([&] {
        m_model->setScanRate(scanRate);
        // Flicker follows the rate: rows may come and go.
        if (m_filter->onlyWarnings())
            m_filter->refilter();
    });
}

void AnalysisWindow::onlyWarningsToggled(bool only)
{
    quietly([&] { m_filter->setOnlyWarnings(only); });
}

void AnalysisWindow::selectFrame(int frame)
{
    // Remembered even when it has no row, so quietly can select it once figures or the filter
    // bring its row back.
    m_frame = frame;
    const QModelIndex source = m_model->index(frame, 0);
    // An index of -1 or past the last row is invalid, so it maps to no row.
    const QModelIndex row = source.isValid() ? m_filter->mapFromSource(source) : QModelIndex();
    const bool report = m_reportRowChanges;
    // A selection made here must not come back as frameSelected; the earlier flag is restored
    // afterwards.
    m_reportRowChanges = false;
    if (row.isValid()) {
        // Reselects only if the row is not both current and selected, so an unchanged frame sends
        // no selection signals.
        if (m_table->selectionModel()->currentIndex().row() != row.row()
            || !m_table->selectionModel()->isRowSelected(row.row(), QModelIndex()))
            m_table->selectRow(row.row());
    } else {
        // The frame has no row here (filtered out, or no figures yet).
        m_table->selectionModel()->clear();
    }
    m_reportRowChanges = report;
}

const FrameStats::Figures *AnalysisWindow::figures(int frame) const
{
    // Null while no figures have been set since the last clear.
    return m_hasFigures ? m_model->figures(frame) : nullptr;
}

void AnalysisWindow::currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    // Ignored while this code changes the selection itself, and when the selection is cleared.
    if (!m_reportRowChanges || !current.isValid())
        return;
    // The proxy row maps back to the source row, which is the frame index.
    const int frame = m_filter->mapToSource(current).row();
    if (frame < 0 || frame >= m_model->rowCount())
        return;
    m_frame = frame;
    emit frameSelected(frame);
}

void AnalysisWindow::closeEvent(QCloseEvent *event)
{
    // Emitted for every close, by the title bar or by unticking the Options entry; the controller
    // then unticks the entry and saves the geometry.
    emit widgetClosed();
    event->accept();
}

FrameFiguresLabel::FrameFiguresLabel(QWidget *parent)
    : QWidget(parent), m_figures(new ElidedLabel(this)), m_icon(new QLabel(this))
{
    m_figures->setObjectName(QStringLiteral("frameFigures"));
    m_icon->setObjectName(QStringLiteral("frameWarnings"));
    m_icon->setAccessibleName(tr("Warnings"));
    // No taller than a line of text, so the status bar keeps its height.
    const int side = std::min(style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this), fontMetrics().height());
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    // Its place stays when a frame without warnings comes.
    QSizePolicy iconPolicy = m_icon->sizePolicy();
    iconPolicy.setRetainSizeWhenHidden(true);
    m_icon->setSizePolicy(iconPolicy);
    updateSample();
    // In a very narrow window the figures give way to the slider entirely.
    setMinimumWidth(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_figures, 1);
    layout->addWidget(m_icon);
    setFigures(nullptr, FrameStats::DefaultScanRate);
}

void FrameFiguresLabel::setFigures(const FrameStats::Figures *figures, int scanRate)
{
    // Null means no frame: text, tooltip and description are emptied and the icon hidden, its
    // space kept.
    if (!figures) {
        m_figures->clear();
        m_warnings.clear();
        m_icon->setToolTip(QString());
        m_icon->setAccessibleDescription(QString());
        m_icon->hide();
        return;
    }
    if (figures->points == 0) {
        // An empty frame shows its count alone, with no scan time or refresh rate.
        m_figures->setText(tr("Points: 0"));
    } else {
        // One arg() call with three strings fills %1 to %3 at once, so a figure's own text is
        // never substituted again.
        m_figures->setText(tr("Points: %1 · %2 ms · %3 Hz")
                               .arg(AnalysisTableModel::numberText(figures->points),
                                    AnalysisTableModel::scanMsText(figures->points, scanRate),
                                    AnalysisTableModel::refreshHzText(figures->points, scanRate)));
    }
    const QStringList words = AnalysisTableModel::warningWords(FrameStats::warnings(*figures, scanRate));
    // Kept as one comma-separated line for warningsText(); the tooltip lists one warning per line.
    m_warnings = words.join(QStringLiteral(", "));
    m_icon->setToolTip(words.join(QLatin1Char('\n')));
    m_icon->setAccessibleDescription(m_warnings);
    m_icon->setVisible(!words.isEmpty());
}

QString FrameFiguresLabel::figuresText() const
{
    return m_figures->text();
}

QString FrameFiguresLabel::warningsText() const
{
    return m_warnings;
}

void FrameFiguresLabel::updateSample()
{
    // The width asked for: figures of a frame of thousands of points at a
    // usual rate. Longer ones lose their last figures, first the refresh
    // rate, which playing by scan rate shows beside the slider anyway.
    const QLocale locale = AnalysisTableModel::figureLocale();
    // Same format and locale as a real frame's text, here "Points: 8888 · 88.888 ms · 88.8 Hz" in
    // an English locale.
    m_figures->setSampleText(
        tr("Points: %1 · %2 ms · %3 Hz")
            .arg(AnalysisTableModel::numberText(8888), locale.toString(88.888, 'f', 3), locale.toString(88.8, 'f', 1)));
}
