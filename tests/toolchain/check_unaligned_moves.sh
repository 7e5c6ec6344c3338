#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Checks that the library's own objects hold no aligned vector moves: the
# Windows toolchains assemble every one of them as its unaligned form, since
# GCC cannot align Windows stack frames for its AVX spills.
#   check_unaligned_moves.sh <objdump> <archive>...
set -euo pipefail
objdump=$1
shift
status=0
for archive in "$@"; do
    found=$("$objdump" -d "$archive" |
        grep -E '[[:space:]](v?movap[sd]|v?movdqa(32|64)?)[[:space:]]' || true)
    if [[ -n $found ]]; then
        echo "$(basename "$archive"): aligned vector moves:"
        head -5 <<<"$found"
        status=1
    else
        echo "$(basename "$archive"): no aligned vector moves"
    fi
done
exit $status
