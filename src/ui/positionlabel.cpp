// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "ui/positionlabel.h"

#include <QEvent>

#include <algorithm>

PositionLabel::PositionLabel(const QString &widestText, QWidget *parent)
    : QLabel(widestText, parent), m_widestText(widestText)
{
    measureWidestText();
}

void PositionLabel::measureWidestText()
{
    // What QLabel asks for with that text, margins and all.
    QLabel probe(m_widestText);
    probe.setFont(font());
    probe.setAlignment(alignment());
    m_widestWidth = probe.sizeHint().width();
}

QSize PositionLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return QSize(std::max(m_widestWidth, hint.width()), hint.height());
}

void PositionLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureWidestText();
        updateGeometry();
    }
    QLabel::changeEvent(event);
}
