#!/usr/bin/env bash
# Stops the openbox and Xvfb started by scripts/xvfb-start.sh DIR.
# Usage: scripts/xvfb-stop.sh DIR
set -euo pipefail

die() { echo "xvfb-stop: $*" >&2; exit 1; }

[[ $# -eq 1 ]] || die "usage: $0 DIR"

# A zombie counts as gone: some container inits never reap orphans.
running() { local st; st=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $st != Z* ]]; }

# Window manager first, so it does not die of a lost display.
status=0
for pair in openbox:openbox xvfb:Xvfb; do
  name=${pair%%:*} comm=${pair#*:}
  pidfile=$1/$name.pid
  [[ -s $pidfile ]] || continue
  pid=$(<"$pidfile")
  # The pid may have been reused since; only stop what we started.
  if running "$pid" && [[ $(ps -o comm= -p "$pid") == "$comm" ]]; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do running "$pid" || break; sleep 0.1; done
    if running "$pid"; then
      echo "xvfb-stop: $comm $pid ignored TERM for 10 s, killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
      sleep 0.2
      running "$pid" && { echo "xvfb-stop: $comm $pid is still running" >&2; status=1; continue; }
    fi
  fi
  rm -f "$pidfile"
done
exit $status
