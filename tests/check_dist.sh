#!/usr/bin/env bash
# What a release hands out, built as `make dist` builds it and checked as a user gets it: the
# files match SHA256SUMS; the Debian package installs on this system (apt resolves what it
# depends on) and its programs, unpacked, run and repair a bank as the build's command line
# does; the page, opened from disk, repairs a bank as the command line does. A second build, in
# another folder, gives the very same package, and no path of either build is in its programs.
# Usage: tests/check_dist.sh SOURCE_DIR DIST_BUILD_DIR WEB_DIR OUT_DIR BRINDLE_FIXER_CLI
set -euo pipefail

source_dir="$1"
out="$(realpath -m "$4")"
cli="$(realpath -m "$5")"
"$source_dir/tools/make-dist.sh" "$2" "$3" "$out"

work="$(mktemp -d)"
again="$(realpath -m "$2")-again"
trap 'rm -rf "$work" "$again"' EXIT

(cd "$out" && sha256sum --check --quiet SHA256SUMS)
[ "$(cd "$out" && ls | LC_ALL=C sort | tr '\n' ' ')" = "SHA256SUMS brindle-fixer.html $(cd "$out" && ls *.deb) " ] ||
    { echo "dist holds other files: $(ls "$out")"; exit 1; }

deb="$(ls "$out"/*.deb)"
apt-get install --simulate --quiet "$deb" > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "the package does not install here"; exit 1; }
grep -q "^Inst brindle-fixer " "$work/apt.log" || { cat "$work/apt.log"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
# Reproducible: built again elsewhere, the same bytes; and nothing of where it was built.
"$source_dir/tools/make-dist.sh" "$again" "$3" "$work/again" > /dev/null
cmp "$deb" "$work/again/$(basename "$deb")" ||
    { echo "a second build of the package differs from the first"; exit 1; }
for path in "$(realpath "$source_dir")" "$(realpath -m "$2")" "$again"; do
    if grep -rlaF "$path" "$work/root"; then
        echo "the package's files hold the build's path $path"
        exit 1
    fi
done
mkdir "$work/banks" "$work/built" "$work/packaged"
"$BRINDLE_MAKE_BANK" "$work/banks/Strings.d10" clean error 300 error 5000
"$cli" repair --report --output-dir "$work/built" "$work/banks/Strings.d10" > "$work/built.txt"
"$work/root/usr/bin/brindle-fixer-cli" repair --report --output-dir "$work/packaged" \
    "$work/banks/Strings.d10" > "$work/packaged.txt"
diff -r "$work/built" "$work/packaged"
diff <(sed "s#$work/built#OUT#g" "$work/built.txt") <(sed "s#$work/packaged#OUT#g" "$work/packaged.txt")
[ -s "$work/packaged/corr-Strings.d10" ] || { echo "the packaged program wrote no copy"; exit 1; }
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/brindle-fixer" --version | grep -q "^Brindle Fixer "

node "$source_dir/tests/web/released_page.mjs" "$out/brindle-fixer.html" "$cli" chromium
echo "dist: the page and the package as released work"
