#!/usr/bin/env bash
# Banks on a FAT stick, as they travel: a FAT image mounted through FUSE (fusefat), which keeps
# no permissions of a file's own and refuses every chmod. brindle-fixer-cli repairs a bank on it
# and writes a bank's outputs into it, byte for byte what it writes on an ordinary disk.
# Skipped (77) where no FUSE file system can be mounted here (not root, no /dev/fuse).
# Usage: tests/check_fat.sh BRINDLE_FIXER_CLI MAKE_BANK
set -euo pipefail

cli="$1"
make_bank="$2"

if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ] || ! command -v fusefat > /dev/null ||
    ! command -v mkfs.vfat > /dev/null; then
    echo "skipped: mounting a FAT image through FUSE needs root, /dev/fuse, fusefat and mkfs.vfat"
    exit 77
fi

work="$(mktemp -d)"
stick="$work/stick"
cleanup() {
    umount "$stick" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$stick" "$work/disk"
chmod 0755 "$work" "$work/disk"
truncate -s 16M "$work/fat.img"
mkfs.vfat "$work/fat.img" > /dev/null
if ! fusefat -o rw+ "$work/fat.img" "$stick" > /dev/null 2>&1; then
    echo "skipped: the FAT image could not be mounted through FUSE here"
    exit 77
fi

fail() {
    echo "FAIL: $*"
    exit 1
}

"$make_bank" "$work/disk/b.d10" generated 1 error 300 error 9000 > /dev/null
cp "$work/disk/b.d10" "$stick/b.d10"
# What the same bank gives on an ordinary disk.
"$cli" repair --report "$work/disk/b.d10" > /dev/null || fail "repair on the disk"

# A bank on the stick, its outputs beside it.
"$cli" repair --report "$stick/b.d10" > "$work/out" 2> "$work/err" ||
    fail "repair on the stick: $(cat "$work/err")"
for output in corr-b.d10 err-b.txt; do
    cmp "$work/disk/$output" "$stick/$output" || fail "$output on the stick differs"
done

# A private bank from the disk, its outputs onto the stick: the stick's files are its mount's
# own (rwx------ for the user who mounted it), which let nobody else read them.
chmod 0600 "$work/disk/b.d10"
rm "$stick/corr-b.d10" "$stick/err-b.txt"
"$cli" repair --report --output-dir "$stick" "$work/disk/b.d10" > "$work/out" 2> "$work/err" ||
    fail "repair onto the stick: $(cat "$work/err")"
for output in corr-b.d10 err-b.txt; do
    cmp "$work/disk/$output" "$stick/$output" || fail "$output written onto the stick differs"
done
# Nothing else was left on the stick: no hidden file of a replacement.
[ "$(ls -A "$stick" | sort | tr '\n' ' ')" = "b.d10 corr-b.d10 err-b.txt " ] ||
    fail "the stick holds $(ls -A "$stick")"
echo "ok: banks repaired on and onto a FAT stick through FUSE"
