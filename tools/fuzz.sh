#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2024-2026 Tessaryn
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 60 s, all targets)
# Seeds come from the test fixtures and the shared corpus; what a run finds
# new is kept in build-fuzz/corpus/<target>, crashes in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh clang libclang-rt-14-dev
root=$(pwd)
seconds=${1:-60}
shift || true
build_dir=${BUILD_DIR:-build-fuzz}
cmake --preset fuzz -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-2}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in "$build_dir"/fuzz/fuzz_*; do
        [ -f "$t" ] && [ -x "$t" ] && [ "$(basename "$t")" != fuzz_seeds ] && targets+=("$(basename "$t")")
    done
fi

# Seeds: written by the seed program from the test fixture writers, plus the
# real ILDA files beside the project when they are there.
seeds="$build_dir/seeds"
rm -rf "$seeds"
"$build_dir/fuzz/fuzz_seeds" "$seeds"
corpus_files="$root/../shared/corpus/files"
if [ -d "$corpus_files" ]; then
    find "$corpus_files" -type f -size -256k | while read -r f; do
        cp "$f" "$seeds/fuzz_ilda/$(echo "$f" | md5sum | cut -c1-16)"
        cp "$f" "$seeds/fuzz_ildawrite/$(echo "$f" | md5sum | cut -c1-16)"
    done
fi

mkdir -p "$build_dir/crashes"
# One target's run; its exit status goes to a file beside its log.
fuzz_one() {
    local target=$1
    local corpus="$build_dir/corpus/$target"
    mkdir -p "$corpus"
    local dict=()
    [ -f "fuzz/dict/$target.dict" ] && dict=(-dict="fuzz/dict/$target.dict")
    local code=0
    "$build_dir/fuzz/$target" "${dict[@]}" -max_total_time="$seconds" -max_len=16384 -timeout=60 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$build_dir/crashes/$target-" \
        "$corpus" "$seeds/$target" 2>"$build_dir/$target.log" || code=$?
    echo "$code" >"$build_dir/$target.status"
}

# A run keeps one core busy: as many at a time as the build uses.
echo "== ${#targets[@]} targets, $seconds s each, ${JOBS:-2} at a time"
for target in "${targets[@]}"; do
    rm -f "$build_dir/$target.status"
    fuzz_one "$target" &
    while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-2}" ]; do
        wait -n || true
    done
done
wait

status=0
for target in "${targets[@]}"; do
    echo "== $target"
    if [ "$(cat "$build_dir/$target.status" 2>/dev/null)" != 0 ]; then
        status=1
        tail -n 40 "$build_dir/$target.log"
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs" "$build_dir/$target.log" || true
done
exit $status
