#!/usr/bin/env bash
# Starts a private X display (Xvfb) with the openbox window manager for tests.
# Usage: scripts/xvfb-start.sh DIR DISPLAYNUM
# PIDs go to DIR/xvfb.pid and DIR/openbox.pid, logs and openbox's HOME under
# DIR. Prints the export line clients need (also written to DIR/env.x11).
set -euo pipefail

die() { echo "xvfb-start: $*" >&2; exit 1; }

[[ $# -eq 2 ]] || die "usage: $0 DIR DISPLAYNUM"
num=${2#:}
[[ $num =~ ^[0-9]+$ ]] || die "bad display number: $2"
for tool in Xvfb openbox xdpyinfo wmctrl; do
  command -v "$tool" >/dev/null || die "$tool not found (run scripts/install-deps.sh --test)"
done

mkdir -p "$1"
dir=$(cd "$1" && pwd -P)
export DISPLAY=:$num

running() { local st; st=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $st != Z* ]]; }

for name in xvfb openbox; do
  if [[ -s $dir/$name.pid ]] && running "$(<"$dir/$name.pid")"; then
    die "$name for $dir is already running (pid $(<"$dir/$name.pid")); run scripts/xvfb-stop.sh $dir"
  fi
  rm -f "$dir/$name.pid"
done
if xdpyinfo >/dev/null 2>&1; then
  die "display :$num is already in use; pick another DISPLAYNUM"
fi

fail() {
  echo "xvfb-start: $*" >&2
  for f in "$dir/xvfb.log" "$dir/openbox.log"; do
    [[ -s $f ]] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  for name in openbox xvfb; do
    [[ -s $dir/$name.pid ]] && kill "$(<"$dir/$name.pid")" 2>/dev/null
    rm -f "$dir/$name.pid"
  done
  exit 1
}

# setsid: both outlive this script; output goes to files so that
# "$(xvfb-start.sh ...)" returns at once.
# -noreset: by default the server resets when its last client (the xdpyinfo
# probe below) leaves, and a client that connects during the reset is refused.
setsid Xvfb ":$num" -screen 0 1280x800x24 -nolisten tcp -noreset \
  </dev/null >"$dir/xvfb.log" 2>&1 &
echo $! >"$dir/xvfb.pid"
for _ in $(seq 100); do
  running "$(<"$dir/xvfb.pid")" || fail "Xvfb exited during start-up"
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not answer on :$num within 10 s"

# openbox gets its own HOME and XDG folders so the user's settings neither
# leak in nor get written to; no session manager to talk to.
home=$dir/openbox-home
mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/runtime"
chmod 0700 "$home/runtime"
start_openbox() {
  env -u SESSION_MANAGER -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime" \
    setsid openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"
}
# A window mapped while openbox is still starting stays unmapped: wait for it.
# openbox gets a second and third try if it could not reach the display.
for attempt in 1 2 3; do
  start_openbox
  for _ in $(seq 100); do
    running "$(<"$dir/openbox.pid")" || break
    wmctrl -m >/dev/null 2>&1 && break 2
    sleep 0.1
  done
  if ! running "$(<"$dir/openbox.pid")"; then
    ((attempt < 3)) || fail "openbox exited during start-up"
    sleep 0.5
    continue
  fi
  fail "openbox did not answer on :$num within 10 s"
done
echo "export DISPLAY=:$num" | tee "$dir/env.x11"
