#!/usr/bin/env bash
# Times brindle-fixer-cli against tr and cat on a 512 MiB bank in the page cache, and on
# 1,000 ordinary banks in one call. Usage: bench/cli_speed.sh [BUILD_DIR]
set -euo pipefail

build="${1:-build-bench}"
cli="$build/src/brindle-fixer-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

"$build/bench/make_bench_bank" "$work/big.d10" $((512 * 1024 * 1024)) 65536
cat "$work/big.d10" > /dev/null # into the page cache
# Each run starts with no dirty pages left by the run before, so no command pays for another's
# write-back.
hyperfine --warmup 3 --runs 10 --prepare sync \
    "$cli repair $work/big.d10" \
    "tr -d '\\376' < $work/big.d10 > $work/out" \
    "cat $work/big.d10 > $work/out"

mkdir "$work/many" "$work/repaired"
"$build/bench/make_bench_bank" "$work/one.d10" 29441 4096
for number in $(seq 1000); do
    cp "$work/one.d10" "$work/many/bank$number.d10"
done
# Into another folder, so that the second run does not find the first one's corr- files.
hyperfine --warmup 1 --runs 10 \
    "$cli repair --report --output-dir $work/repaired $work/many/*.d10 > /dev/null"
