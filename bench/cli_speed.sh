#!/usr/bin/env bash
# Times brindle-fixer-cli side by side with the plain copy that is its floor, and prints each
# ratio against its goal. Every timed run writes into a new, empty folder, so that no run pays
# for replacing an earlier run's files. Usage: bench/cli_speed.sh [BUILD_DIR]
set -euo pipefail

build="${1:-build-bench}"
cli="$(realpath "$build/src/brindle-fixer-cli")"
make_bank="$build/tools/banks/make_bank"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$work/out"
runs=10

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "$($cli --version), $(hyperfine --version)"

# Before each timed run: an empty output folder, and with REPLACED set, an earlier output there
# under that name for the run to replace.
prepare() {
    echo "rm -rf $out; mkdir $out; ${REPLACED:+head -c 4096 /dev/zero > $out/$REPLACED;} sync"
}

# Median seconds of each command of one hyperfine run (in the order given), side by side.
medians() {
    hyperfine --style none --warmup 2 --runs "$runs" --prepare "$(prepare)" \
        --export-json "$work/times.json" "$@" > /dev/null 2> "$work/hyperfine.log"
    jq -r '.results[].median' "$work/times.json"
}

# row LABEL GOAL_TEXT CLI_COMMAND FLOOR_COMMAND
row() {
    local label="$1" goal="$2" ours="$3" floor="$4"
    mapfile -t times < <(medians "$ours" "$floor")
    LABEL="$label" GOAL="$goal" awk -v a="${times[0]}" -v b="${times[1]}" 'BEGIN {
        printf "| %s | %.3f s | %.3f s | %.2f | %s |\n", ENVIRON["LABEL"], a, b, a / b, ENVIRON["GOAL"] }'
}

mkdir "$work/many"
"$make_bank" "$work/many" many 1000 69
"$make_bank" "$work/sparse.d10" large $((512 * 1024 * 1024)) 65536
"$make_bank" "$work/dense.d10" large $((512 * 1024 * 1024)) 3000
cat "$work"/many/* "$work/sparse.d10" "$work/dense.d10" > /dev/null # into the page cache

echo
echo "| work | brindle-fixer-cli repair | floor | ratio | goal |"
echo "|---|---|---|---|---|"
row "1,000 banks of 29,441 bytes, 69% damaged; floor: cp -a" "at most 1.1" \
    "$cli repair --output-dir $out $work/many/*.d10 > /dev/null" "cp -a $work/many $out/copy"
row "the same with --report; floor: cp -a" "at most 1.3" \
    "$cli repair --report --output-dir $out $work/many/*.d10 > /dev/null" "cp -a $work/many $out/copy"
row "512 MiB, one error byte per 64 KiB, into a new folder; floor: dd bs=256K" "at most 1.05" \
    "$cli repair --output-dir $out $work/sparse.d10 > /dev/null" \
    "dd if=$work/sparse.d10 of=$out/copy bs=256K status=none"
row "512 MiB, one error byte per ~3 KB, into a new folder; floor: dd bs=256K" "at most 1.05" \
    "$cli repair --output-dir $out $work/dense.d10 > /dev/null" \
    "dd if=$work/dense.d10 of=$out/copy bs=256K status=none"
REPLACED=corr-sparse.d10 row \
    "512 MiB, one error byte per 64 KiB, replacing an earlier copy; floor: dd bs=256K conv=fdatasync" \
    "at most 1.05" "$cli repair --output-dir $out $work/sparse.d10 > /dev/null" \
    "dd if=$work/sparse.d10 of=$out/corr-sparse.d10 bs=256K conv=fdatasync status=none"
row "512 MiB, one error byte per ~3 KB; against tr -d '\\376'" "at most 0.33 (3 x faster)" \
    "$cli repair --output-dir $out $work/dense.d10 > /dev/null" "tr -d '\\376' < $work/dense.d10 > $out/copy"

rm -rf "$out" && mkdir "$out"
peak="$(/usr/bin/time -f %M "$cli" repair --output-dir "$out" "$work/dense.d10" 2>&1 > /dev/null | tail -1)"
echo
echo "Peak memory of the 512 MiB repair: $((peak / 1024)) MiB (goal: under 32 MiB)"
