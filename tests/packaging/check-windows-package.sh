#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Checks the zips that scripts/package-windows.sh made in BUILD_DIR/packages:
# - the product zip holds exactly the product, the samples zip exactly the
#   sample filters with their README (examples/sample_filters), and every
#   program and DLL is of the build's architecture;
# - both DLLs export exactly the functions of the list, undecorated;
# - a CMake project outside the tree finds the unpacked zip with
#   find_package(zav 1.75 CONFIG), links the README's example and the minimal
#   host against the MinGW import libraries, and they run under Wine;
# - a host linked as MSVC links (clang, lld-link, the .lib) runs under Wine;
# - on each conformance vector (when ../shared is there) the minimal host
#   writes what the zip's zavdecode.exe writes.
# Wine runs in the prefix that WINEPREFIX names, of the build's architecture.
# Usage: check-windows-package.sh BUILD_DIR [SHARED_DIR]
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=$(realpath "$1")
shared=${2:-$root/../shared}

version=$(cache CMAKE_PROJECT_VERSION)
emulator=$(cache ZAV_WINE)
case $(basename "$(cache CMAKE_C_COMPILER)") in
i686-w64-mingw32-*)
    arch=win32 triplet=i686-w64-mingw32 pe_format=pei-i386 msvc_machine=i386
    toolchain=$root/cmake/i686-w64-mingw32.cmake clang_target=i686-pc-windows-msvc
    ;;
x86_64-w64-mingw32-*)
    arch=win64 triplet=x86_64-w64-mingw32 pe_format=pei-x86-64 msvc_machine=i386:x86-64
    toolchain=$root/cmake/x86_64-w64-mingw32.cmake clang_target=x86_64-pc-windows-msvc
    ;;
*) fail "$build is not a Windows build" ;;
esac
name=zav-$version-$arch
for zip in "$name.zip" "$name-samples.zip"; do
    [ -f "$build/packages/$zip" ] || fail "no $build/packages/$zip"
    (cd "$work" && unzip -q "$build/packages/$zip")
done
product=$work/$name

echo "--- contents of $name.zip and $name-samples.zip"
expected="LICENSE README.md bin/VelmConfig.exe bin/VelmMpegAudio.ax bin/zavdecode.exe bin/zavgen.dll bin/zavopt.dll
include/zav/zav.h include/zav/zav_functions.h
lib/cmake/zav/zavConfig.cmake lib/cmake/zav/zavConfigVersion.cmake
lib/cmake/zav/zavTargets-release.cmake lib/cmake/zav/zavTargets.cmake
lib/libzavgen.dll.a lib/libzavopt.dll.a lib/zavgen.lib lib/zavopt.lib"
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | sort); }
diff <(tr ' ' '\n' <<<"$expected" | sort) <(listing "$product") ||
    fail "$name.zip does not hold exactly the product"
diff <(printf '%s\n' README.md velm_sample_filters.dll) <(listing "$work/$name-samples") ||
    fail "$name-samples.zip does not hold exactly the sample filters"
cmp -s "$work/$name-samples/README.md" "$root/examples/sample_filters/README.md" ||
    fail "$name-samples.zip does not hold the README of examples/sample_filters"
for binary in "$product"/bin/* "$work/$name-samples"/*.dll; do
    "$triplet-objdump" -f "$binary" | grep -q "file format $pe_format" ||
        fail "$(basename "$binary") is not $pe_format"
done
for library in zavgen zavopt; do
    bash "$root/tests/interface/check_exports.sh" pe "$build/generated/exported_functions.txt" \
        "$product/bin/$library.dll" "$triplet-objdump"
done
# The filter's COM entry points, by their plain names, for regsvr32.
exports=$("$triplet-objdump" -p "$product/bin/VelmMpegAudio.ax" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR > 1 && NF { print $NF }' | sort | tr '\n' ' ')
[ "$exports" = "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer " ] ||
    fail "VelmMpegAudio.ax exports $exports"
echo "    exactly the product and the samples, all $pe_format"

# Programs run beside the DLLs they load, as on Windows.
run() { "$emulator" "$@"; }

echo "--- a CMake project with MinGW against the unpacked zip"
bash "$here/readme_example.sh" "$root/README.md" "$work/zav_version.c"
cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$product" -DZAV_EXAMPLE="$work/zav_version.c" \
    -DZAV_MINIMAL_HOST="$root/tools/example/minimal_host.c" >"$work/consumer.log" 2>&1 ||
    { cat "$work/consumer.log"; fail "the consumer did not configure"; }
cmake --build "$work/consumer" >"$work/consumer-build.log" 2>&1 ||
    { cat "$work/consumer-build.log"; fail "the consumer did not build"; }
cp "$work/consumer"/*.exe "$product/bin/"
for variant in gen:GN opt:OP; do
    line=$(run "$product/bin/version_${variant%%:*}.exe" | tr -d '\r')
    echo "    $line"
    [[ $line == "zav $version, build ${variant##*:} of "* ]] || fail "version_${variant%%:*}.exe"
done

echo "--- an MSVC-style host against the .lib"
if command -v clang >/dev/null && command -v lld-link >/dev/null; then
    printf 'LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\n' >"$work/kernel32.def"
    if [ "$arch" = win64 ]; then sed -i 's/@4$//' "$work/kernel32.def"; fi
    llvm_dlltool=$(cache ZAV_LLVM_DLLTOOL)
    "$llvm_dlltool" -m "$msvc_machine" --kill-at -d "$work/kernel32.def" -l "$work/kernel32.lib"
    clang --target="$clang_target" -ffreestanding -O1 -Wall -Werror -I"$product/include" \
        -c "$here/msvc_probe.c" -o "$work/msvc_probe.obj"
    lld-link /nologo /entry:ProbeEntry /subsystem:console /nodefaultlib \
        /out:"$product/bin/msvc_probe.exe" "$work/msvc_probe.obj" "$product/lib/zavgen.lib" \
        "$work/kernel32.lib" || fail "lld-link refused zavgen.lib"
    status=0
    run "$product/bin/msvc_probe.exe" || status=$?
    [ "$status" -eq "${version#*.}" ] || fail "msvc_probe.exe exited with $status"
    echo "    linked with lld-link (SEH-safe where 32-bit), exit status $status: the minor version"
else
    echo "    skipped: clang and lld-link (Debian: clang lld) are not installed"
fi

if [ -f "$shared/vectors/manifest.tsv" ]; then
    echo "--- the minimal host against the zip's zavdecode.exe"
    count=0
    for bit in "$shared"/vectors/*.bit; do
        run "$product/bin/minimal_host.exe" "$bit" >"$work/host.pcm"
        run "$product/bin/zavdecode.exe" -q --raw --no-gapless -o "$work/zavdecode.pcm" "$bit"
        [ -s "$work/host.pcm" ] || fail "no output: $bit"
        cmp -s "$work/host.pcm" "$work/zavdecode.pcm" || fail "differs: $bit"
        count=$((count + 1))
    done
    echo "    $count vectors alike"
else
    echo "--- no conformance vectors in $shared/vectors: the decoding comparison is skipped"
fi
echo "PASS: $name.zip and $name-samples.zip"
