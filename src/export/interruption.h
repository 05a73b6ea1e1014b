// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <csignal>

// SIGINT and SIGTERM while an export runs: caught for the lifetime of this
// object, so that the export ends as a cancelled one and removes what it has
// written, instead of the process ending in the middle of it. Afterwards
// passOn() ends the process as the signal would have, where it was meant to
// end it. One at a time: the signal handler has no object to go to.
class Interruption
{
public:
    // What becomes of a signal the process was started with ignored (a
    // background job of a script has SIGINT ignored): Keep leaves it
    // ignored, as a program that catches signals should; Catch catches it
    // all the same.
    enum class Ignored { Keep, Catch };
    explicit Interruption(Ignored ignored = Ignored::Catch);
    ~Interruption();
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;

    // The signal caught since construction, or 0.
    int signal() const;
    bool requested() const { return signal() != 0; }

    // Puts back what handled the signals before, and raises the caught one
    // again under it: by default the process ends, as it would have without
    // the export. Returns when that handler does, or when nothing was caught.
    void passOn();

private:
    void restore();

    struct sigaction m_int = {};
    struct sigaction m_term = {};
    bool m_installed = false;
};
