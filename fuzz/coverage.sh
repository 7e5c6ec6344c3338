#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Line coverage of a fuzzing corpus: builds the replay programs with clang's
# source-based coverage, replays each target's corpus and regression corpus,
# and reports the lines of audio/ (and of tools/host/ and tools/zavdecode/) that were run.
# Usage: fuzz/coverage.sh CORPUS_ROOT [BUILD_DIR]
#   CORPUS_ROOT  holds one folder per target (as FUZZ_WORK/corpus does)
#   BUILD_DIR    the coverage build (default: build-cov), made when absent
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORPUS=$(cd "${1:?usage: coverage.sh CORPUS_ROOT [BUILD_DIR]}" && pwd)
BUILD=${2:-$ROOT/build-cov}
TARGETS=(decode decode_opt api tags info_frame program_stream)

flags="-fprofile-instr-generate -fcoverage-mapping"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ CFLAGS="$flags" CXXFLAGS="$flags" cmake -S "$ROOT" -B "$BUILD" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_BUILD_TESTS=ON >"$BUILD.configure.log" 2>&1
fi
programs=()
for target in "${TARGETS[@]}"; do programs+=("zav_${target}_replay"); done
cmake --build "$BUILD" -j"$(nproc)" --target "${programs[@]}" >/dev/null

rm -rf "$BUILD/profiles"
mkdir -p "$BUILD/profiles"
objects=()
for target in "${TARGETS[@]}"; do
    program=$BUILD/bin/zav_${target}_replay
    dirs=("$ROOT/fuzz/regression/$target")
    [ -d "$CORPUS/$target" ] && [ -n "$(ls -A "$CORPUS/$target")" ] && dirs+=("$CORPUS/$target")
    LLVM_PROFILE_FILE=$BUILD/profiles/$target-%p.profraw "$program" "${dirs[@]}" | tail -1 |
        sed "s/^/$target: /"
    objects+=("$program")
done
llvm-profdata merge -o "$BUILD/profiles/all.profdata" "$BUILD"/profiles/*.profraw
for area in audio tools/host tools/zavdecode; do
    echo "== $area"
    llvm-cov report "${objects[0]}" $(printf -- '-object=%s ' "${objects[@]:1}") \
        -instr-profile="$BUILD/profiles/all.profdata" "$ROOT/$area" | tail -1
done
