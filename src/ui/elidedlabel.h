// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QLabel>

class QFontMetrics;

// A line of plain text in the status bar that keeps its width while the
// text changes: it asks for the width of a sample text, not of what it
// shows, so that its neighbours never move. A text too long for the room it
// gets is shortened at a word end with "…", never cut inside a word, and the
// whole text becomes the tooltip. text() and what screen readers are told
// stay the whole text.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // Hides QLabel::setText: the tooltip follows the text.
    void setText(const QString &text);
    void clear() { setText(QString()); }
    // The text whose width the label asks for; empty: the text it holds.
    void setSampleText(const QString &sample);
    // What the label shows at its present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The longest start of text that fits width, ending at a word with "…":
    // text itself when it fits, "…" alone when no word does, and nothing
    // when not even that fits. A text in groups joined by " · " loses whole
    // groups, so that a number keeps its unit; the first group alone loses
    // words.
    static QString elided(const QString &text, const QFontMetrics &metrics, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int room() const;
    void measureSample();
    void updateToolTip();

    QString m_sample;
    int m_sampleWidth = 0;
};
