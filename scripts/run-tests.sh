#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Installs what is missing, builds the native, sanitizer and 32-bit Windows
# configurations and the fuzz targets, makes the encoder fixtures, runs every
# test suite and then every fuzz target for a minute.
# Usage: scripts/run-tests.sh   (JOBS=n to limit parallelism)
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}

"$ROOT/scripts/install-deps.sh" || { echo "dependency installation failed"; exit 1; }

failures=()
step() { # name, command...
    local name=$1; shift
    echo "=== $name"
    if ! "$@"; then failures+=("$name"); return 1; fi
}

configure_and_build() { # dir, cmake args...
    local dir=$1; shift
    mkdir -p "$ROOT/$dir"
    cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=Release -DZAV_BUILD_TESTS=ON -DZAV_BUILD_TOOLS=ON "$@" >"$ROOT/$dir/configure.log" 2>&1 ||
        { cat "$ROOT/$dir/configure.log"; return 1; }
    cmake --build "$ROOT/$dir" -j"$JOBS"
}

# The fuzz targets: clang, with AddressSanitizer and UBSan.
fuzz_build() { # dir
    local dir=$1
    mkdir -p "$ROOT/$dir"
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZAV_BUILD_FUZZ=ON -DZAV_BUILD_TESTS=OFF >"$ROOT/$dir/configure.log" 2>&1 ||
        { cat "$ROOT/$dir/configure.log"; return 1; }
    cmake --build "$ROOT/$dir" -j"$JOBS"
}

FIXTURES=$ROOT/build/fixtures
step "native build" configure_and_build build -DZAV_FIXTURE_DIR="$FIXTURES"
step "sanitizer build" configure_and_build build-asan -DZAV_SANITIZE=address,undefined \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_FIXTURE_DIR="$FIXTURES"
step "windows build" configure_and_build build-win32 \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i686-w64-mingw32.cmake" -DZAV_FIXTURE_DIR="$FIXTURES" \
    -DZAV_NATIVE_BUILD_DIR="$ROOT/build"
step "fuzz build" fuzz_build build-fuzz

if [ -x "$ROOT/tests/fixtures/make-fixtures.sh" ]; then
    step "fixtures" "$ROOT/tests/fixtures/make-fixtures.sh" "$FIXTURES"
fi
export ZAV_REQUIRE_FIXTURES=1

# Wine runs in a prefix of its own, made once.
export WINEPREFIX=$ROOT/build-win32/wineprefix WINEARCH=win32 WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "=== preparing wine prefix"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
fi

# Each suite's ctest summary is kept to add up the totals at the end.
passed=0 failed=0
run_ctest() { # build dir, env...
    local dir=$1; shift
    local log=$ROOT/$dir/ctest-summary.log
    env "$@" ctest --test-dir "$ROOT/$dir" --no-tests=error --output-on-failure -j"$JOBS" | tee "$log"
    local status=${PIPESTATUS[0]}
    local line total bad
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    if [ -n "$line" ]; then
        passed=$((passed + total - bad)) failed=$((failed + bad))
    fi
    return "$status"
}
step "native tests" run_ctest build
step "sanitizer tests" run_ctest build-asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
step "windows tests (wine)" run_ctest build-win32

# Every fuzz target for a minute, side by side, on seeds made afresh from the
# vectors and encoder-made files; any finding fails the run.
rm -rf "$ROOT/build-fuzz/seeds"
step "fuzz seeds" "$ROOT/fuzz/make-seed-corpus.sh" "$ROOT/build-fuzz/seeds"
step "fuzzing" env FUZZ_WORK="$ROOT/build-fuzz/fuzz-run" "$ROOT/fuzz/run-fuzzers.sh" \
    "$ROOT/build-fuzz" 60

echo
if [ ${#failures[@]} -gt 0 ]; then
    echo "FAILED: ${failures[*]}"
else
    echo "all test suites passed"
fi
# Totals over the three configurations, counted in ctest entries.
echo "ctest: $passed passed, $failed failed"
[ ${#failures[@]} -eq 0 ]
