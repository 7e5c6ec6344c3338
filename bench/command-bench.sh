#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Whole commands: zavdecode with each library build beside the mpg123 and
# ffmpeg programs, each decoding a file to 16-bit PCM in /dev/null; prints the
# CPU time (user + system, median of the rounds, commands interleaved) and
# the peak resident memory (largest of the rounds), program start included.
#
#   bench/command-bench.sh BUILD_DIR [ROUNDS] FILE...
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR [ROUNDS] FILE..." >&2
    exit 2
fi
build=$1; shift
rounds=3
if [[ $1 =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
files=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Beside the peers: zavdecode reading a pipe (its memory stays bounded
# whatever the length) and converting the rate with each of its resamplers.
labels=("zavdecode --lib gen" "zavdecode --lib opt" "mpg123" "ffmpeg" "zavdecode, standard input"
    "zavdecode --rate 48000, soxr" "zavdecode --rate 48000, sinc" "zavdecode --rate 48000, library")
command_for() { # label index, input: sets cmd
    local z=$build/bin/zavdecode
    case $1 in
    0) cmd=("$z" -q --raw --no-gapless --lib gen -o - "$2") ;;
    1) cmd=("$z" -q --raw --no-gapless --lib opt -o - "$2") ;;
    2) cmd=(mpg123 -q --no-gapless -s "$2") ;;
    3) cmd=(ffmpeg -nostdin -v quiet -i "$2" -f s16le -) ;;
    4) cmd=(bash -c '"$0" -q --raw -o - - <"$1"' "$z" "$2") ;;
    5) cmd=("$z" -q --raw --rate 48000 --resampler soxr -o - "$2") ;;
    6) cmd=("$z" -q --raw --rate 48000 --resampler sinc -o - "$2") ;;
    7) cmd=("$z" -q --raw --rate 48000 --resampler library -o - "$2") ;;
    esac
}

# cpu[label,file] and rss[label,file]: one value per round, space-separated.
declare -A cpu rss
TIMEFORMAT='%3U %3S'
for ((round = 0; round < rounds; round++)); do
    for f in "${!files[@]}"; do
        for ((i = 0; i < ${#labels[@]}; i++)); do
            c=$(((i + round + f) % ${#labels[@]})) # a different order each time
            command_for "$c" "${files[$f]}"
            if ! { time /usr/bin/time -f '%M' -o "$tmp/rss" "${cmd[@]}" >/dev/null 2>"$tmp/err"; } 2>"$tmp/cpu"; then
                echo "failed: ${cmd[*]}" >&2
                cat "$tmp/err" >&2
                exit 1
            fi
            read -r user system <"$tmp/cpu"
            cpu[$c,$f]+="$(echo "($user + $system) * 1000" | bc) "
            rss[$c,$f]+="$(tail -1 "$tmp/rss") "
        done
    done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { tr ' ' '\n' | grep . | sort -n | tail -1; }

table() { # title, summary (median|largest), array name, divisor, cell format
    local title=$1 summary=$2 scale=$4 format=$5
    local -n values=$3
    echo "## $title"
    echo
    printf '| command |'
    for file in "${files[@]}"; do printf ' %s |' "$(basename "${file%.*}")"; done
    printf '\n|---|'
    for _ in "${files[@]}"; do printf -- '---:|'; done
    echo
    for ((c = 0; c < ${#labels[@]}; c++)); do
        printf '| %s |' "${labels[$c]}"
        for f in "${!files[@]}"; do
            printf ' %s |' "$(echo "${values[$c,$f]}" | $summary |
                awk -v s="$scale" -v form="$format" '{ printf form, $1 / s }')"
        done
        echo
    done
    echo
}

table "Whole commands: CPU milliseconds (user + system), median of $rounds rounds" median cpu 1 %.0f
table "Whole commands: peak resident memory, MiB (largest of $rounds rounds)" largest rss 1024 %.1f
