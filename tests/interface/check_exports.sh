#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Checks that a library build exports exactly the functions of the list that
# the build makes from zav_functions.h (exported_functions.txt), undecorated;
# a shared object also has to carry its versioned SONAME and every function
# the one version node.
#   check_exports.sh elf <expected-list> <library> <soname> <version-node>
#   check_exports.sh pe <expected-list> <library> <objdump>
# Exit 0 when all holds, 1 when not, 77 when the library has not been built.
set -euo pipefail

format=$1
expected=$2
library=$3

if [[ ! -f $library ]]; then
    echo "SKIP: $library has not been built"
    exit 77
fi

case $format in
elf)
    soname=$4 node=$5
    got_soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    if [[ $got_soname != "$soname" ]]; then
        echo "$(basename "$library"): SONAME is '$got_soname', expected '$soname'"
        exit 1
    fi
    # Defined dynamic symbols as name@@node, without the version-node entries.
    symbols=$(nm -D --defined-only "$library" | awk 'NF >= 3 && $2 != "A" { print $3 }')
    unversioned=$(grep -v "@@$node\$" <<<"$symbols" || true)
    if [[ -n $unversioned ]]; then
        echo "$(basename "$library"): exports outside the version node $node:"
        sed 's/^/  /' <<<"$unversioned"
        exit 1
    fi
    actual=$(sed 's/@.*//' <<<"$symbols")
    ;;
pe)
    objdump=$4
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
    echo "$(basename "$library"): exactly the $(printf '%s\n' "$want" | wc -l) expected exports${soname:+, SONAME $soname, version node $node}"
    exit 0
fi
echo "$(basename "$library"): exports differ from $(basename "$expected"):"
diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | sed -n 's/^</  missing: /p; s/^>/  extra:   /p'
exit 1
