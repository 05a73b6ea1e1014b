// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

class FrameDocument;
class InfoRowList;

// What the fuzz targets share: an application object without display, a
// scratch folder on a memory file system for the files an input refers to,
// and the checks that must hold after any input.
namespace Fuzz {

// Reads an input as a sequence of choices: little-endian numbers and byte
// runs, zero once the input is used up, so that any input is a whole run.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) { }
    bool atEnd() const { return m_at >= m_size; }
    quint8 u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    quint16 u16() { return quint16(u8() | (u8() << 8)); }
    quint32 u32() { return quint32(u16()) | (quint32(u16()) << 16); }
    QByteArray bytes(size_t n)
    {
        n = std::min(n, m_size - std::min(m_at, m_size));
        QByteArray out(reinterpret_cast<const char *>(m_data + m_at), qsizetype(n));
        m_at += n;
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Creates the application object once.
void initialize();

// The scratch folder for this process.
QString scratchDir();

// Writes bytes to name inside the scratch folder and returns the full path
// (for the files an input refers to; the inputs themselves stay in memory).
QString writeFile(const QString &name, const uint8_t *data, size_t size);

// The rows of the loads, collected without any widget.
InfoRowList &rows();

// The bytes of an input, without a copy.
QByteArray bytes(const uint8_t *data, size_t size);

// Loads bytes through the front end, from a buffer, as the file called name
// (whose ending selects the reader), and checks the outcome: either success,
// or one of the readers' own messages with an empty document and no rows.
// Aborts on a violation so that libFuzzer records the input.
void loadAndCheck(const QByteArray &bytes, const QString &name, const QStringList &allowedMessages);

// The messages the ILDA reader may end a load with, for loadAndCheck (an
// entry ending in "*" stands for every message that starts with the rest).
const QStringList &ildaMessages();

// After a reader ran directly: every frame keeps at most 32768 points.
void checkFrames(const FrameDocument &document);

[[noreturn]] void fail(const char *what, const QString &detail = QString());

} // namespace Fuzz
