// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "formats/blockinput.h"

#include <QIODevice>

#include <cstring>

BlockInput::BlockInput(QIODevice &device, uchar *buffer, qint64 bufferSize)
    : m_device(device), m_capacity(bufferSize), m_buffer(buffer), m_pos(buffer), m_end(buffer)
{
}

bool BlockInput::refill()
{
    // Keep what is left unconsumed at the front and fill up behind it.
    const qint64 kept = m_end - m_pos;
    if (m_finished || kept == m_capacity)
        return false;
    if (kept > 0 && m_pos != m_buffer)
        std::memmove(m_buffer, m_pos, size_t(kept));
    m_pos = m_buffer;
    m_end = m_pos + kept;
    const qint64 got = m_device.read(reinterpret_cast<char *>(m_buffer) + kept, m_capacity - kept);
    if (got <= 0) {
        m_finished = true;
        m_failed = got < 0;
        return false;
    }
    m_end += got;
    return true;
}

const uchar *BlockInput::takeSlow(qint64 n)
{
    if (n > m_capacity)
        return nullptr;
    while (m_end - m_pos < n) {
        if (!refill()) {
            m_pos = m_end;
            return nullptr;
        }
    }
    const uchar *piece = m_pos;
    m_pos += n;
    return piece;
}
