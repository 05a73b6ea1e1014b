// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QIODevice>

// A read-only device over bytes that fails once failAfter of them have been
// delivered: every later read returns -1, as a disk or network error does.
// With failAfter beyond the end, the device ends normally.
class FailDevice : public QIODevice
{
public:
    FailDevice(const QByteArray &bytes, qint64 failAfter, OpenMode mode = ReadOnly);

    bool isSequential() const override { return true; }
    qint64 delivered() const { return m_pos; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qint64 m_failAfter;
    qint64 m_pos = 0;
};
