// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/elidedlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// U+2026, the horizontal ellipsis as one character.
const QChar Ellipsis(0x2026);

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    // A file name is never taken for markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

// Unchanged text returns early and skips the relayout and the tooltip update; while a sample is
// set, the size hint depends only on the sample, so a new text needs no updateGeometry.
void ElidedLabel::setText(const QString &text)
{
    if (text == QLabel::text())
        return;
    QLabel::setText(text);
    if (m_sample.isEmpty())
        updateGeometry();
    updateToolTip();
}

void ElidedLabel::setSampleText(const QString &sample)
{
    if (sample == m_sample)
        return;
    m_sample = sample;
    measureSample();
    updateGeometry();
}

void ElidedLabel::measureSample()
{
    // What QLabel asks for with that text, margins and all.
    QLabel probe(m_sample);
    probe.setFont(font());
    probe.setMargin(margin());
    // This runs again on every font or style change, since the width depends on both.
    m_sampleWidth = probe.sizeHint().width();
}

QString ElidedLabel::shownText() const
{
    return elided(text(), fontMetrics(), room());
}

QSize ElidedLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    // A sample fixes the width at the sample's width whatever text is shown, so neighbours never
    // move; the height still follows the label's own hint.
    return m_sample.isEmpty() ? hint : QSize(m_sampleWidth, hint.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // In a window too narrow for any word it shows nothing.
    return QSize(0, QLabel::minimumSizeHint().height());
}

QString ElidedLabel::elided(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString groupSeparator = QStringLiteral(" · ");
    const qsizetype firstGroupEnd = text.indexOf(groupSeparator);
    // Ends of the starts that may stand before "…", longest first.
    QList<qsizetype> ends;
    // Walking back from the end, each space after a non-space marks a word end, so ends lists the
    // longest starts first. Past the first " · ", only the start of a separator counts. For
    // "Points: 120 · Scan 3 ms", ends holds 11 and then 7, which gives "Points: 120…" and then
    // "Points…".
    for (qsizetype at = text.size() - 1; at > 0; --at) {
        if (!text.at(at).isSpace() || text.at(at - 1).isSpace())
            continue;
        const bool groupEnd = text.mid(at, groupSeparator.size()) == groupSeparator;
        if (firstGroupEnd < 0 || at <= firstGroupEnd || groupEnd)
            ends << at;
    }
    for (const qsizetype end : std::as_const(ends)) {
        QString start = text.left(end);
        // "Points…", not "Points:…".
        while (!start.isEmpty() && QStringLiteral(",;:").contains(start.back()))
            start.chop(1);
        // A start made only of those punctuation marks yields no candidate.
        if (start.isEmpty())
            continue;
        start += Ellipsis;
        if (metrics.horizontalAdvance(start) <= width)
            return start;
    }
    // When no start fits, a lone ellipsis is shown if it fits; otherwise the label shows empty
    // text.
    return metrics.horizontalAdvance(Ellipsis) <= width ? QString(Ellipsis) : QString();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    // Text that fits is painted by QLabel itself; only a shortened text is drawn here, inside the
    // frame and margins.
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureSample();
        updateGeometry();
        updateToolTip();
    }
}

int ElidedLabel::room() const
{
    // The contents width less a margin on each side: the same area paintEvent draws into.
    return contentsRect().width() - 2 * margin();
}

void ElidedLabel::updateToolTip()
{
    // The tooltip holds the full text only while that text is shortened; resize and font or style
    // changes call this again.
    setToolTip(shownText() == text() ? QString() : text());
}
