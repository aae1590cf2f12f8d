#!/usr/bin/env bash
# Fails when any of the program's C++ sources differs from what clang-format (with the project's
# .clang-format) makes of it, and lists the places. Usage: tools/check-format.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
mapfile -t sources < <(find src tests tools bench web assets -path '*/node_modules' -prune -o \
                            \( -name '*.cpp' -o -name '*.h' \) -print | sort)
clang-format --dry-run --Werror "${sources[@]}"
echo "${#sources[@]} files as clang-format writes them"
