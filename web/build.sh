#!/usr/bin/env bash
# Builds the web page: the core compiled to WebAssembly with Debian's emscripten, embedded with
# the page into one self-contained file, BUILD_DIR/brindle-fixer.html, and the core on its own
# for the tests under node (BUILD_DIR/brindle_core.js). Usage: web/build.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-build-web}"
mkdir -p "$out"
# The version as the top-level CMakeLists.txt sets it, for the caption.
version="$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)"
caption="Brindle file fixer. Version $(cut -d. -f1-2 <<< "$version")"

# Debian's emscripten finds its optimizer's modules among Debian's node modules, also where the
# machine's node is not Debian's own.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
core=(web/brindle_core.cpp src/bank/scan.cpp src/bank/error_list.cpp src/bank/messages.cpp
      src/bank/names.cpp src/bank/errors.cpp src/bank/code_page.cpp src/bank/repair_copy.cpp)
em++ -std=c++20 -O2 -Wall -Wextra -Isrc "${core[@]}" -o "$out/brindle_core.js" \
    -sMODULARIZE=1 -sEXPORT_NAME=BrindleCore -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 \
    -sSINGLE_FILE=1 -sENVIRONMENT=web,node \
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,HEAPU8

# The page with the core in place of its marker line.
awk -v caption="$caption" -v core="$out/brindle_core.js" '
    /\/\*@CORE@\*\// { while ((getline line < core) > 0) print line; next }
    { gsub(/@CAPTION@/, caption); print }' web/page.html > "$out/brindle-fixer.html"
echo "written: $out/brindle-fixer.html ($(stat -c %s "$out/brindle-fixer.html") bytes)"
