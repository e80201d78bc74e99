#!/usr/bin/env bash
# Checks the Debian package as a system that installs it sees it: the files
# it holds and where, each through its format's validator, no maintainer
# scripts, and the program run from the unpacked package.
# Usage: tests/package_check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "package check: FAIL: $*" >&2; exit 1; }

expected=(
  usr/bin/prentalo
  usr/lib/x86_64-linux-gnu/prentalo/libprentalo-app.so
  usr/lib/x86_64-linux-gnu/prentalo/libprentalo-headless.so
  usr/share/applications/org.prentalo.Prentalo.desktop
  usr/share/doc/prentalo/copyright
  usr/share/icons/hicolor/48x48/apps/prentalo.png
  usr/share/icons/hicolor/scalable/apps/prentalo.svg
  usr/share/man/man1/prentalo.1.gz
  usr/share/metainfo/org.prentalo.Prentalo.metainfo.xml
  usr/share/mime/packages/prentalo-pascal.xml
)
dpkg -x "$deb" "$root"
held=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $held == "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ]] || fail "the package holds: $held"

depends=$(dpkg-deb --field "$deb" Depends)
for needed in fonts-liberation libcups2 libqt6widgets6 libqt6printsupport6 libharfbuzz-subset0; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
# The executable is a launcher that loads the program from its library.
linked=$(readelf -d "$root/usr/bin/prentalo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
[[ $linked != *Qt* ]] || fail "usr/bin/prentalo links $linked"
# The commands without a window load neither Qt Widgets nor Qt Print Support.
headless=$(readelf -d "$root/usr/lib/x86_64-linux-gnu/prentalo/libprentalo-headless.so" |
  sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
[[ $headless != *Widgets* && $headless != *PrintSupport* ]] || fail "libprentalo-headless.so links $headless"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')
[[ $control == "control md5sums " ]] || fail "control files beyond control and md5sums: $control"

desktop-file-validate "$root/usr/share/applications/org.prentalo.Prentalo.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.prentalo.Prentalo.metainfo.xml" || fail "AppStream data"
xmllint --noout "$root/usr/share/mime/packages/prentalo-pascal.xml" || fail "MIME definition"
# The licence: the GPL's text at the root of the sources, a machine-readable
# copyright file that gives it to every file of the package, and the same
# licence in the AppStream data.
cmp -s "$here/../LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GNU GPL version 3"
/usr/bin/python3 - "$root/usr/share/doc/prentalo/copyright" <<'EOF' || fail "copyright file"
import sys
from debian import copyright
text = copyright.Copyright(open(sys.argv[1]), strict=True)
for path in ("usr/bin/prentalo", "usr/share/metainfo/org.prentalo.Prentalo.metainfo.xml"):
    licence = text.find_files_paragraph(path).license.synopsis
    assert licence == "GPL-3.0-or-later", (path, licence)
assert [p.license.synopsis for p in text.all_license_paragraphs()] == ["GPL-3.0-or-later"]
EOF
licence=$(xmllint --xpath 'string(/component/project_license)' "$root/usr/share/metainfo/org.prentalo.Prentalo.metainfo.xml")
[[ $licence == GPL-3.0-or-later ]] || fail "AppStream names the licence '$licence'"
warnings=$(zcat "$root/usr/share/man/man1/prentalo.1.gz" | groff -man -ww -z 2>&1)
[[ -z $warnings ]] || fail "manual page: $warnings"

# The program as installed: no display, a scratch home.
export HOME=$root/home XDG_CONFIG_HOME=$root/home/config XDG_RUNTIME_DIR=$root/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
version=$("$root/usr/bin/prentalo" --version)
[[ $version == "prentalo $(dpkg-deb --field "$deb" Version)" ]] || fail "--version says '$version'"
"$root/usr/bin/prentalo" --pdf "$root/one.pdf" --pages 1-1 "$here/../examples/Sample.pas" || fail "export"
pages=$(pdfinfo "$root/one.pdf" | sed -n 's/^Pages: *//p')
[[ $pages == 1 ]] || fail "the export has $pages pages"
echo "package check: $(basename "$deb") passed; Depends: $depends"
