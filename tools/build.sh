#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Configures with the "release" preset and builds into build/ (or $BUILD_DIR).
# Usage: tools/build.sh [TARGET] [-- CMAKE ARGUMENTS...]   (default: everything)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
target=()
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    target=(--target "$1")
    shift
fi
[ "${1:-}" = "--" ] && shift
cmake --preset release -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-2}" "${target[@]}"
