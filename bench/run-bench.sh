#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Speed and memory of zavdecode (both library builds) beside mpg123 and ffmpeg,
# on the same files in one run. Usage: bench/run-bench.sh [SECONDS_OF_AUDIO]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_OF_AUDIO=${1:-120}
OUT=$ROOT/build-bench
mkdir -p "$OUT/files"

cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DZAV_BUILD_BENCH=ON -DZAV_BUILD_TESTS=OFF >/dev/null
cmake --build "$OUT" -j"$(nproc)" >/dev/null

# Test material: a music-like mix of tones and noise.
SIG=$OUT/files/signal.wav
[ -f "$SIG" ] || sox -n -r 44100 -c 2 "$SIG" synth "$SECONDS_OF_AUDIO" sine 220-880 sine 330 \
    pinknoise tremolo 3 40 vol 0.5 2>/dev/null
[ -f "$OUT/files/l3-128.mp3" ] || lame --quiet -b 128 "$SIG" "$OUT/files/l3-128.mp3"
[ -f "$OUT/files/l3-v2.mp3" ] || lame --quiet -V 2 "$SIG" "$OUT/files/l3-v2.mp3"
[ -f "$OUT/files/l2-192.mp2" ] || twolame --quiet -b 192 "$SIG" "$OUT/files/l2-192.mp2"

measure() { # label, command... : best wall time of three runs, max RSS
    local label=$1; shift
    local best="" rss=0
    for _ in 1 2 3; do
        local t0 t1 r
        t0=$(date +%s.%N)
        /usr/bin/time -f '%M' -o "$OUT/rss" "$@" >/dev/null 2>&1
        r=$(tail -1 "$OUT/rss")
        t1=$(date +%s.%N)
        local dt; dt=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$dt < $best" | bc -l)" = 1 ]; then best=$dt; fi
        [ "${r:-0}" -gt "$rss" ] 2>/dev/null && rss=$r
    done
    printf '%-28s %8.3f s %8.1fx realtime %8d KiB\n' "$label" "$best" \
        "$(echo "$SECONDS_OF_AUDIO / $best" | bc -l)" "$rss"
}

for f in l3-128.mp3 l3-v2.mp3 l2-192.mp2; do
    in=$OUT/files/$f
    echo "== $f ($SECONDS_OF_AUDIO s of audio)"
    measure "zavdecode --lib gen" "$OUT/bin/zavdecode" -q --raw --no-gapless --lib gen -o /dev/null "$in"
    measure "zavdecode --lib opt" "$OUT/bin/zavdecode" -q --raw --no-gapless --lib opt -o /dev/null "$in"
    measure "mpg123" mpg123 -q --no-gapless -s "$in"
    measure "ffmpeg" ffmpeg -v quiet -i "$in" -f s16le -y /dev/null
done

# Memory on a pipe stays bounded whatever the length (a file's peak plus
# the 1 MiB kept for going back); --rate costs of the resamplers.
in=$OUT/files/l3-128.mp3
echo "== zavdecode on standard input and with --rate ($SECONDS_OF_AUDIO s of audio)"
measure "file" "$OUT/bin/zavdecode" -q --raw -o /dev/null "$in"
measure "standard input" bash -c '"$0" -q --raw -o /dev/null - <"$1"' "$OUT/bin/zavdecode" "$in"
for r in soxr sinc library; do
    measure "--rate 48000 --resampler $r" "$OUT/bin/zavdecode" -q --raw --rate 48000 --resampler "$r" \
        -o /dev/null "$in"
done

echo "== library only, decoding from memory"
files=$OUT/files/l3-128.mp3:$OUT/files/l3-v2.mp3:$OUT/files/l2-192.mp2
ZAV_BENCH_FILES=$files "$OUT/bin/zavgen_decode_bench" --benchmark_min_time=1
ZAV_BENCH_FILES=$files "$OUT/bin/zavopt_decode_bench" --benchmark_min_time=1
