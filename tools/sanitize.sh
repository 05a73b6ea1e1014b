#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Builds the program and its tests with clang's AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh clang libclang-rt-14-dev lld
root=$(pwd)
build_dir=${BUILD_DIR:-build-asan}
cmake --preset sanitize -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-2}"
cd "$build_dir"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$root/tools/lsan.supp \
    ctest --output-on-failure -j2 -E "${SANITIZE_EXCLUDE:-^$}"
