# Sourced by the whole-program tests: the display scripts/test.sh started,
# scratch settings and runtime folders removed on exit, and fail().
# Sets program, sample, shots, here, work, settings; kills $pid on exit.
[[ -n ${PRENTALO_X_DISPLAY:-} ]] || { echo "no X display: scripts/test.sh starts one"; exit 77; }
program=$1 sample=$2 shots=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export DISPLAY=$PRENTALO_X_DISPLAY
unset QT_QPA_PLATFORM
mkdir -p "$shots"
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/$(basename "$program").conf
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
