#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Installs what is missing, builds the libraries and the command-line host,
# then decodes a demo clip made here (sox + lame) to a WAV file and prints its
# description.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

"$ROOT/scripts/install-deps.sh" main
. "$ROOT/scripts/lib/source-date-epoch.sh"
echo "building (log: build/main-build.log)"
mkdir -p "$ROOT/build"
{ cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$ROOT/build" -j"$(nproc)" --target zavgen zavopt zavdecode; } \
    >"$ROOT/build/main-build.log" 2>&1 || { tail -40 "$ROOT/build/main-build.log"; exit 1; }

"$ROOT/tools/demo/make-demo.sh" "$ROOT/build/demo"
echo
echo "Decode your own file with: build/bin/zavdecode song.mp3   (writes song.wav)"
