#!/usr/bin/env bash
# Stops the private CUPS server started by scripts/cups-start.sh DIR.
# Usage: scripts/cups-stop.sh DIR
# Only the processes are stopped; spool, logs and DIR/out are kept for tests to read.
set -euo pipefail

die() { echo "cups-stop: $*" >&2; exit 1; }

[[ $# -eq 1 ]] || die "usage: $0 DIR"
pidfile=$1/cupsd.pid
[[ -s $pidfile ]] || { echo "cups-stop: no server recorded in $1" >&2; exit 0; }
pid=$(<"$pidfile")
[[ $pid =~ ^[0-9]+$ ]] || die "bad pid in $pidfile"

# A zombie counts as gone: some container inits never reap orphans.
running() { local st; st=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $st != Z* ]]; }

# The pid may have been reused since; only stop it if it is still a cupsd.
if ! running "$pid" || [[ $(ps -o comm= -p "$pid" 2>/dev/null) != cupsd ]]; then
  echo "cups-stop: cupsd $pid is not running" >&2
  rm -f "$pidfile"
  exit 0
fi

# Filters and backends of a job still printing would outlive the server.
mapfile -t children < <(pgrep -P "$pid" || true)
kill -TERM "$pid" "${children[@]}" 2>/dev/null || true
for _ in $(seq 100); do
  running "$pid" || break
  sleep 0.1
done
if running "$pid"; then
  echo "cups-stop: cupsd $pid ignored TERM for 10 s, killing it" >&2
  mapfile -t children < <(pgrep -P "$pid" || true)
  kill -KILL "$pid" "${children[@]}" 2>/dev/null || true
  sleep 0.2
  ! running "$pid" || die "cupsd $pid is still running"
fi
rm -f "$pidfile"
