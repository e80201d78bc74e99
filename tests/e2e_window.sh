#!/usr/bin/env bash
# The whole program in a real window under Xvfb and openbox: start with a
# file, move, resize, maximise, close, start again, open and close About.
# Usage: e2e_window.sh PROGRAM SAMPLE SHOTDIR   (needs PRENTALO_X_DISPLAY)
set -euo pipefail

source "$(dirname "$0")/e2e_session.sh"

# Waits (bounded) until the command succeeds.
wait_for() {
  local what=$1; shift
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "timed out waiting for $what"
}
window_listed() { wmctrl -l | awk -v t="$1" '{$1=$2=$3=""; sub(/^ +/, "")} $0 == t {f=1} END {exit !f}'; }
geometry() { wmctrl -lG | awk '$NF == "MainForm" {print $3, $4, $5, $6}'; }
setting() { sed -n "s/^$1=//p" "$settings"; }

start() {
  "$program" "$@" >"$work/program.log" 2>&1 &
  pid=$!
  wait_for "the main window" window_listed MainForm
  sleep 0.5
}
stop() {
  wmctrl -c MainForm
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$pid" 2>/dev/null || fail "the program did not end on close"
  ended_well "$pid" "$work/program.log" || fail "the program ended with an error: $(cat "$work/program.log")"
  pid=
  # A normal start and close say nothing.
  [[ ! -s $work/program.log ]] || fail "the program printed: $(cat "$work/program.log")"
}

# Start with a file: the page shows the header band and highlighted text.
start "$sample"
sleep 0.5
import -window root "$shots/main-window.png"
# Pixels near a colour (text is smoothed, so glyphs are never exactly it).
shows() {
  local histogram
  histogram=$(convert "$shots/main-window.png" -fuzz 25% -fill "$1" -opaque "$1" -format %c histogram:info:-)
  grep -qi "$1" <<<"$histogram"
}
shows '#FFFF80' || fail "no header band in the screenshot"
shows '#FF0080' || fail "no operators in pink in the screenshot"
shows '#0000FF' || fail "no strings in blue in the screenshot"
# Every text row under the header band and above the footer.
rows() { "$here/screen_rows.py" "$shots/$1" || fail "rows of the page in $1"; }
rows main-window.png
activate() { xdotool search --name '^MainForm$' windowactivate --sync >/dev/null 2>&1 || true; }
activate
xdotool key Next
sleep 0.5
import -window root "$shots/page-2.png"
rows page-2.png

# Move and resize, close: the settings hold the bounds.
wmctrl -r MainForm -e 0,100,120,600,450
sleep 0.5
import -window root "$shots/resized.png"
rows resized.png
placed=$(geometry)
stop
[[ $(setting WindowState) == False ]] || fail "WindowState is '$(setting WindowState)'"
[[ $(setting Width) == 600 && $(setting Height) == 450 ]] || fail "saved size $(setting Width)x$(setting Height)"

# The window comes back to the same place, start after start; the last
# start is as root's cron job or a container makes it, without a runtime
# folder.
runtime=$XDG_RUNTIME_DIR
for run in 1 2 3; do
  ((run < 3)) || unset XDG_RUNTIME_DIR
  start
  [[ $(geometry) == "$placed" ]] || fail "start $run: at $(geometry), not $placed"
  stop
done
export XDG_RUNTIME_DIR=$runtime

# Maximised when closed maximised.
start "$sample"
wmctrl -r MainForm -b add,maximized_vert,maximized_horz
sleep 0.5
import -window root "$shots/maximised.png"
rows maximised.png
stop
[[ $(setting WindowState) == True ]] || fail "WindowState is '$(setting WindowState)' after a maximised close"
start
state=$(xprop -id "$(xdotool search --name '^MainForm$' | head -1)" _NET_WM_STATE)
[[ $state == *MAXIMIZED_HORZ* ]] || fail "not maximised after a maximised close: $state"
stop

# A high-density screen: the same page, twice the pixels.
QT_SCALE_FACTOR=2 start "$sample"
wmctrl -r MainForm -b remove,maximized_vert,maximized_horz
wmctrl -r MainForm -e 0,10,30,1000,740
sleep 0.5
import -window root "$shots/scale-2.png"
rows scale-2.png
stop

# About opens from its menu and closes with Enter.
start
activate
xdotool key alt+a
wait_for "the About box" window_listed About
sleep 0.3
import -window root "$shots/about-box.png"
xdotool key Escape
sleep 0.3
window_listed About || fail "Escape closed the About box"
xdotool key Return
for _ in $(seq 50); do window_listed About || break; sleep 0.1; done
! window_listed About || fail "Enter did not close the About box"
stop
# A folder opens as a project: its first unit beside the project panel;
# Ctrl+PgDn shows the next unit, and the folder is kept among the recent.
project=$work/project
mkdir -p "$project/sub"
cp "$sample" "$project/a.pas"
cp "$sample" "$project/sub/b.pas"
start "$project"
sleep 0.5
import -window root "$shots/project.png"
activate
xdotool key ctrl+Next
sleep 0.5
import -window root "$shots/project-next.png"
stop
[[ $(setting ProjectPanel) == True ]] || fail "the project panel did not show for a folder"
[[ $(setting Recent1) == "$project" ]] || fail "the folder is not the latest recent: '$(setting Recent1)'"
changed=$(compare -metric AE "$shots/project.png" "$shots/project-next.png" null: 2>&1 || true)
[[ $changed =~ ^[0-9]+$ && $changed -gt 0 ]] || fail "Ctrl+PgDn changed nothing on the screen ($changed)"
echo "end-to-end window test passed; screenshots in $shots"
