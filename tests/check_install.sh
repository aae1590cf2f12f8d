#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file a desktop expects is
# there and valid. Usage: tests/check_install.sh BUILD_DIR VERSION
set -euo pipefail

build="$1"
version="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null

expected=(
    bin/brindle-fixer
    bin/brindle-fixer-cli
    share/applications/org.brindle.BrindleFixer.desktop
    share/metainfo/org.brindle.BrindleFixer.metainfo.xml
    share/man/man1/brindle-fixer-cli.1.gz
    share/mime/packages/org.brindle.BrindleFixer.xml
    share/doc/brindle-fixer/copyright
)
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/brindle-fixer.png")
done

status=0
for file in "${expected[@]}"; do
    if [ ! -s "$prefix/$file" ]; then
        echo "missing from the installation: $file"
        status=1
    fi
done
for size in 16 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/brindle-fixer.png"
    # The PNG header holds the width and height as big-endian 32-bit numbers at bytes 16 to 23.
    dimensions="$(od --endian=big -An -tu4 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')"
    if [ "$dimensions" != "$size $size" ]; then
        echo "icon ${size}x${size} has the wrong size: $dimensions"
        status=1
    fi
done
[ -x "$prefix/bin/brindle-fixer-cli" ] && [ "$("$prefix/bin/brindle-fixer-cli" --version)" = "brindle-fixer-cli $version" ] ||
    { echo "the installed brindle-fixer-cli does not run"; status=1; }
grep -q "<release version=\"${version%.*.*}\"" \
    "$prefix/share/metainfo/org.brindle.BrindleFixer.metainfo.xml" ||
    { echo "the metainfo does not name release ${version%.*.*}"; status=1; }
zcat "$prefix/share/man/man1/brindle-fixer-cli.1.gz" | grep -q '^\.TH BRINDLE-FIXER-CLI 1' ||
    { echo "the manual page is not a manual page"; status=1; }

desktop-file-validate "$prefix/share/applications/org.brindle.BrindleFixer.desktop" || status=1
grep -qx 'MimeType=application/x-brindle-d10-bank;' \
    "$prefix/share/applications/org.brindle.BrindleFixer.desktop" ||
    { echo "the desktop entry does not take banks"; status=1; }

# The MIME database built from the installed type must name banks by their extension, in any
# letter case (shared-mime-info matches a lower-case glob case-insensitively).
update-mime-database "$prefix/share/mime" 2> /dev/null || { echo "update-mime-database failed"; status=1; }
grep -q '^[0-9]*:application/x-brindle-d10-bank:\*\.d10$' "$prefix/share/mime/globs2" ||
    { echo "the MIME database does not know *.d10"; status=1; }
grep -q '^application/x-brindle-d10-bank$' "$prefix/share/mime/types" ||
    { echo "the MIME database does not list the bank type"; status=1; }
appstreamcli validate --no-net "$prefix/share/metainfo/org.brindle.BrindleFixer.metainfo.xml" || status=1

if [ "$status" -eq 0 ]; then
    echo "installation complete and valid: ${#expected[@]} files"
fi
exit "$status"
