#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Installs a native build into a temporary prefix and uses it from outside
# the tree, as the README tells a user to:
# - the files are in their places, and no test-only or internal library;
# - both shared objects carry the SONAME lib<build>.so.1, the node ZAV_1 and
#   exactly the exports of the function list;
# - the README's example and the minimal host compile with pkg-config and
#   plain cc, and run;
# - the installed zavdecode finds its library by itself;
# - after the installation is moved, a CMake project finds it with
#   find_package(zav 1.75 CONFIG) and builds the same programs; asking for
#   version 2.0 is refused;
# - on each conformance vector (when ../shared is there) both minimal hosts
#   write what the installed zavdecode writes.
# Usage: check-install.sh BUILD_DIR [SHARED_DIR]
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=$(realpath "$1")
shared=${2:-$root/../shared}

version=$(cache CMAKE_PROJECT_VERSION)
libdir=$(cache CMAKE_INSTALL_LIBDIR)
abi=$(sed -n 's/^#define ZAV_ABI_VERSION //p' "$root/audio/interface/zav.h")
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install"; }

echo "--- installed files ($prefix)"
for file in include/zav/zav.h include/zav/zav_functions.h bin/zavdecode share/man/man1/zavdecode.1 \
    share/doc/zav/README.md share/doc/zav/LICENSE \
    "$libdir/cmake/zav/zavConfig.cmake" "$libdir/cmake/zav/zavConfigVersion.cmake"; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for build_name in zavgen zavopt; do
    lib=$prefix/$libdir/lib$build_name
    [ -f "$lib.so.$version" ] && [ ! -L "$lib.so.$version" ] || fail "no $lib.so.$version"
    [ "$(readlink "$lib.so.$abi")" = "lib$build_name.so.$version" ] || fail "$lib.so.$abi is no link"
    [ "$(readlink "$lib.so")" = "lib$build_name.so.$abi" ] || fail "$lib.so is no link"
    [ -f "$prefix/$libdir/pkgconfig/$build_name.pc" ] || fail "no $build_name.pc"
    bash "$root/tests/interface/check_exports.sh" elf "$build/generated/exported_functions.txt" \
        "$lib.so.$abi" "lib$build_name.so.$abi" "ZAV_$abi"
done
extra=$(find "$prefix" -name '*scalar*' -o -name '*_core*' -o -name '*.a')
[ -z "$extra" ] || fail "installed, but test-only or internal: $extra"

echo "--- pkg-config and cc"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[ "$(pkg-config --modversion zavgen)" = "$version" ] || fail "pkg-config --modversion zavgen"
bash "$here/readme_example.sh" "$root/README.md" "$work/zav_version.c"
for build_name in zavgen zavopt; do
    # shellcheck disable=SC2046 # the flags are words
    cc -std=c99 -Wall -Wextra -Werror "$work/zav_version.c" \
        $(pkg-config --cflags --libs "$build_name") -o "$work/pc-version-$build_name"
done
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror "$root/tools/example/minimal_host.c" \
    $(pkg-config --cflags --libs zavgen) -o "$work/pc-minimal-host"

# Prints the first line of PROGRAM's output and checks that it matches PATTERN.
expect_output() { # pattern program [args...]
    local pattern=$1 line
    shift
    line=$("$@" | head -n1) || fail "$* failed"
    echo "    $line"
    [[ $line =~ $pattern ]] || fail "$1: expected /$pattern/"
}
expect_output "^zav $version, build GN of " env LD_LIBRARY_PATH="$prefix/$libdir" "$work/pc-version-zavgen"
expect_output "^zav $version, build OP of " env LD_LIBRARY_PATH="$prefix/$libdir" "$work/pc-version-zavopt"

echo "--- the installed zavdecode finds its library"
for option in gen opt; do
    out=$(env -u LD_LIBRARY_PATH -u ZAV_LIBRARY_PATH "$prefix/bin/zavdecode" --lib "$option" --version)
    echo "$out" | sed 's/^/    /'
    grep -Fq "library: $prefix/bin/../$libdir/libzav$option.so.$abi:" <<<"$out" ||
        fail "zavdecode --lib $option did not load the installed library"
done

echo "--- the installation moved, and a CMake project"
moved=$work/moved
mv "$prefix" "$moved"
consumer() { # build-dir, cmake arguments...
    local dir=$1
    shift
    cmake -S "$here/consumer" -B "$dir" -DCMAKE_PREFIX_PATH="$moved" \
        -DZAV_EXAMPLE="$work/zav_version.c" -DZAV_MINIMAL_HOST="$root/tools/example/minimal_host.c" \
        "$@" >"$dir.log" 2>&1
}
consumer "$work/consumer" || { cat "$work/consumer.log"; fail "the consumer did not configure"; }
grep -F "zav $version from $moved/$libdir/cmake/zav" "$work/consumer.log" | sed 's/^/    /'
cmake --build "$work/consumer" >"$work/consumer-build.log" 2>&1 ||
    { cat "$work/consumer-build.log"; fail "the consumer did not build"; }
expect_output "^zav $version, build GN of " env -u LD_LIBRARY_PATH "$work/consumer/version_gen"
expect_output "^zav $version, build OP of " env -u LD_LIBRARY_PATH "$work/consumer/version_opt"
if consumer "$work/too-new" -DZAV_REQUIRED_VERSION=2.0; then
    fail "find_package(zav 2.0) accepted version $version"
fi
grep -q "version: $version" "$work/too-new.log" || { cat "$work/too-new.log"; fail "no version report"; }
echo "    find_package(zav 2.0 CONFIG) refuses $version"

if [ -f "$shared/vectors/manifest.tsv" ]; then
    echo "--- minimal hosts against the installed zavdecode"
    count=0
    for bit in "$shared"/vectors/*.bit; do
        env -u LD_LIBRARY_PATH "$moved/bin/zavdecode" -q --raw --no-gapless -o "$work/zavdecode.pcm" "$bit"
        [ -s "$work/zavdecode.pcm" ] || fail "no output: $bit"
        LD_LIBRARY_PATH="$moved/$libdir" "$work/pc-minimal-host" "$bit" >"$work/pc.pcm"
        "$work/consumer/minimal_host" "$bit" >"$work/cmake.pcm"
        cmp -s "$work/pc.pcm" "$work/zavdecode.pcm" || fail "pkg-config host differs: $bit"
        cmp -s "$work/cmake.pcm" "$work/zavdecode.pcm" || fail "CMake host differs: $bit"
        count=$((count + 1))
    done
    echo "    $count vectors alike"
else
    echo "--- no conformance vectors in $shared/vectors: the decoding comparison is skipped"
fi
echo "PASS: the installation works from outside the tree"
