// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "export/interruption.h"

#include <utility>

namespace {

// Written by the handler alone, and only with a type a handler may write.
volatile std::sig_atomic_t caught = 0;

void record(int signal)
{
    caught = signal;
}

} // namespace

Interruption::Interruption(Ignored ignored)
{
    caught = 0;
    struct sigaction action = {};
    action.sa_handler = record;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const auto &[number, previous] : {std::pair{SIGINT, &m_int}, std::pair{SIGTERM, &m_term}}) {
        sigaction(number, nullptr, previous);
        if (ignored == Ignored::Keep && previous->sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
    m_installed = true;
}

Interruption::~Interruption()
{
    restore();
}

int Interruption::signal() const
{
    return caught;
}

void Interruption::restore()
{
    if (!m_installed)
        return;
    sigaction(SIGINT, &m_int, nullptr);
    sigaction(SIGTERM, &m_term, nullptr);
    m_installed = false;
}

void Interruption::passOn()
{
    const int signal = caught;
    restore();
    caught = 0;
    if (signal != 0)
        std::raise(signal);
}
