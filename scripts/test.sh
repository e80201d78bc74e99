#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test.
# With --sanitize, builds into build-asan with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the same tests there: any report fails.
# With --tsan, builds into build-tsan with ThreadSanitizer and runs the
# tests of the export, the PDF writer, printing and the window's export,
# on several workers: any report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
build_dir=build
selection=()
# The options are given every time: a build/ that scripts/run.sh set up
# without tests gets them back.
if [[ ${1:-} == --sanitize ]]; then
  build_dir=build-asan
  BUILD_DIR=$build_dir scripts/build.sh -DPRENTALO_TESTS=ON -DPRENTALO_SANITIZE=ON -DPRENTALO_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [[ ${1:-} == --tsan ]]; then
  build_dir=build-tsan
  BUILD_DIR=$build_dir scripts/build.sh -DPRENTALO_TESTS=ON -DPRENTALO_TSAN=ON -DPRENTALO_BENCH=OFF
  # The tests start programs after threads ran: the children carry on.
  export TSAN_OPTIONS=suppressions=$PWD/tests/tsan.supp:halt_on_error=1:die_after_fork=0
  export PRENTALO_JOBS=8
  selection=(-R '^(Export|ExportCommand|ExportCommandLine|Cases/ExportWorkers|PdfWriter|Printing|PrintServer|SilentPrintServer|WindowExport)\.')
else
  scripts/build.sh -DPRENTALO_TESTS=ON -DPRENTALO_SANITIZE=OFF -DPRENTALO_BENCH=ON
fi

export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d /tmp/prentalo-test.XXXXXX)
chmod 755 "$work"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

cleanup() {
  [[ -n ${PRENTALO_CUPS_DIR:-} ]] && scripts/cups-stop.sh "$PRENTALO_CUPS_DIR" >/dev/null 2>&1 || true
  [[ -n ${PRENTALO_X_DISPLAY:-} ]] && scripts/xvfb-stop.sh "$work/x11" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The printing tests talk to a private print server of their own; it needs
# root. Without it they are skipped.
if [[ $(id -u) -eq 0 ]]; then
  # Another run of the tests on this machine may hold a port: the next is tried.
  for port in $(seq 63100 63119); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
    cups_env=$(scripts/cups-start.sh "$work/cups" "$port") && break
  done
  [[ -n ${cups_env:-} ]] || { echo "test.sh: no print server could be started" >&2; exit 1; }
  eval "$cups_env"
  export PRENTALO_CUPS_DIR=$work/cups
else
  echo "test.sh: not root, so the print server tests are skipped" >&2
fi

# The whole-program test runs in a real window on a virtual display with a
# window manager; every other test uses Qt's offscreen platform.
# A display that another server holds out of our sight makes the start fail:
# the next number is tried.
for display in $(seq 90 110); do
  [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] && continue
  if x11_env=$(scripts/xvfb-start.sh "$work/x11" "$display"); then
    eval "$x11_env"
    export PRENTALO_X_DISPLAY=$DISPLAY
    unset DISPLAY
    break
  fi
done
[[ -n ${PRENTALO_X_DISPLAY:-} ]] || { echo "test.sh: no virtual display could be started" >&2; exit 1; }

ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --timeout 300 "${selection[@]}"
