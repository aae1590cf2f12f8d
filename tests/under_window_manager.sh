#!/usr/bin/env bash
# Runs a test program in a real X session with a window manager that draws frames (openbox on
# Xvfb), so that the frame it reports can be checked. Usage: tests/under_window_manager.sh PROGRAM
set -euo pipefail

for display in $(seq 140 199); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
server=$!
manager=""
cleanup() {
    [ -n "$manager" ] && kill "$manager" 2> /dev/null
    kill "$server" 2> /dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.05
done
openbox --sm-disable > /dev/null 2>&1 &
manager=$!
sleep 1 # openbox takes the screen over; the window it frames comes after
QT_QPA_PLATFORM=xcb "$@"
