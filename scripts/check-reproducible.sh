#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Builds every package twice, in two fresh folders, with SOURCE_DATE_EPOCH
# from the last commit, and compares the results byte for byte: the Debian
# packages and the shared objects in them, the Windows zips and the DLLs,
# programs and import libraries in them, and the Windows setup program.
# Usage: scripts/check-reproducible.sh [WORK_DIR]   (default build-repro)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
work=$(realpath -m "${1:-$ROOT/build-repro}")

. "$ROOT/scripts/lib/source-date-epoch.sh"
[ -n "${SOURCE_DATE_EPOCH:-}" ] || { echo "no SOURCE_DATE_EPOCH and no git history to take it from"; exit 1; }
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH"))"

rm -rf "$work"
for copy in a b; do
    echo "--- build $copy"
    "$ROOT/scripts/package-debian.sh" "$work/$copy/deb" >/dev/null
    for arch in win32 win64; do
        "$ROOT/scripts/package-windows.sh" "$arch" "$work/$copy/$arch" >"$work/$copy-$arch.log" 2>&1 ||
            { cat "$work/$copy-$arch.log"; exit 1; }
    done
    "$ROOT/scripts/package-windows-setup.sh" "$work/$copy/win32" "$work/$copy/win64" \
        >"$work/$copy-setup.log" 2>&1 || { cat "$work/$copy-setup.log"; exit 1; }
done

# The compared files, relative to a copy's folder.
compared=$(cd "$work/a" && find deb/packages deb/lib win32/packages win64/packages \
    deb/bin win32/bin win64/bin win32/lib win64/lib -type f \
    \( -name '*.deb' -o -name '*.so.*' -o -name zavdecode -o -name '*.zip' -o -name '*.dll' -o -name '*.exe' \
    -o -name '*.dll.a' -o -name '*.lib' \) | sort)
different=0
count=0
for file in $compared; do
    count=$((count + 1))
    if ! cmp -s "$work/a/$file" "$work/b/$file"; then
        echo "differs: $file"
        different=$((different + 1))
    fi
done
[ "$count" -gt 0 ] || { echo "nothing was built"; exit 1; }
if [ "$different" -gt 0 ]; then
    echo "FAIL: $different of $count files differ between $work/a and $work/b"
    exit 1
fi
echo "PASS: $count files alike byte for byte:"
sed 's/^/    /' <<<"$compared"
rm -rf "$work"
