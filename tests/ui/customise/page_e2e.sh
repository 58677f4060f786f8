#!/bin/sh
# The program on the preview's stand-in set under a virtual X display, as a
# user plays it: Escape, Down four times and Return open Customize; its
# picture is drawn within 3 s; R draws a random look; Escape twice, then
# Quit through the menu writes looks.ini with a coloured slot for Akira.
#   page_e2e.sh QUORVANE ROMS_DIR WORK_DIR   (run inside xvfb-run)
set -u
name=page_e2e
. "$(dirname "$0")/../../support/menu_e2e.sh"
e2e_start "$1" "$2/vf4evoct.zip" "$3" OMBREL_HIDDEN=1
fail_also() {
  [ -f "$dir/data/looks.ini" ] && cat "$dir/data/looks.ini"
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
e2e_open_menu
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
# The menu again, then Quit.
xdotool key Escape
wait_count "(test) start_preview took" 3 30
e2e_quit
# PLAYER 1's block: a slot line for fighter 0 whose colours aren't all 0.
awk '/^profile = /{inside = ($0 == "profile = PLAYER 1")}
     inside && $1 == "slot" && $3 == "0" && ($8 + $9 + $10 + $11) > 0 {found = 1}
     END {exit !found}' "$dir/data/looks.ini" || fail "no coloured slot for fighter 0 in PLAYER 1's block"
echo "page_e2e: ok"
