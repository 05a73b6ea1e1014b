// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/positionlabel.h"

#include <QEvent>

#include <algorithm>

PositionLabel::PositionLabel(const QString &widestText, QWidget *parent)
    : QLabel(widestText, parent), m_widestText(widestText)
{
    // Measures once here so sizeHint has a width from the start; m_leastText is still empty, so
    // the minimum width stays 0 until setLeastText.
    measureWidestText();
}

void PositionLabel::setLeastText(const QString &text)
{
    if (text == m_leastText)
        return;
    m_leastText = text;
    measureWidestText();
}

int PositionLabel::textWidth(const QString &text) const
{
    // What QLabel asks for with that text, margins and all.
    QLabel probe(text);
    // The probe copies font and alignment, since a plain QLabel would measure in its default font.
    probe.setFont(font());
    probe.setAlignment(alignment());
    return probe.sizeHint().width();
}

void PositionLabel::measureWidestText()
{
    m_widestWidth = textWidth(m_widestText);
    int least = 0;
    // All digits are replaced by the same one, ten times: "12 / 12" is measured as "00 / 00"
    // through "99 / 99", and the widest wins.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        QString text = m_leastText;
        for (QChar &c : text) {
            if (c.isDigit())
                c = QChar(digit);
        }
        least = std::max(least, textWidth(text));
    }
    setMinimumWidth(m_leastText.isEmpty() ? 0 : least);
}

QSize PositionLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return QSize(std::max(m_widestWidth, hint.width()), hint.height());
}

void PositionLabel::changeEvent(QEvent *event)
{
    // Both change measured widths; updateGeometry makes the layout ask sizeHint again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureWidestText();
        updateGeometry();
    }
    QLabel::changeEvent(event);
}
