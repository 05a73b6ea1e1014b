// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QLabel>

// The frame position in the status bar. It asks for the width of its widest
// text, so that it keeps its width while the numbers change, yet gives way
// to the slider when the window is too narrow for both.
class PositionLabel : public QLabel
{
public:
    explicit PositionLabel(const QString &widestText, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void measureWidestText();

    QString m_widestText;
    int m_widestWidth = 0;
};
