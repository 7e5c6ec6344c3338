#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Installs what the project needs on Debian, and only what is missing.
# Idempotent; uses sudo when not run as root.
# Usage: scripts/install-deps.sh [main|all]
#   main  the native build of the libraries and zavdecode, and the demo
#         (scripts/run-main.sh)
#   all   everything the tests use as well (the default; scripts/run-tests.sh)
set -euo pipefail

MAIN_PACKAGES=(
    # native build; zavdecode --rate resamples with libsoxr, found by pkg-config
    build-essential cmake pkg-config libsoxr-dev
    # the demo clip: synthesised with sox, encoded with lame
    sox lame
)
TEST_PACKAGES=(
    # native tests, sanitizers, fuzzing
    python3 googletest libgtest-dev libgmock-dev clang libclang-rt-14-dev
    # benchmarks: the peer decoders' libraries, GNU time for peak memory
    libmpg123-dev libavcodec-dev libavutil-dev time bc
    # Windows cross builds, 32 and 64 bit, and their test runs under Wine;
    # LLVM's dlltool writes the MSVC import libraries, clang and lld-link
    # link a host against them
    mingw-w64 g++-mingw-w64-i686-posix binutils-mingw-w64-i686
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 llvm lld
    wine wine32 wine64 xvfb xdotool imagemagick
    # Wine's MPEG-1 Splitter, which the decoder filter's push-mode tests put
    # before it, is built on GStreamer's MPEG audio parser: the plugin
    # package for each of Wine's architectures
    gstreamer1.0-plugins-good gstreamer1.0-plugins-good:i386
    # Debian packages (CPack needs dpkg-shlibdeps and file), their checks,
    # the manual page, the Windows zips
    dpkg-dev file lintian groff-base unzip
    # encoders and peer decoders for fixtures and comparisons
    twolame ffmpeg mpg123
)

set_name=${1:-all}
case $set_name in
main) PACKAGES=("${MAIN_PACKAGES[@]}") ;;
all) PACKAGES=("${MAIN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
*)
    echo "usage: $0 [main|all]" >&2
    exit 2
    ;;
esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# wine32 is the i386 package of a multiarch system.
NEED_UPDATE=0
if [[ " ${PACKAGES[*]} " == *" wine32 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    NEED_UPDATE=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
    name=$p
    [ "$p" = wine32 ] && name=wine32:i386
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Another installation may hold the dpkg lock for a while.
apt_get() { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq "${missing[@]}"
elif [ "$NEED_UPDATE" = 1 ]; then
    apt_get update -qq
fi
