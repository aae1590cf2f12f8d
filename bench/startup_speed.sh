#!/usr/bin/env bash
# Times the window program's start, until its start window is mapped, side by side with its
# floor, a window of the same size with one label (a window with no child at all sets up
# neither fonts nor accessibility, which any window with text needs), round by round in turn
# under Xvfb, with a session bus and the accessibility bus a desktop has.
# Usage: bench/startup_speed.sh [BUILD_DIR]
set -euo pipefail

build="${1:-build-bench}"
rounds=21
runtime="$(mktemp -d)" # the session's own runtime folder, as a desktop gives one
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"

bank="$runtime/Strings.d10"
"$build/tools/banks/make_bank" "$bank" clean error 300

# figures FILE ARGUMENT...: into FILE, the medians of the program started with ARGUMENT... and
# of the floor, and their ratio.
figures() {
    local into="$1"
    shift
    if ! XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1280x1024x24" \
        dbus-run-session -- "$build/bench/startup_speed" "$rounds" \
        "$build/src/brindle-fixer" "$@" -- "$build/bench/one_label_window" > "$into" \
        2> "$runtime/log"; then
        cat "$runtime/log" >&2
        exit 1
    fi
}
figures "$runtime/plain"
figures "$runtime/bank" "$bank"
read -r ours floor ratio < "$runtime/plain"
read -r bankOurs bankFloor bankRatio < "$runtime/bank"
echo
echo "| start-up, medians of $rounds rounds | brindle-fixer | floor | ratio | goal |"
echo "|---|---|---|---|---|"
echo "| start window mapped; floor: a window with one label | $ours ms | $floor ms | $ratio | at most 1.05 |"
echo "| opened on a bank, main window mapped; floor: the same | $bankOurs ms | $bankFloor ms | $bankRatio | at most 1.1 |"
