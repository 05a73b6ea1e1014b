// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QtGlobal>

class QIODevice;

// Reads a device in large blocks and hands out the bytes in the small
// pieces a format asks for. A piece is either delivered whole or, when the
// device ends or fails first, not at all (what was there is consumed), which
// is how a sequence of exact-size reads of the device itself behaves.
class BlockInput
{
public:
    // Reads through buffer (bufferSize bytes, owned by the caller), so
    // that reading a file allocates nothing.
    BlockInput(QIODevice &device, uchar *buffer, qint64 bufferSize);

    // The next n bytes (n no larger than the block size), or null when fewer
    // than n remain. The pointer stays valid until the next call.
    const uchar *take(qint64 n)
    {
        if (m_end - m_pos >= n) {
            const uchar *piece = m_pos;
            m_pos += n;
            return piece;
        }
        return takeSlow(n);
    }

    // The next byte, or -1 when the device has ended or failed.
    int nextByte()
    {
        if (m_pos == m_end && !refill())
            return -1;
        return *m_pos++;
    }

    // Bytes that are buffered and can be walked without another read.
    const uchar *buffered() const { return m_pos; }
    qint64 bufferedSize() const { return m_end - m_pos; }
    void skipBuffered(qint64 n) { m_pos += n; }

    // True when every byte of the device has been consumed. May read ahead.
    bool atEnd() { return m_pos == m_end && !refill(); }
    // True when the device reported an error (not just its end).
    bool failed() const { return m_failed; }

private:
    const uchar *takeSlow(qint64 n);
    bool refill();

    QIODevice &m_device;
    qint64 m_capacity;
    uchar *m_buffer;
    const uchar *m_pos;
    const uchar *m_end;
    bool m_finished = false;
    bool m_failed = false;
};
