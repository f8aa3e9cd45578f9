#!/usr/bin/env bash
# Runs one libFuzzer program for a time budget from the project's files (tests/fuzz/seeds/<format>,
# the kept findings in tests/fuzz/regressions/<format>, the files tests/fuzz/seeds.txt names) into
# CORPUS, with the format's dictionary where there is one. A crash, a leak, a slow input or a broken
# promise fails the run; the input is written to FINDINGS/ and named on the last lines.
#   run_target.sh [--fresh] PROGRAM FORMAT SECONDS CORPUS FINDINGS [libFuzzer options...]
# scripts/fuzz.sh runs it on build/fuzz's lasting corpus; the fuzz and soak CTest labels with
# --fresh (CORPUS emptied first), so that each run starts from the project's files alone.
set -euo pipefail
fresh=0
[[ ${1:-} == --fresh ]] && fresh=1 && shift
program=$1 format=$2 seconds=$3 corpus=$4 findings=$5
shift 5
root="$(cd "$(dirname "$0")/../.." && pwd)"
name=$(basename "$program")

seeds="$corpus.seeds"
((fresh)) && rm -rf "$corpus"
rm -rf "$seeds"
mkdir -p "$corpus" "$findings" "$seeds"
for folder in "$root/tests/fuzz/seeds/$format" "$root/tests/fuzz/regressions/$format"; do
    [[ -d $folder ]] && cp "$folder"/* "$seeds"/ 2>/dev/null || true
done
while read -r kind path; do
    [[ $kind == "$format" ]] && cp "$root/$path" "$seeds"/
done < <(grep -v '^#' "$root/tests/fuzz/seeds.txt")

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$findings/")
[[ -f $root/tests/fuzz/dictionaries/$format.dict ]] && options+=(-dict="$root/tests/fuzz/dictionaries/$format.dict")

before=$(ls "$findings" | wc -l)
log="$corpus.log"
status=0
# libFuzzer stops itself after the budget (a slow input ends it sooner); the outer bound is for a
# program that stops answering, and takes its children with it.
timeout --kill-after=10 $((seconds + 60)) "$program" "${options[@]}" "$@" "$corpus" "$seeds" 2>&1 \
    | tee "$log" || status=${PIPESTATUS[0]}

# The figures of the run: executions, coverage, features and corpus at its end.
done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
echo "$name: ${runs:-?} runs in $seconds s; at the end: ${done_line:-no DONE line}; corpus $(ls "$corpus" | wc -l) files"
if ((status != 0)) || (($(ls "$findings" | wc -l) > before)); then
    echo "$name: FAILED (exit $status)"
    for file in $(ls -t "$findings" | head -n $(($(ls "$findings" | wc -l) - before))); do
        echo "$name: reproducer $findings/$file (replay: $program $findings/$file)"
    done
    exit 1
fi
