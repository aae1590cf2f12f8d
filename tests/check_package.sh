#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as Debian's archive would:
# lintian must report nothing but the missing maintainer address (the project has none yet).
# Usage: tests/check_package.sh BUILD_DIR VERSION
set -euo pipefail

build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log") ||
    { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
deb="$work/brindle-fixer_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no package $deb"; exit 1; }

status=0
contents="$(dpkg-deb -c "$deb")"
for file in usr/bin/brindle-fixer usr/bin/brindle-fixer-cli \
    usr/share/man/man1/brindle-fixer.1.gz usr/share/man/man1/brindle-fixer-cli.1.gz \
    usr/share/doc/brindle-fixer/changelog.gz usr/share/doc/brindle-fixer/copyright; do
    grep -q " \./$file\$" <<< "$contents" || { echo "missing from the package: $file"; status=1; }
done

# Tags about the maintainer's address are expected: there is none to give.
lintian --tag-display-limit 0 "$deb" 2> /dev/null > "$work/lintian.txt" || true
complaints="$(grep -E '^[EW]: ' "$work/lintian.txt" |
    grep -v -E ' (malformed-contact Maintainer|bogus-mail-host-in-debian-changelog) ' || true)"
if [ -n "$complaints" ]; then
    echo "lintian:"
    echo "$complaints"
    status=1
fi
[ "$status" -eq 0 ] && echo "package complete; lintian: $(grep -c -E '^[EW]: ' "$work/lintian.txt") tags, all about the maintainer's address"
exit "$status"
