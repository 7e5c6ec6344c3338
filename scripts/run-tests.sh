#!/usr/bin/env bash
# Installs what is missing, builds the native, sanitizer and 32-bit Windows
# configurations, makes the encoder fixtures and runs every test suite.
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

FIXTURES=$ROOT/build/fixtures
step "native build" configure_and_build build -DZAV_FIXTURE_DIR="$FIXTURES"
step "sanitizer build" configure_and_build build-asan -DZAV_SANITIZE=address,undefined \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_FIXTURE_DIR="$FIXTURES"
step "windows build" configure_and_build build-win32 \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i686-w64-mingw32.cmake" -DZAV_FIXTURE_DIR="$FIXTURES" \
    -DZAV_NATIVE_BUILD_DIR="$ROOT/build"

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

step "native tests" ctest --test-dir "$ROOT/build" --no-tests=error --output-on-failure -j"$JOBS"
step "sanitizer tests" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build-asan" --no-tests=error --output-on-failure -j"$JOBS"
step "windows tests (wine)" ctest --test-dir "$ROOT/build-win32" --no-tests=error --output-on-failure -j"$JOBS"

echo
if [ ${#failures[@]} -gt 0 ]; then
    echo "FAILED: ${failures[*]}"
    exit 1
fi
echo "all test suites passed"
