#!/bin/sh
# The program on the preview's stand-in set under a virtual X display, as a
# user plays it: Escape, Down four times and Return open Customize; its
# picture is drawn within 3 s; R draws a random look; Escape twice, then
# Quit through the menu writes looks.ini with a coloured slot for Akira.
#   page_e2e.sh QUORVANE ROMS_DIR WORK_DIR   (run inside xvfb-run)
set -u
quorvane=$1 roms=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir/data"
printf 'update_check = 0\n' > "$dir/data/settings.ini"
log=$dir/data/log.txt
export VF4_DATA="$dir/data" OMBREL_TEST_LOG=1 OMBREL_HIDDEN=1 OMBREL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
"$quorvane" --window "$roms/vf4evoct.zip" > "$dir/stdout.txt" 2> "$dir/stderr.txt" &
pid=$!
fail() {
  echo "page_e2e: $1"
  [ -f "$log" ] && cat "$log"
  [ -f "$dir/data/looks.ini" ] && cat "$dir/data/looks.ini"
  kill "$pid" 2>/dev/null
  exit 1
}
wait_for() {
  n=0
  while ! grep -qF "$1" "$log" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before '$1'"
    n=$((n + 1))
    [ $n -gt $(($2 * 10)) ] && fail "no '$1' within $2 s"
    sleep 0.1
  done
}
# Waits up to $3 s for the text $1 to be in the log $2 times: keys sent
# before the menu has opened would reach the game.
wait_count() {
  n=0
  while [ "$(grep -cF "$1" "$log" 2>/dev/null)" -lt "$2" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before '$1' x $2"
    n=$((n + 1))
    [ $n -gt $(($3 * 10)) ] && fail "no '$1' x $2 within $3 s"
    sleep 0.1
  done
}
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
[ -n "$window" ] || fail "no window"
wait_for "menus: documents loaded" 60
sleep 1
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Escape
wait_count "(test) start_preview took" 1 30
for k in Down Down Down Down Return; do
  xdotool key "$k"
  sleep 0.3
done
wait_count "(test) start_preview took" 2 30
sleep 3
wait_for "(test) customize: " 20
xdotool key r
sleep 0.5
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.5
# The menu again; Quit is the root page's last row and its page opens on Back.
xdotool key Escape
wait_count "(test) start_preview took" 3 30
xdotool key Up
sleep 0.3
xdotool key Return
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Return
n=0
while kill -0 "$pid" 2>/dev/null; do
  n=$((n + 1))
  [ $n -gt 200 ] && fail "still running 20 s after Quit"
  sleep 0.1
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "status $status"
grep -qF "quit from the menu" "$log" || fail "not quit through the menu"
# PLAYER 1's block: a slot line for fighter 0 whose colours aren't all 0.
awk '/^profile = /{inside = ($0 == "profile = PLAYER 1")}
     inside && $1 == "slot" && $3 == "0" && ($8 + $9 + $10 + $11) > 0 {found = 1}
     END {exit !found}' "$dir/data/looks.ini" || fail "no coloured slot for fighter 0 in PLAYER 1's block"
echo "page_e2e: ok"
