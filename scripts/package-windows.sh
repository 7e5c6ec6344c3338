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

. "$ROOT/scripts/lib/source-date-epoch.sh"
. "$ROOT/scripts/lib/windows-build.sh"

arch=${1:-}
windows_toolchain "$arch" >/dev/null || { echo "usage: $0 win32|win64 [BUILD_DIR]" >&2; exit 2; }
build=$(realpath -m "${2:-$ROOT/build-$arch}")
windows_build "$arch" "$build" zavgen zavopt zavdecode VelmConfig VelmMpegAudio velm_sample_filters

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=zav-$version-$arch
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

product=$stage/$name
windows_stage "$build" "$product" runtime development zavdecode configurator filters
# The pkg-config files name the staging folder as their prefix; the CMake
# package finds its place by itself and stays.
rm -rf "$product/lib/pkgconfig"

samples=$stage/$name-samples
windows_stage "$build" "$stage/samples-tree" samples
mv "$stage/samples-tree/samples" "$samples"

mkdir -p "$build/packages"
for tree in "$product" "$samples"; do
    zip=$build/packages/$(basename "$tree").zip
    python3 "$ROOT/scripts/make-zip.py" "$zip" "$tree"
    echo "$zip"
done
