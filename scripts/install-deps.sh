#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Prentalo.
# Usage: scripts/install-deps.sh [--test | --package | --wide-fonts]
#   --package adds what building the Debian package takes; --test adds that
#   and the test-only tools; --wide-fonts adds a CJK and an emoji and symbol
#   face, which the tests must not depend on (CI runs them with and without).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libcups2-dev zlib1g-dev libdeflate-dev libharfbuzz-dev libfontconfig-dev libicu-dev
  fonts-liberation fonts-dejavu-core
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev fonts-urw-base35
  poppler-utils python3-fitz
  xvfb xauth x11-utils openbox wmctrl xdotool imagemagick
  cups cups-bsd cups-client printer-driver-cups-pdf
  clang-14 libclang-rt-14-dev
  desktop-file-utils appstream libxml2-utils groff-base python3-debian
)
package_packages=(dpkg-dev file)
wide_font_packages=(fonts-wqy-microhei fonts-symbola)
case "${1:-}" in
  --test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --wide-fonts) packages+=("${wide_font_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
