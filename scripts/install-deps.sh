#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Installs what the project needs on Debian, and only what is missing.
# Idempotent; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
    # native build and tests
    build-essential cmake pkg-config python3 googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    # line coverage of the fuzz corpus (fuzz/coverage.sh: llvm-profdata, llvm-cov)
    llvm
    # 32-bit Windows cross build and its test runs
    mingw-w64 g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32
    xvfb xdotool imagemagick
    # benchmarks
    time bc
    # encoders and peer decoders for fixtures and comparisons
    lame twolame ffmpeg sox mpg123
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    NEED_UPDATE=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
    name=$p
    [ "$p" = wine32 ] && name=wine32:i386
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif [ "${NEED_UPDATE:-0}" = 1 ]; then
    as_root apt-get update -qq
fi
