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
    share/man/man1/brindle-fixer.1.gz
    share/man/man1/brindle-fixer-cli.1.gz
    share/bash-completion/completions/brindle-fixer-cli
    share/doc/brindle-fixer/changelog.gz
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
for page in brindle-fixer brindle-fixer-cli; do
    zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" ||
        { echo "the manual page of $page is not a manual page"; status=1; }
done
zcat "$prefix/share/doc/brindle-fixer/changelog.gz" | head -n 1 | grep -q "^brindle-fixer ($version) " ||
    { echo "the changelog does not begin with version $version"; status=1; }
head -n 1 "$prefix/share/doc/brindle-fixer/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "the copyright file is not in Debian's machine-readable format"; status=1; }
# Hardened as Debian's own packages: full RELRO with bind-now, and fortified library calls.
for program in brindle-fixer brindle-fixer-cli; do
    dynamic="$(readelf -d "$prefix/bin/$program")"
    segments="$(readelf -lW "$prefix/bin/$program")"
    grep -q 'BIND_NOW' <<< "$dynamic" && grep -q 'FLAGS_1.*PIE' <<< "$dynamic" &&
        grep -q 'GNU_RELRO' <<< "$segments" ||
        { echo "$program is not linked with full RELRO as a position-independent executable"; status=1; }
done
grep -q '__[a-z]*printf_chk' <<< "$(readelf --dyn-syms -W "$prefix/bin/brindle-fixer-cli")" ||
    { echo "brindle-fixer-cli calls no fortified function"; status=1; }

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

# The installed completion, as bash-completion loads it, completes what a user types.
completed() {
    local line="$1" folder="$2"
    bash -c 'source /usr/share/bash-completion/bash_completion && source "$1" && cd "$2" &&
             COMP_LINE="$3" COMP_POINT=${#3} && read -ra COMP_WORDS <<< "$3" &&
             [[ $3 == *" " ]] && COMP_WORDS+=("")
             COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _brindle_fixer_cli &&
             printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "' \
        _ "$prefix/share/bash-completion/completions/brindle-fixer-cli" "$folder" "$line"
}
tree="$(mktemp -d)"
mkdir "$tree/banks" && touch "$tree/a.d10" "$tree/B.D10" "$tree/notes.txt"
for case in "brindle-fixer-cli |--help --version check repair" "brindle-fixer-cli repair --o|--output-dir" \
            "brindle-fixer-cli check -|--help --json --quiet --recursive" \
            "brindle-fixer-cli repair --output-dir |banks" \
            "brindle-fixer-cli check -r |B.D10 a.d10 banks"; do
    got="$(completed "${case%|*}" "$tree")"
    [ "$got" = "${case#*|}" ] ||
        { echo "completing \"${case%|*}\" gives \"$got\", not \"${case#*|}\""; status=1; }
done
rm -rf "$tree"

if [ "$status" -eq 0 ]; then
    echo "installation complete and valid: ${#expected[@]} files"
fi
exit "$status"
