#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Builds the benchmarks, makes the benchmark files and prints every table:
# decoding from memory (zav_bench: both builds at every processor level beside
# libmpg123 and libavcodec, then N streams on N threads), the kernels per
# processor level (zav_kernel_table over the kernel tests) and whole commands
# with their peak memory (command-bench.sh). The tables also go to
# build-bench/bench-report.md.
#
#   bench/run-bench.sh [--seconds N] [--quick] [zav_bench options...]
#
# --seconds: length of the benchmark files (default 120); --quick: 2-second
# files and one round of everything, to see that it all runs. Other options go
# to zav_bench (--rounds, --scaling-rounds, --streams, --levels).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build-bench
seconds=120
quick=0
pass=()
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --quick) quick=1 seconds=2; shift ;;
    *) pass+=("$1"); shift ;;
    esac
done
command_rounds=3
if [ "$quick" = 1 ]; then
    pass=(--rounds 1 --scaling-rounds 1 "${pass[@]}")
    command_rounds=1
fi

"$ROOT/scripts/install-deps.sh" >&2
mkdir -p "$OUT"
cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DZAV_BUILD_BENCH=ON -DZAV_BUILD_TESTS=ON \
    -DZAV_BUILD_TOOLS=ON >"$OUT/configure.log" 2>&1 || { cat "$OUT/configure.log"; exit 1; }
# The kernel tests, whatever families there are, by their target names.
mapfile -t kernel_tests < <(cmake --build "$OUT" --target help | grep -o '[A-Za-z0-9_]*_kernel_tests' | sort -u)
cmake --build "$OUT" -j"$(nproc)" --target zav_bench zav_kernel_table zavdecode zav_layer1_encoder \
    "${kernel_tests[@]}" >"$OUT/build.log" 2>&1 || { tail -50 "$OUT/build.log"; exit 1; }

files_dir=$OUT/files-$seconds
ZAV_LAYER1_ENCODER=$OUT/bin/zav_layer1_encoder "$ROOT/bench/make-bench-files.sh" "$files_dir" "$seconds"
files=()
for name in l3-128.mp3 l3-320.mp3 l3-v2.mp3 l3-64-22k.mp3 l2-384.mp2 l1-384.mp1; do
    files+=("$files_dir/$name")
done

status=0
{
    "$OUT/bin/zav_bench" "${pass[@]}" "${files[@]}" || status=1
    if [ ${#kernel_tests[@]} -gt 0 ]; then
        kernel_binaries=()
        for t in "${kernel_tests[@]}"; do kernel_binaries+=("$OUT/bin/$t"); done
        "$OUT/bin/zav_kernel_table" "${kernel_binaries[@]}" || status=1
    fi
    "$ROOT/bench/command-bench.sh" "$OUT" "$command_rounds" "${files[@]}" || status=1
    exit $status
} | tee "$OUT/bench-report.md"
