# SPDX-License-Identifier: BSD-2-Clause
# Sourced by the checks in this folder: here (this folder) and root (the
# source tree), a work folder that goes away at exit, fail, and cache NAME,
# the value of NAME in the CMake cache of the build folder $build.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
