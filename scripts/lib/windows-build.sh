# SPDX-License-Identifier: BSD-2-Clause
# Sourced by the Windows packaging scripts, with ROOT the source tree.
#   windows_toolchain ARCH            the toolchain file of win32 or win64
#   windows_build ARCH BUILD TARGET...
#       builds the targets in BUILD; without a configured build there, one is
#       configured first (Release, tests off). A configured build is
#       configured again, so that the version record takes the present
#       SOURCE_DATE_EPOCH.
#   windows_stage BUILD PREFIX COMPONENT...
#       installs the components of BUILD into PREFIX, stripped.

windows_toolchain() {
    case $1 in
    win32) echo "$ROOT/cmake/i686-w64-mingw32.cmake" ;;
    win64) echo "$ROOT/cmake/x86_64-w64-mingw32.cmake" ;;
    *) return 1 ;;
    esac
}

windows_build() {
    local arch=$1 build=$2
    shift 2
    if [ ! -f "$build/CMakeCache.txt" ]; then
        mkdir -p "$build"
        cmake -S "$ROOT" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$(windows_toolchain "$arch")" \
            -DCMAKE_BUILD_TYPE=Release -DZAV_BUILD_TESTS=OFF >"$build/package-configure.log" 2>&1 ||
            { cat "$build/package-configure.log"; return 1; }
    else
        cmake "$build" >/dev/null
    fi
    cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "$@" >"$build/package-build.log" 2>&1 ||
        { tail -40 "$build/package-build.log"; return 1; }
}

windows_stage() {
    local build=$1 prefix=$2 component
    shift 2
    for component in "$@"; do
        cmake --install "$build" --prefix "$prefix" --component "$component" --strip >/dev/null
    done
}
