#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Checks that a library build exports exactly the functions listed in
# tests/exported_functions.txt, undecorated.
#   check_exports.sh elf|pe <expected-list> <library> [objdump]
# Exit 0 when the sets are equal, 1 when they differ, 77 when the library has
# not been built.
set -euo pipefail

format=$1
expected=$2
library=$3
objdump=${4:-objdump}

if [[ ! -f $library ]]; then
    echo "SKIP: $library has not been built"
    exit 77
fi

case $format in
elf)
    # Defined dynamic symbols, without the version-node entries.
    actual=$(nm -D --defined-only "$library" | awk 'NF >= 3 && $2 != "A" { print $3 }' | sed 's/@.*//')
    ;;
pe)
    # The name pointer table of the export directory: "[ n] name" lines.
    actual=$("$objdump" -p "$library" |
        awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
             on && /^[[:space:]]*\[[[:space:]]*[0-9]+\]/ { print $NF; next }
             on && NF == 0 { on = 0 }')
    ;;
*)
    echo "unknown format $format" >&2
    exit 2
    ;;
esac

want=$(tr -d '\r' <"$expected" | sed '/^[[:space:]]*$/d' | sort)
got=$(printf '%s\n' "$actual" | sed '/^[[:space:]]*$/d' | sort)

if [[ $want == "$got" ]]; then
    echo "$(basename "$library"): exactly the $(printf '%s\n' "$want" | wc -l) expected exports"
    exit 0
fi
echo "$(basename "$library"): exports differ from $(basename "$expected"):"
diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | sed -n 's/^</  missing: /p; s/^>/  extra:   /p'
exit 1
