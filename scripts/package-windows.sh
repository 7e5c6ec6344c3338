#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes the Windows packages of one architecture from a cross build:
#   zav-<version>-<arch>.zip          the product: zavgen.dll, zavopt.dll, their
#                                     import libraries for MinGW (.dll.a) and
#                                     MSVC (.lib), zav.h, zav_functions.h,
#                                     zavdecode.exe, VelmConfig.exe, the
#                                     decoder filter VelmMpegAudio.ax,
#                                     README.md, LICENSE
#   zav-<version>-<arch>-samples.zip  the sample filters (examples/sample_filters),
#                                     apart from the product
# Usage: scripts/package-windows.sh win32|win64 [BUILD_DIR]
# BUILD_DIR defaults to build-<arch>; without a configured build there, one is
# configured (tests off). The zips go to BUILD_DIR/packages.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

arch=${1:-}
case $arch in
win32) toolchain=$ROOT/cmake/i686-w64-mingw32.cmake ;;
win64) toolchain=$ROOT/cmake/x86_64-w64-mingw32.cmake ;;
*)
    echo "usage: $0 win32|win64 [BUILD_DIR]" >&2
    exit 2
    ;;
esac
build=$(realpath -m "${2:-$ROOT/build-$arch}")

. "$ROOT/scripts/lib/source-date-epoch.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DZAV_BUILD_TESTS=OFF >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
    rm -f "$build.configure.log"
else
    # Again, so that the version record takes this SOURCE_DATE_EPOCH.
    cmake "$build" >/dev/null
fi
cmake --build "$build" -j"${JOBS:-$(nproc)}" \
    --target zavgen zavopt zavdecode VelmConfig VelmMpegAudio velm_sample_filters >"$build/package-build.log" 2>&1 ||
    { tail -40 "$build/package-build.log"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=zav-$version-$arch
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

product=$stage/$name
for component in runtime development zavdecode configurator filters; do
    cmake --install "$build" --prefix "$product" --component "$component" --strip >/dev/null
done
# The pkg-config files name the staging folder as their prefix; the CMake
# package finds its place by itself and stays.
rm -rf "$product/lib/pkgconfig"

samples=$stage/$name-samples
cmake --install "$build" --prefix "$stage/samples-tree" --component samples --strip >/dev/null
mv "$stage/samples-tree/samples" "$samples"

mkdir -p "$build/packages"
for tree in "$product" "$samples"; do
    zip=$build/packages/$(basename "$tree").zip
    python3 "$ROOT/scripts/make-zip.py" "$zip" "$tree"
    echo "$zip"
done
