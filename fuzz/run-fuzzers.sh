#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Runs the fuzz targets of a fuzz build for a fixed time each, several at
# once, on their seed corpus and their regression corpus, and fails on any
# finding (a crash, a sanitizer report, a failed check, a leak, a timeout or
# running out of memory). Prints per target the inputs run and the coverage.
#
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
#   TARGET         decode, decode_opt, api, tags, info_frame, program_stream,
#                  transport_stream
#                  (default: every zav_*_fuzzer in BUILD_DIR/bin)
#   FUZZ_JOBS=n    targets run at once (default: all)
#   FUZZ_WORK=dir  corpora, findings and logs (default: BUILD_DIR/fuzz-run);
#                  the corpus grows there from run to run, the findings and
#                  logs are those of the last run
#   FUZZ_SEEDS=dir the seed corpus (default: BUILD_DIR/seeds, made when absent)
set -uo pipefail
FUZZ=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:?usage: run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]}
SECONDS_EACH=${2:?usage: run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
BUILD=$(cd "$BUILD" && pwd)
WORK=${FUZZ_WORK:-$BUILD/fuzz-run}
SEEDS=${FUZZ_SEEDS:-$BUILD/seeds}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$BUILD"/bin/zav_*_fuzzer; do
        [ -x "$program" ] || continue
        name=${program##*/zav_}
        targets+=("${name%_fuzzer}")
    done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $BUILD/bin (configure with CC=clang CXX=clang++ -DZAV_BUILD_FUZZ=ON)"
    exit 1
fi
JOBS=${FUZZ_JOBS:-${#targets[@]}}
[ -d "$SEEDS" ] || "$FUZZ/make-seed-corpus.sh" "$SEEDS" || exit 1

run_target() { # name
    local name=$1
    local corpus=$WORK/corpus/$name findings=$WORK/findings/$name
    rm -rf "$findings"
    mkdir -p "$corpus" "$findings" "$SEEDS/$name"
    # New inputs go to the first folder; the seeds and the regression corpus
    # are read only.
    "$BUILD/bin/zav_${name}_fuzzer" -max_total_time="$SECONDS_EACH" -timeout=20 \
        -rss_limit_mb=2560 -dict="$FUZZ/zav.dict" -artifact_prefix="$findings/" \
        -print_final_stats=1 "$corpus" "$SEEDS/$name" "$FUZZ/regression/$name" \
        >"$WORK/logs/$name.log" 2>&1
    echo $? >"$WORK/logs/$name.status"
}

mkdir -p "$WORK/logs"
rm -f "$WORK"/logs/*.status
echo "fuzzing ${targets[*]} for $SECONDS_EACH s each, $JOBS at once; logs in $WORK/logs"
running=0
for name in "${targets[@]}"; do
    if [ ! -x "$BUILD/bin/zav_${name}_fuzzer" ]; then
        echo "$name: no program $BUILD/bin/zav_${name}_fuzzer" >"$WORK/logs/$name.log"
        continue
    fi
    if [ "$running" -ge "$JOBS" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_target "$name" &
    running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
    log=$WORK/logs/$name.log
    status=$(cat "$WORK/logs/$name.status" 2>/dev/null || echo missing)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$log" | tail -1)
    finding=$(find "$WORK/findings/$name" -type f 2>/dev/null | head -1)
    echo "$name: ${execs:-?} inputs, ${coverage:-no coverage line}, exit $status"
    if [ "$status" != 0 ] || [ -n "$finding" ]; then
        failed+=("$name")
        grep -E 'ERROR|SUMMARY|fuzz check failed|runtime error' "$log" | head -5
        [ -n "$finding" ] && echo "  finding: $finding (fuzz/README.md says what to do with it)"
        echo "  log: $log"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found something in: ${failed[*]}"
    exit 1
fi
echo "fuzzing: nothing found"
