#!/bin/sh
# The program on the preview's stand-in set under a virtual X display, as a
# user plays it: Escape opens the pause menu, whose root page starts the
# customise preview; the preview reaches its fight within 60 s; Quit
# through the menu ends the program with status 0.
#   preview_e2e.sh QUORVANE ROMS_DIR WORK_DIR   (run inside xvfb-run)
set -u
name=preview_e2e
. "$(dirname "$0")/../../support/menu_e2e.sh"
e2e_start "$1" "$2/vf4evoct.zip" "$3"
e2e_open_menu
wait_for "(test) start_preview took" 20
wait_for "(test) preview: to Ready" 60
# The start line comes before the Ready line.
start_at=$(grep -nF "(test) start_preview took" "$log" | head -n 1 | cut -d: -f1)
ready_at=$(grep -nF "(test) preview: to Ready" "$log" | head -n 1 | cut -d: -f1)
[ "$start_at" -lt "$ready_at" ] || fail "the Ready line came before the start line"
e2e_quit
echo "preview_e2e: ok"
