#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes the Debian packages libzav1, libzav-dev and zavdecode with CPack from
# a native build with the prefix /usr (configured in BUILD_DIR when there is
# none yet, tests off).
# Usage: scripts/package-debian.sh [BUILD_DIR]   (default build-deb)
# The .deb files go to BUILD_DIR/packages; install them with
#   sudo apt-get install ./BUILD_DIR/packages/*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
build=$(realpath -m "${1:-$ROOT/build-deb}")

. "$ROOT/scripts/lib/source-date-epoch.sh"

mkdir -p "$build"
cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DZAV_DEBIAN_PACKAGES=ON -DZAV_BUILD_TESTS=OFF -DZAV_BUILD_TOOLS=ON \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"${JOBS:-$(nproc)}" >"$build/build.log" 2>&1 ||
    { tail -40 "$build/build.log"; exit 1; }

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B "$build/packages" >"$build/cpack.log" 2>&1) ||
    { cat "$build/cpack.log"; exit 1; }
# CPack's own working files stay out of the way of apt-get install ./*.deb.
rm -rf "$build/packages/_CPack_Packages"
ls "$build/packages"/*.deb
