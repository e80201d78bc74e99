#!/usr/bin/env bash
# The robustness run in a real window under Xvfb and openbox.
# Usage: run.sh DRIVER SEEDS   (needs PRENTALO_X_DISPLAY; the time comes
# from PRENTALO_ROBUSTNESS_SECONDS, 60 by default)
set -euo pipefail
[[ -n ${PRENTALO_X_DISPLAY:-} ]] || { echo "no X display: scripts/test.sh starts one"; exit 77; }
export DISPLAY=$PRENTALO_X_DISPLAY
unset QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# Memory errors end the run; leaks are left to the other tests: after tens
# of thousands of synthetic mouse events Qt's event-point data leaves a few
# hundred bytes behind that no frame of ours allocated.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
exec "$1" --seconds "${PRENTALO_ROBUSTNESS_SECONDS:-60}" --seeds "$2"
