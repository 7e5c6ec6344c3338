#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes the benchmark files: 120 s (or SECONDS) of music-like stereo, a
# plucked melody over soft noise made by sox with a fixed seed, encoded by
# lame, twolame and this project's Layer I test encoder.
#
#   bench/make-bench-files.sh OUTDIR [SECONDS]
#
# Writes OUTDIR/l3-128.mp3, l3-320.mp3, l3-v2.mp3, l3-64-22k.mp3, l2-384.mp2
# and l1-384.mp1; files already there are kept. ZAV_LAYER1_ENCODER names a
# built test encoder; without it the encoder is compiled into OUTDIR.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 OUTDIR [SECONDS]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
seconds=${2:-120}

signal=$out/signal-$seconds.wav
if [ ! -f "$signal" ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    s="sox -R -D -n -r 44100 -c 2 -b 16"
    # Eight plucked notes of a quarter second, different in the two channels.
    left=(0 4 7 12 7 4 2 -5)
    right=(-12 -8 -5 0 -5 -8 -10 -17)
    notes=()
    for i in "${!left[@]}"; do
        $s "$tmp/n$i.wav" synth 0.25 pluck %"${left[$i]}" pluck %"${right[$i]}" vol 0.5
        notes+=("$tmp/n$i.wav")
    done
    sox -R -D "${notes[@]}" "$tmp/phrase.wav"
    repeats=$(((seconds + 1) / 2 - 1))
    sox -R -D "$tmp/phrase.wav" "$tmp/melody.wav" repeat "$repeats" trim 0 "$seconds"
    $s "$tmp/noise.wav" synth "$seconds" pinknoise synth "$seconds" brownnoise tremolo 0.3 60 vol 0.08
    sox -R -D -m "$tmp/melody.wav" "$tmp/noise.wav" "$signal.new.wav"
    mv "$signal.new.wav" "$signal"
fi

make() { # name, command that writes $target
    local name=$1; shift
    local target=$out/$name
    [ -f "$target" ] && return 0
    "$@" "$target.new" && mv "$target.new" "$target"
}

encoder=${ZAV_LAYER1_ENCODER:-}
if [ -z "$encoder" ]; then
    encoder=$out/zav_layer1_encoder
    [ -x "$encoder" ] || c++ -std=c++17 -O2 -I"$root" "$root"/tests/encoder/*.cpp -o "$encoder"
fi

make l3-128.mp3 lame --quiet -b 128 "$signal"
make l3-320.mp3 lame --quiet -b 320 "$signal"
make l3-v2.mp3 lame --quiet -V 2 "$signal"
make l3-64-22k.mp3 lame --quiet --resample 22.05 -b 64 "$signal"
make l2-384.mp2 twolame --quiet -b 384 "$signal"
make l1-384.mp1 "$encoder" -b 384 "$signal"
