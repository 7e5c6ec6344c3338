#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# The minimal C host writes the same PCM as zavdecode's raw output of every
# block, on each conformance vector.
# Usage: minimal_host_test.sh MINIMAL_HOST ZAVDECODE SHARED_DIR [EMULATOR]
# (EMULATOR, e.g. wine, runs both programs of a cross build.)
set -euo pipefail
host=$1 zavdecode=$2 shared=$3 emulator=${4:-}
if [ ! -f "$shared/vectors/manifest.tsv" ]; then
    echo "SKIP: no conformance vectors in $shared/vectors"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=0
for bit in "$shared"/vectors/*.bit; do
    $emulator "$host" "$bit" >"$work/host.pcm"
    $emulator "$zavdecode" -q --raw --no-gapless -o "$work/zavdecode.pcm" "$bit"
    cmp "$work/host.pcm" "$work/zavdecode.pcm" || { echo "differs: $bit"; exit 1; }
    [ -s "$work/host.pcm" ] || { echo "no output: $bit"; exit 1; }
    count=$((count + 1))
done
echo "$count vectors: minimal host output equals zavdecode --raw --no-gapless"
