#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes the Windows setup program zav-<version>-setup.exe with NSIS
# (installer/zav-setup.nsi) from the 32-bit and the 64-bit cross build: it
# holds both architectures (the libraries, the decoder filter VelmMpegAudio.ax,
# VelmConfig.exe and zavdecode.exe) and installs the one or both that the
# machine runs. The development files (headers, import libraries, the CMake
# package) are not in it: they stay in the zips (scripts/package-windows.sh).
# Usage: scripts/package-windows-setup.sh [options] [WIN32_BUILD WIN64_BUILD]
#   The builds default to build-win32 and build-win64; a folder without a
#   configured build gets one (tests off).
#   --output DIR       where the setup program goes (default WIN64_BUILD/packages)
#   --version V        the version that the setup program installs as, in
#                      place of the build's (for tests of upgrades)
#   --filter FILE      for tests, never for users: registers FILE of the
#                      builds' bin/ folder in the decoder filter's place
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

. "$ROOT/scripts/lib/source-date-epoch.sh"
. "$ROOT/scripts/lib/windows-build.sh"

usage() {
    echo "usage: $0 [--output DIR] [--version V] [--filter FILE] [WIN32_BUILD WIN64_BUILD]" >&2
    exit 2
}
output='' version='' filter=VelmMpegAudio.ax builds=()
while [ $# -gt 0 ]; do
    case $1 in
    --output) [ $# -ge 2 ] || usage; output=$2; shift ;;
    --version) [ $# -ge 2 ] || usage; version=$2; shift ;;
    --filter) [ $# -ge 2 ] || usage; filter=$2; shift ;;
    -*) usage ;;
    *) builds+=("$1") ;;
    esac
    shift
done
case ${#builds[@]} in
0) builds=("$ROOT/build-win32" "$ROOT/build-win64") ;;
2) ;;
*) usage ;;
esac
command -v makensis >/dev/null || { echo "makensis is not installed (Debian: nsis)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
defines=()
index=0
for arch in win32 win64; do
    build=$(realpath -m "${builds[$index]}")
    index=$((index + 1))
    windows_build "$arch" "$build" zavgen zavopt zavdecode VelmConfig VelmMpegAudio
    windows_stage "$build" "$stage/$arch" runtime zavdecode configurator filters
    [ -f "$stage/$arch/bin/$filter" ] || { echo "no bin/$filter in $build" >&2; exit 1; }
    build_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    if [ -n "${first_version:-}" ] && [ "$build_version" != "$first_version" ]; then
        echo "the builds are of different versions: $first_version and $build_version" >&2
        exit 1
    fi
    first_version=$build_version
    defines+=("-DSTAGE${arch#win}=$stage/$arch")
done
version=${version:-$first_version}
defines+=("-DFILTER=$filter")

output=$(realpath -m "${output:-${builds[1]}/packages}")
mkdir -p "$output"
setup=$output/zav-$version-setup.exe
# NSIS keeps each file's time: that of the commit, so that two builds of it
# give the same setup program.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
fi
makensis -V2 -WX "${defines[@]}" -DVERSION="$version" -DOUTFILE="$setup" \
    "$ROOT/installer/zav-setup.nsi" >"$stage/makensis.log" 2>&1 ||
    { cat "$stage/makensis.log"; exit 1; }
echo "$setup"
