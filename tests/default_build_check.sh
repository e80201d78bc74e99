#!/usr/bin/env bash
# Builds the tree as a user or a packager does, with CMake's default
# generator (Unix Makefiles) into a folder of its own, then checks that the
# program exports, that a second build has nothing to do and a changed
# source rebuilds what depends on it, and that `cmake --install` installs
# exactly the files of the Debian package.
# Usage: tests/default_build_check.sh PACKAGE.deb [BUILD_DIR]
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/.."
build=${2:-build-make}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "default build check: FAIL: $*" >&2; exit 1; }

unset CMAKE_GENERATOR
rm -rf "$build"
cmake -S . -B "$build" >"$scratch/configure.log" || { cat "$scratch/configure.log"; fail "configure"; }
grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build/CMakeCache.txt" || fail "the default generator is not Unix Makefiles"
cmake --build "$build" --parallel >"$scratch/build.log" 2>&1 || { tail -40 "$scratch/build.log"; fail "build"; }

QT_QPA_PLATFORM=offscreen "$build/shell/prentalo" --pdf "$scratch/sample.pdf" examples/Sample.pas || fail "export"
[[ $(pdfinfo "$scratch/sample.pdf" | sed -n 's/^Pages: *//p') -ge 1 ]] || fail "the export has no page"

cmake --build "$build" >"$scratch/again.log" 2>&1 || fail "second build"
! grep -E 'Building|Linking|Generating' "$scratch/again.log" || fail "a second build did work again"
# The launcher's --help text is generated from the command line's source.
touch cli/CommandLine.cpp
cmake --build "$build" --parallel >"$scratch/touched.log" 2>&1 || fail "build after a change"
grep -q 'Generating launcher/HelpText.h' "$scratch/touched.log" || fail "a changed command line did not regenerate --help"

DESTDIR=$scratch/installed cmake --install "$build" --prefix /usr >/dev/null || fail "install"
installed=$(cd "$scratch/installed" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
packaged=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
[[ $installed == "$packaged" ]] || fail "cmake --install and the package differ: $(diff <(echo "$installed") <(echo "$packaged"))"
echo "default build check: Unix Makefiles build exports, rebuilds what changed, installs the package's $(wc -l <<<"$installed") files"
