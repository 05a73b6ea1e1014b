// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#pragma once

#include <csignal>
#include <sys/resource.h>

// Runs action while no file the process writes may grow beyond bytes, as on
// a full disk: a write past the limit fails instead of ending the process
// (SIGXFSZ is ignored meanwhile). Returns false, without running action,
// when the limit cannot be set.
template <typename Action> bool runWithFileSizeLimit(rlim_t bytes, Action &&action)
{
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return false;
    rlimit small = saved;
    small.rlim_cur = bytes;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, previousHandler);
        return false;
    }
    action();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return true;
}
