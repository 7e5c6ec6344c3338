#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes a short demo clip and decodes it with zavdecode.
#
#   tools/demo/make-demo.sh OUTDIR [ZAVDECODE]
#
# Synthesises about six seconds of music with sox (OUTDIR/demo-source.wav),
# encodes it with lame as VBR MP3 (OUTDIR/demo.mp3), decodes that with
# zavdecode to OUTDIR/demo.wav and prints zavdecode --info of the MP3.
# ZAVDECODE is the program to use; default: $ZAVDECODE from the environment,
# else build/bin/zavdecode of this source tree.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OUTDIR [ZAVDECODE]" >&2
    exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
zavdecode=${2:-${ZAVDECODE:-$root/build/bin/zavdecode}}
for tool in sox lame; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is not installed (Debian package: $tool)" >&2
        exit 2
    fi
done
if [ ! -x "$zavdecode" ]; then
    echo "$0: $zavdecode not found; build the project first, or give the program's path" >&2
    exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A little tune: plucked notes over two chords, then a closing chord. -R
# makes sox's dither and noise repeatable, so every run makes the same clip.
s="sox -R -D -n -r 44100 -c 2 -b 16"
parts=()
i=0
for note in 0 4 7 12 9 7 4 7 5 9 12 17 16 12 7 4; do
    $s "$work/n$i.wav" synth 0.25 pluck %$((note - 5)) pluck %$((note + 7)) vol 0.5
    parts+=("$work/n$i.wav")
    i=$((i + 1))
done
$s "$work/pad.wav" synth 4 sine 130.8 sine 196 synth 4 sine mix 329.6 vol 0.12 fade 0.3 4 0.5
$s "$work/end.wav" synth 1.8 pluck C3 pluck G3 synth 1.8 pluck mix E4 vol 0.6 fade 0 1.8 1.2
sox -R -D "${parts[@]}" "$work/melody.wav"
sox -R -D -m "$work/melody.wav" "$work/pad.wav" "$work/tune.wav"
sox -R -D "$work/tune.wav" "$work/end.wav" "$out/demo-source.wav"

lame --quiet -V 2 "$out/demo-source.wav" "$out/demo.mp3"
"$zavdecode" -q "$out/demo.mp3" -o "$out/demo.wav"
"$zavdecode" --info "$out/demo.mp3"
echo "Decoded: $out/demo.wav"
