#!/usr/bin/env bash
# The window's saved bounds under Xvfb and openbox at scale factors 1, 1.5
# and 2: bounds that fit come back as saved, start after start; bounds that
# do not fit come back on the screen once and stay; and every time the
# window, frame included, lies wholly on the screen.
# Usage: e2e_bounds.sh PROGRAM SAMPLE SHOTDIR   (needs PRENTALO_X_DISPLAY)
set -euo pipefail

source "$(dirname "$0")/e2e_session.sh"

window() { wmctrl -l | awk '{id=$1; $1=$2=$3=""; sub(/^ +/, "")} $0 == "MainForm" {print id; exit}'; }

start() {
  QT_SCALE_FACTOR=$scale "$program" "$sample" >"$work/program.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do [[ -n $(window) ]] && break; sleep 0.1; done
  [[ -n $(window) ]] || fail "scale $scale: no main window"
  sleep 0.5
}
stop() {
  wmctrl -c MainForm
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ended_well "$pid" "$work/program.log" || fail "scale $scale: the program ended with an error: $(cat "$work/program.log")"
  pid=
}
store() {
  printf '[MainForm]\nLeft=%s\nTop=%s\nWidth=%s\nHeight=%s\nWindowState=False\n' "$@" >"$settings"
}
saved() { for key in Left Top Width Height; do sed -n "s/^$key=//p" "$settings"; done | paste -sd' '; }

# The window's frame, in device pixels, within the screen's free area.
on_screen() {
  local id x y w h left right top bottom area
  id=$(window)
  read -r x y w h < <(xwininfo -id "$id" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
         END {print x, y, w, h}')
  IFS=', ' read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
  read -r -a area < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
  ((x - left >= area[0] && y - top >= area[1] &&
    x + w + right <= area[0] + area[2] && y + h + bottom <= area[1] + area[3])) ||
    fail "$1: frame $((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom)) is not within the free area ${area[*]:0:4}"
}

for scale in 1 1.5 2; do
  # Bounds that fit, as written and as the window manager leaves them
  # after a resize in device pixels: three starts, the same numbers.
  store 60 80 501 301
  for run in 1 2 3; do
    start
    on_screen "scale $scale, start $run"
    stop
    [[ $(saved) == "60 80 501 301" ]] || fail "scale $scale, start $run: saved $(saved)"
  done
  start
  wmctrl -r MainForm -e 0,101,121,801,601
  sleep 0.5
  stop
  first=$(saved)
  for run in 1 2; do
    start
    on_screen "scale $scale, after a resize, start $run"
    stop
    [[ $(saved) == "$first" ]] || fail "scale $scale, after a resize, start $run: saved $(saved), not $first"
  done

  # Bounds larger than the screen, or off it: brought onto the screen,
  # then kept.
  for bounds in "100 50 900 700" "0 0 5000 5000" "-3000 5000 400 300"; do
    store $bounds
    start
    on_screen "scale $scale, stored $bounds"
    stop
    first=$(saved)
    start
    on_screen "scale $scale, stored $bounds, restarted"
    if [[ $scale == 2 && $bounds == "100 50 900 700" ]]; then
      import -window root "$shots/bounds-scale-2.png"
      "$here/screen_rows.py" "$shots/bounds-scale-2.png" || fail "rows of the page at scale 2"
    fi
    stop
    [[ $(saved) == "$first" ]] || fail "scale $scale, stored $bounds: saved $first, then $(saved)"
  done
done
echo "window bounds test passed at scale factors 1, 1.5 and 2"
