#!/usr/bin/env bash
# Redraws the README's screenshots: starts the program under Xvfb, chooses a damaged bank,
# repairs it, and photographs both windows. Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
program="$(pwd)/$build/src/brindle-fixer"
shots="$(pwd)/docs/screenshots"
tools/install-deps.sh xvfb xdotool imagemagick
[ -x "$program" ] || { echo "build the program first (make run or make test)"; exit 1; }

work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
cleanup() {
    kill "$program_pid" "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb_pid=$!
export DISPLAY="$display"
sleep 1

# A bank with error bytes in sounds 2, 5, 10 and 64, made by the tests' maker of banks.
"$build/tools/banks/make_bank" "$work/Old bank.d10" clean name 4 "Fat Brass" \
    error 267 error 268 error $((4 * 256 + 40)) error $((9 * 256 + 11)) error 16384

(cd "$work" && exec "$program") &
program_pid=$!

start="$(xdotool search --sync --onlyvisible --name 'Brindle file fixer')"
sleep 1
mkdir -p "$shots"
import -window "$start" "$shots/start-window.png"

xdotool mousemove --window "$start" 208 188 click 1
sleep 1.5
xdotool type "Old bank.d10"
xdotool key Return
sleep 1.5
main="$(xdotool search --onlyvisible --name 'Brindle file fixer' | head -1)"
xdotool mousemove --window "$main" 130 76 click 1
sleep 1.5
xdotool key Return
sleep 0.5
import -window "$main" "$shots/main-window.png"
echo "written: $shots/start-window.png $shots/main-window.png"
