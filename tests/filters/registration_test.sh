#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Registration of the decoder filter with the system's regsvr32 of its
# architecture, in a Wine prefix of its own: it writes the class, the page
# and the filter in the DirectShow filter category and in the package's
# category (FriendlyName, CLSID), and unregistering leaves none of our keys:
# the registry is the same as before, and our identifiers appear nowhere.
# Usage: registration_test.sh PREFIX MODULE WINE
#   WINE: the loader of the module's architecture (the 64-bit one runs the
#   64-bit regsvr32 and reg, which see the 64-bit registry)
set -uo pipefail
export WINEPREFIX=$1 WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all
MODULE=$2
WINE=$3
FILTER='{6E5A4C1B-9F2D-4D83-A7B1-2C9E0F4D5B61}'
PAGE='{A3C7E2D4-5B18-4F6A-9C0E-7D21B8F3A945}'
PACKAGE='{3F0DBE75-F39C-4B92-911C-C3250E1EB7FC}'
LEGACY='{083863F1-70DE-11D0-BD40-00A0C911CE86}'
WORK=$(mktemp -d "${TMPDIR:-/tmp}/filter-registration.XXXXXX")
trap 'timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}
bash "$(dirname "$0")/../../scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null 2>&1 || fail "no Wine prefix"
# Only our test's keys change here; the category of the sample filters may
# exist or not.
snapshot() { # file
    timeout 60 "$WINE" reg export 'HKEY_CLASSES_ROOT\CLSID' "Z:${WORK}/$1.reg" /y >/dev/null 2>&1 ||
        fail "reg export"
    iconv -f UTF-16LE -t UTF-8 "$WORK/$1.reg" | tr -d '\r' >"$WORK/$1.txt"
}
has_key() { # key
    timeout 30 "$WINE" reg query "$1" >/dev/null 2>&1
}
value() { # key name
    timeout 30 "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}

snapshot before
timeout 60 "$WINE" regsvr32 /s "$MODULE" || fail "regsvr32 $MODULE"
for key in "HKCR\\CLSID\\$FILTER\\InprocServer32" "HKCR\\CLSID\\$PAGE\\InprocServer32" \
    "HKCR\\CLSID\\$LEGACY\\Instance\\$FILTER" "HKCR\\CLSID\\$PACKAGE\\Instance\\$FILTER"; do
    has_key "$key" || fail "registration did not write $key"
done
name=$(value "HKCR\\CLSID\\$PACKAGE\\Instance\\$FILTER" FriendlyName)
[ "$name" = "Velm Q8 MPEG Audio Decoder" ] || fail "FriendlyName is '$name'"
clsid=$(value "HKCR\\CLSID\\$PACKAGE\\Instance\\$FILTER" CLSID)
[ "$clsid" = "$FILTER" ] || fail "CLSID is '$clsid'"
model=$(value "HKCR\\CLSID\\$FILTER\\InprocServer32" ThreadingModel)
[ "$model" = "Both" ] || fail "ThreadingModel is '$model'"
echo "registered: $name in both categories"

timeout 60 "$WINE" regsvr32 /s /u "$MODULE" || fail "regsvr32 /u $MODULE"
snapshot after
if ! diff -u "$WORK/before.txt" "$WORK/after.txt" >"$WORK/diff.txt"; then
    head -40 "$WORK/diff.txt"
    fail "unregistering left the registry changed"
fi
timeout 20 wineserver -w
for id in "$FILTER" "$PAGE"; do
    if grep -qi -- "${id//[\{\}]/}" "$WINEPREFIX"/*.reg; then
        grep -i -- "${id//[\{\}]/}" "$WINEPREFIX"/*.reg | head
        fail "$id is still in the registry"
    fi
done
echo "PASS: unregistering leaves none of our keys"
