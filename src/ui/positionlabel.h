// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QLabel>

// The frame position in the status bar. It asks for the width of its widest
// text, so that it keeps its width while the numbers change, yet gives way
// to the slider when the window is too narrow for both, down to the width
// of the widest position of the file shown, so that a number is never cut.
class PositionLabel : public QLabel
{
public:
    explicit PositionLabel(const QString &widestText, QWidget *parent = nullptr);

    // The position text with the most digits the file can have ("12 / 12"
    // for twelve frames); every digit counts as the widest.
    void setLeastText(const QString &text);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void measureWidestText();
    int textWidth(const QString &text) const;

    QString m_widestText;
    QString m_leastText;
    int m_widestWidth = 0;
};
