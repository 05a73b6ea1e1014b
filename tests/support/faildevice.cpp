// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "support/faildevice.h"

#include <algorithm>
#include <cstring>

FailDevice::FailDevice(const QByteArray &bytes, qint64 failAfter, OpenMode mode)
    : m_bytes(bytes), m_failAfter(failAfter)
{
    open(mode | ReadOnly);
}

qint64 FailDevice::readData(char *data, qint64 maxSize)
{
    if (m_pos >= m_failAfter) {
        setErrorString(QStringLiteral("read error"));
        return -1;
    }
    const qint64 n = std::min({maxSize, m_failAfter - m_pos, qint64(m_bytes.size()) - m_pos});
    if (n <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

qint64 FailDevice::writeData(const char *, qint64)
{
    return -1;
}
