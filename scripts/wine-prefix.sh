#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes the Wine prefix PREFIX, of the architecture WINEARCH names (win32 or
# win64), unless it is there already.
#
# wineboot copies each of Wine's own DLLs into the prefix: 1.3 GB for win64,
# 0.6 GB for win32, and a test run needs several prefixes. Every copy that is
# the same file as Wine's installed one becomes a symbolic link to it, which
# Wine loads as it loads the file; a prefix then takes about 20 MB. When
# ZAV_WINE_TEMPLATE names a finished prefix of the same architecture, PREFIX
# is a copy of it instead, which takes a second where wineboot takes twenty.
# Usage: scripts/wine-prefix.sh PREFIX
set -euo pipefail
prefix=$1
arch=${WINEARCH:-win32}
[ -f "$prefix/system.reg" ] && exit 0

architecture_of() { # prefix: win32 or win64, as its registry records it
    sed -n 's/^#arch=//p' "$1/system.reg" 2>/dev/null | head -1
}

template=${ZAV_WINE_TEMPLATE:-}
if [ -n "$template" ] && [ "$(realpath -m "$template")" != "$(realpath -m "$prefix")" ] &&
    [ "$(architecture_of "$template")" = "$arch" ]; then
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    cp -a "$template" "$prefix.partial"
    mv "$prefix.partial" "$prefix"
    exit 0
fi

# Made in a folder of its own and moved into place when complete, so that an
# interrupted run leaves no half-made prefix behind to be taken as finished.
rm -rf "$prefix.partial"
mkdir -p "$prefix.partial"
# No Mono or Gecko installers: nothing here needs them, and on a display
# they would wait for an answer.
WINEPREFIX=$prefix.partial WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    timeout 300 sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w'
[ -f "$prefix.partial/system.reg" ] || { echo "wineboot made no prefix in $prefix.partial" >&2; exit 1; }

# Wine's installed DLLs, 64-bit and 32-bit, wherever the distribution put them.
builtin_dirs=()
for dir in /usr/lib/*/wine/*-windows /usr/lib/wine/*-windows /usr/lib64/wine/*-windows \
    /usr/local/lib/wine/*-windows /opt/wine*/lib*/wine/*-windows; do
    [ -d "$dir" ] && builtin_dirs+=("$dir")
done
linked=0
while IFS= read -r -d '' file; do
    name=${file##*/}
    for dir in "${builtin_dirs[@]}"; do
        if [ -f "$dir/$name" ] && cmp -s "$dir/$name" "$file"; then
            ln -sf "$dir/$name" "$file"
            linked=$((linked + 1))
            break
        fi
    done
done < <(find "$prefix.partial/drive_c" -type f -size +8k -print0)

rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
echo "wine prefix $prefix ($arch): $linked of Wine's files linked, $(du -sh "$prefix" | cut -f1)"
