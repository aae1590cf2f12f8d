#!/usr/bin/env bash
# Builds what a release hands out into OUT_DIR: the web page (one file, opened from disk), the
# Debian package and SHA256SUMS. The same commit gives the same bytes: every date inside is the
# last commit's (SOURCE_DATE_EPOCH), and the programs are built in a fresh tree of their own
# with the source and build folders left out of them.
# Usage: tools/make-dist.sh DIST_BUILD_DIR WEB_DIR OUT_DIR
set -euo pipefail

build="$(realpath -m "$1")"
web="$(realpath -m "$2")"
out="$(realpath -m "$3")"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "make dist: the tree has changes not committed; $out/ holds them, and its dates are" \
         "those of the last commit" >&2
fi

page="$web/brindle-fixer.html"
[ -f "$page" ] || { echo "make dist: no page at $page (make web builds it)" >&2; exit 1; }

# Each step says what it does; the build, the long one, shows its progress.
step() { echo "make dist: $*"; }
rm -rf "$build" "$out"
map="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=build"
step "1/4 a fresh Release tree in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF \
      -DCMAKE_CXX_FLAGS="$map" > /dev/null
step "2/4 building the programs (some minutes)"
# (The build's own failure still fails the script: only grep's finding no line is let pass.)
cmake --build "$build" -j"${JOBS:-2}" | { grep --line-buffered -E '^\[ *[0-9]+%\]' || true; }
step "3/4 the Debian package"
(cd "$build" && cpack -G DEB -B "$build/package" > /dev/null)
step "4/4 the page and SHA256SUMS"

mkdir -p "$out"
cp "$build"/package/brindle-fixer_*_amd64.deb "$out/"
cp "$page" "$out/brindle-fixer.html"
touch -d "@$SOURCE_DATE_EPOCH" "$out"/*
(cd "$out" && sha256sum -- *.deb *.html > SHA256SUMS)
echo "make dist: $out/"
cat "$out/SHA256SUMS"
