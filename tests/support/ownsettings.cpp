// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// Linked into every test executable as an object file, so that it runs
// without being called: before main(), the process and the processes it
// starts get a settings folder of their own, removed when the process ends.
// A suite started by hand therefore never reads or writes the settings of
// the user who runs it, whatever its own code does first.
//
// Plain POSIX calls only: Qt must not be touched before main(), where a
// suite may still set up the environment Qt reads (its locale, say).
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char *Marker = "QUORVANE_TEST_SETTINGS";

std::string &folder()
{
    static std::string path;
    return path;
}

void removeFolder()
{
    QDir(QString::fromLocal8Bit(folder().c_str())).removeRecursively();
}

struct OwnSettings
{
    OwnSettings()
    {
        // A test that starts itself or the program keeps them on its own
        // folder (instances started together share their settings); one
        // started without it gets a new one.
        const char *inherited = std::getenv(Marker);
        const char *config = std::getenv("XDG_CONFIG_HOME");
        if (inherited && config && std::strcmp(inherited, config) == 0)
            return;
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvane-test-settings-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("cannot make a settings folder for the test");
            std::abort();
        }
        folder() = pattern;
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        setenv(Marker, pattern.c_str(), 1);
        std::atexit(removeFolder);
    }
};

const OwnSettings ownSettings;

} // namespace
