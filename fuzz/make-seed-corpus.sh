#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Makes the seed corpus of every fuzz target in OUT/<target>/ from the
# conformance vectors (../shared/vectors, when present) and from short files
# made here with Debian's encoders (sox, lame, twolame, ffmpeg); tags (with
# pictures, every ID3v2 version and text encoding), VBRI frames and API
# scripts are written by fuzz/seed_inputs.py. Nothing of it is
# committed: the corpus is made afresh wherever it is needed.
# Usage: fuzz/make-seed-corpus.sh OUT [VECTOR_DIR]
set -euo pipefail
FUZZ=$(cd "$(dirname "$0")" && pwd)
OUT=${1:?usage: make-seed-corpus.sh OUT [VECTOR_DIR]}
VECTORS=${2:-$FUZZ/../../shared/vectors}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Short encoder-made streams of every layer, version and mode the encoders
# offer, from one second of a two-tone signal.
encoded=$WORK/encoded
mkdir -p "$encoded"
quiet() { "$@" >/dev/null 2>&1; }
if command -v sox >/dev/null; then
    quiet sox -n -r 44100 -c 2 -b 16 "$WORK/signal.wav" synth 1 sine 440 sine 1250 gain -3
    quiet sox -n -r 48000 -c 2 -b 16 "$WORK/signal48.wav" synth 0.5 sine 300 sine 5000 gain -3
fi
if [ -f "$WORK/signal.wav" ]; then
    if command -v lame >/dev/null; then
        quiet lame -b 128 "$WORK/signal.wav" "$encoded/l3-cbr128.mp3" || true
        quiet lame -V 2 "$WORK/signal.wav" "$encoded/l3-vbr.mp3" || true
        quiet lame -p -m s -b 192 "$WORK/signal.wav" "$encoded/l3-crc-stereo.mp3" || true
        quiet lame -m m --resample 22.05 -b 32 "$WORK/signal.wav" "$encoded/l3-lsf-mono.mp3" || true
        quiet lame --resample 16 -b 24 "$WORK/signal.wav" "$encoded/l3-16k.mp3" || true
        quiet lame --resample 24 -V 5 "$WORK/signal.wav" "$encoded/l3-24k-vbr.mp3" || true
        quiet lame -t -m d -b 160 "$WORK/signal.wav" "$encoded/l3-dual-notag.mp3" || true
        quiet lame -b 64 --tt Title --ta Artist --add-id3v2 "$WORK/signal.wav" \
            "$encoded/l3-id3.mp3" || true
        quiet lame -b 64 --tt Title --ta Artist --tg Jazz --tn 3/9 --id3v2-utf16 --add-id3v2 \
            "$WORK/signal.wav" "$encoded/l3-id3-utf16.mp3" || true
    fi
    if command -v twolame >/dev/null; then
        quiet twolame -b 192 "$WORK/signal.wav" "$encoded/l2-stereo.mp2" || true
        quiet twolame -e -m j -b 128 "$WORK/signal.wav" "$encoded/l2-joint-crc.mp2" || true
        quiet twolame -m m -b 64 "$WORK/signal48.wav" "$encoded/l2-mono48.mp2" || true
    fi
    if command -v ffmpeg >/dev/null; then
        ff() { quiet ffmpeg -nostdin -y -hide_banner "$@" || true; }
        ff -i "$WORK/signal.wav" -c:a mp2 -ar 24000 -b:a 64k "$encoded/l2-lsf.mp2"
        ff -i "$WORK/signal.wav" -c:a libmp3lame -ar 32000 -b:a 96k "$encoded/l3-ffmpeg.mp3"
        # System and program streams: MPEG audio beside video, two audio
        # streams, and AC-3 in private stream 1.
        video=(-f lavfi -i testsrc=size=64x48:rate=25:duration=1)
        ff "${video[@]}" -i "$WORK/signal.wav" -c:v mpeg1video -c:a mp2 -b:a 128k -f mpeg \
            "$WORK/system.mpg"
        ff "${video[@]}" -i "$WORK/signal.wav" -c:v mpeg2video -c:a mp2 -b:a 128k -f vob \
            "$WORK/program.vob"
        ff -i "$WORK/signal.wav" -i "$WORK/signal48.wav" -map 0:a -map 1:a -c:a mp2 -b:a 96k \
            -f mpeg "$WORK/two-audio.mpg"
        ff "${video[@]}" -i "$WORK/signal.wav" -c:v mpeg2video -c:a ac3 -f vob "$WORK/ac3.vob"
        ff -i "$WORK/signal.wav" -c:a libmp3lame -b:a 64k -f mpeg "$WORK/mp3-system.mpg"
        # Transport streams: two MPEG audio streams with languages beside
        # video, and 192-byte packets with MPEG audio and AC-3.
        ff "${video[@]}" -i "$WORK/signal.wav" -i "$WORK/signal48.wav" -map 0:v -map 1:a -map 2:a \
            -c:v mpeg2video -c:a mp2 -b:a 96k -metadata:s:a:0 language=eng -f mpegts "$WORK/two-audio.ts"
        ff "${video[@]}" -i "$WORK/signal.wav" -map 0:v -map 1:a -map 1:a -c:v mpeg2video \
            -c:a:0 libmp3lame -c:a:1 ac3 -f mpegts -mpegts_m2ts_mode 1 "$WORK/m2ts.m2ts"
    fi
fi

# Conformance vectors and encoder-made streams, cut to keep the inputs small.
streams=("$encoded"/*)
[ -d "$VECTORS" ] && streams+=("$VECTORS"/*.bit)
python3 "$FUZZ/seed_inputs.py" "$OUT" "$WORK" "${streams[@]}"

for target in "$OUT"/*/; do
    echo "seeds: $(basename "$target"): $(find "$target" -type f | wc -l) inputs"
done
[ -d "$VECTORS" ] || echo "seeds: no conformance vectors in $VECTORS; encoder-made streams only"
