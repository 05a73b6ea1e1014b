#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The end-to-end test runs the program in Xvfb and takes screenshots; tshark
# reads the datagrams sent to the IDN stand-in with a dissector of its own.
tools/install-deps.sh xvfb xauth xdotool imagemagick python3 tshark lld
tools/build.sh -- -DQUORVANE_BUILD_TESTS=ON
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j2
