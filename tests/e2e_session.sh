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

# LeakSanitizer's own tracer now and then dies of a fault while it stops
# the threads at exit ("Tracer caught signal 11"): a fault of the tool, once
# the program has done its work and closed. Such an end passes, said on
# standard error, so that it is not taken for the program's; any other end
# with an error fails. Usage: ended_well PID LOG
ended_well() {
  wait "$1" && return 0
  grep -q "Tracer caught signal" "$2" && grep -q "LeakSanitizer has encountered a fatal error" "$2" || return 1
  echo "note: LeakSanitizer's tracer crashed at exit; this start's leak check is lost" >&2
  : >"$2"
}
