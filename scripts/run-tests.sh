#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Installs what is missing, builds the native, the two sanitizer (GCC and
# clang) and the 32-bit and 64-bit Windows configurations and the fuzz
# targets, makes the encoder fixtures and runs every test suite; the library
# suites also under both sanitizers at each processor level below this
# machine's own (ZAV_CPU), a level the machine lacks reported as skipped.
# Then it checks the installation from outside the tree, makes the Debian
# packages, the Windows zips and the Windows setup program, checks them (the
# .deb files are installed on this system and removed again, the setup
# program installed, used, upgraded and uninstalled under Wine), checks that
# two builds of the packages are byte for byte the same, and fuzzes every
# target for about a minute in all.
# Usage: scripts/run-tests.sh   (JOBS=n to limit parallelism: the number of
# cores the run may use)
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
export JOBS

"$ROOT/scripts/install-deps.sh" all || { echo "dependency installation failed"; exit 1; }
. "$ROOT/scripts/lib/source-date-epoch.sh"

failures=()
skipped=()
timings=()
step() { # name, command...
    local name=$1; shift
    local start=$SECONDS status=0
    echo "=== $name"
    "$@" || status=$?
    timings+=("$(printf '%5ds  %s' $((SECONDS - start)) "$name")")
    if [ "$status" -ne 0 ]; then failures+=("$name"); return 1; fi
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

echo "disk: $(df -h --output=avail "$ROOT" | tail -1 | tr -d ' ') free in $ROOT"

# Wine: one finished prefix per architecture, from which each build's and
# each test's prefix is copied. Made before the builds, so that wineboot's
# passing 1.3 GB (before its copies of Wine's DLLs become links) never adds
# to what the builds take.
export WINEDEBUG=-all
for arch in win32 win64; do
    step "wine prefix ($arch)" env WINEARCH=$arch "$ROOT/scripts/wine-prefix.sh" "$ROOT/build-wine/$arch"
done

FIXTURES=$ROOT/build/fixtures
# The sanitizer builds keep line tables only: a report names file and line,
# and the builds take half the disk that full debug information takes.
SANITIZER_FLAGS="-O2 -g1 -DNDEBUG"
sanitizer_build() { # dir, cmake args...
    configure_and_build "$@" -DZAV_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$SANITIZER_FLAGS" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$SANITIZER_FLAGS" -DZAV_FIXTURE_DIR="$FIXTURES"
}
step "native build" configure_and_build build -DZAV_FIXTURE_DIR="$FIXTURES"
step "sanitizer build" sanitizer_build build-asan
# clang's sanitizers as well: its UBSan checks more (pointer overflow among
# others), and hosts build with either compiler.
clang_sanitizer_build() { # dir
    CC=clang CXX=clang++ sanitizer_build "$@"
}
step "clang sanitizer build" clang_sanitizer_build build-clang-asan
step "windows 32-bit build" configure_and_build build-win32 \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i686-w64-mingw32.cmake" -DZAV_FIXTURE_DIR="$FIXTURES" \
    -DZAV_NATIVE_BUILD_DIR="$ROOT/build"
step "windows 64-bit build" configure_and_build build-win64 \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/x86_64-w64-mingw32.cmake" -DZAV_FIXTURE_DIR="$FIXTURES" \
    -DZAV_NATIVE_BUILD_DIR="$ROOT/build"
step "fuzz build" fuzz_build build-fuzz

if [ -x "$ROOT/tests/fixtures/make-fixtures.sh" ]; then
    step "fixtures" "$ROOT/tests/fixtures/make-fixtures.sh" "$FIXTURES"
fi
export ZAV_REQUIRE_FIXTURES=1

# Wine runs in a prefix of its own per Windows build, of its architecture;
# the tests that need a prefix of their own copy the template.
wine_environment() { # build dir: the variables for Wine in that build
    local arch=${1#build-}
    echo "WINEPREFIX=$ROOT/$1/wineprefix WINEARCH=$arch ZAV_WINE_TEMPLATE=$ROOT/build-wine/$arch"
}
for dir in build-win32 build-win64; do
    # shellcheck disable=SC2046 # the variables are words
    env $(wine_environment "$dir") "$ROOT/scripts/wine-prefix.sh" "$ROOT/$dir/wineprefix"
done

# Each suite's ctest summary is kept to add up the totals at the end; a test
# that skips (exit status 77: no data, or a processor level this machine
# lacks) counts as skipped, not passed.
passed=0 failed=0 skipped_tests=0
run_ctest() { # build dir, [VAR=value...], [-- ctest arguments...]
    local dir=$1; shift
    local variables=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do variables+=("$1"); shift; done
    [ "${1:-}" = -- ] && shift
    local log=$ROOT/$dir/ctest-summary.log
    env "${variables[@]}" ctest --test-dir "$ROOT/$dir" --no-tests=error --output-on-failure \
        -j"$JOBS" "$@" | tee "$log"
    local status=${PIPESTATUS[0]}
    local line total bad skips
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    skips=$(grep -cE '^[[:space:]]*[0-9]+ - .*\(Skipped\)$' "$log")
    if [ -n "$line" ]; then
        passed=$((passed + total - bad - skips)) failed=$((failed + bad))
        skipped_tests=$((skipped_tests + skips))
    fi
    return "$status"
}
SANITIZER_ENV=(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1)
step "native tests" run_ctest build
step "sanitizer tests" run_ctest build-asan "${SANITIZER_ENV[@]}"
step "clang sanitizer tests" run_ctest build-clang-asan "${SANITIZER_ENV[@]}"

# The processor levels. The runs above use this machine's own; the library
# suites (ctest label "library") run again under both sanitizers with the
# level capped at each one below it, so that a machine with AVX-512 also
# runs the kernels that a machine with only AVX2 or SSE2 (or none) would
# run. A level this machine lacks cannot be run here: it is reported as
# skipped. (The fingerprint suites have an entry per level already.)
levels_run=() levels_lacking=()
if [ -x "$ROOT/build/bin/zav_cpu_levels" ]; then
    while read -r level state; do
        if [ "$state" = runs ]; then levels_run+=("$level"); else levels_lacking+=("$level"); fi
    done < <("$ROOT/build/bin/zav_cpu_levels")
fi
if [ ${#levels_run[@]} -eq 0 ]; then
    failures+=("processor levels (build/bin/zav_cpu_levels)")
else
    own=${levels_run[-1]}
    echo "processor levels: this machine runs ${levels_run[*]} (its own: $own)"
    for level in "${levels_run[@]}"; do
        [ "$level" = "$own" ] && continue
        step "sanitizer tests, library suites at $level" \
            run_ctest build-asan "${SANITIZER_ENV[@]}" ZAV_CPU="$level" -- -L library
        step "clang sanitizer tests, library suites at $level" \
            run_ctest build-clang-asan "${SANITIZER_ENV[@]}" ZAV_CPU="$level" -- -L library
    done
    for level in "${levels_lacking[@]}"; do
        echo "=== sanitizer tests, library suites at $level: skipped (this machine lacks $level)"
        skipped+=("library suites at $level: this machine lacks $level")
    done
fi
# shellcheck disable=SC2046
step "windows 32-bit tests (wine)" run_ctest build-win32 $(wine_environment build-win32)
# shellcheck disable=SC2046
step "windows 64-bit tests (wine64)" run_ctest build-win64 $(wine_environment build-win64)

# The installation and the packages, as users get them.
step "installation used from outside the tree" "$ROOT/tests/packaging/check-install.sh" build
step "debian packages" "$ROOT/scripts/package-debian.sh" build-deb
# Exit status 77: skipped (the check says why), not failed.
skippable() {
    local status=0
    "$@" || status=$?
    [ "$status" -eq 77 ] && return 0
    return "$status"
}
step "debian packages installed and removed" \
    skippable "$ROOT/tests/packaging/check-debian-packages.sh" build-deb/packages
for dir in build-win32 build-win64; do
    arch=${dir#build-}
    step "windows $arch zips" "$ROOT/scripts/package-windows.sh" "$arch" "$dir"
    # shellcheck disable=SC2046
    step "windows $arch zips checked" \
        env $(wine_environment "$dir") "$ROOT/tests/packaging/check-windows-package.sh" "$dir"
done
step "windows setup program" "$ROOT/scripts/package-windows-setup.sh" build-win32 build-win64
step "windows setup program installed and uninstalled (wine)" \
    env ZAV_WINE_TEMPLATE_DIR="$ROOT/build-wine" \
    "$ROOT/tests/packaging/check-windows-setup.sh" build-win32 build-win64 build-win64/packages
step "reproducible packages" "$ROOT/scripts/check-reproducible.sh" build-repro

# Every fuzz target once, on seeds made afresh from the vectors and
# encoder-made files; any finding fails the run. About a minute in all,
# scaled by the cores: as many targets at once as there are cores (all of
# them when there are as many cores, each for 60 s), each for its share of
# the minute, at least 20 s (two cores: two at once, 20 s each).
rm -rf "$ROOT/build-fuzz/seeds"
step "fuzz seeds" "$ROOT/fuzz/make-seed-corpus.sh" "$ROOT/build-fuzz/seeds"
fuzz_targets=$(find "$ROOT/build-fuzz/bin" -name 'zav_*_fuzzer' 2>/dev/null | wc -l)
fuzz_at_once=$((JOBS < fuzz_targets ? JOBS : fuzz_targets))
fuzz_seconds=$((fuzz_targets > 0 ? 60 * fuzz_at_once / fuzz_targets : 60))
[ "$fuzz_seconds" -ge 20 ] || fuzz_seconds=20
step "fuzzing" env FUZZ_WORK="$ROOT/build-fuzz/fuzz-run" FUZZ_JOBS="$fuzz_at_once" \
    "$ROOT/fuzz/run-fuzzers.sh" "$ROOT/build-fuzz" "$fuzz_seconds"

echo
printf '%s\n' "${timings[@]}"
echo "disk: $(du -sh "$ROOT" | cut -f1) in $ROOT, $(df -h --output=avail "$ROOT" | tail -1 | tr -d ' ') free"
echo "total: ${SECONDS}s"
for reason in "${skipped[@]}"; do echo "skipped: $reason"; done
if [ ${#failures[@]} -gt 0 ]; then
    echo "FAILED: ${failures[*]}"
else
    echo "all test suites passed"
fi
# Totals over the test runs (every configuration, every level), counted in
# ctest entries.
echo "ctest: $passed passed, $failed failed, $skipped_tests skipped"
[ ${#failures[@]} -eq 0 ]
