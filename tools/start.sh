#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Installs what is missing, builds, and starts the viewer on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh quorvane
exec "${BUILD_DIR:-build}/src/quorvane" "${@:-examples/quorvane-demo.ild}"
