#!/bin/sh
# The program on the preview's stand-in set under a virtual X display, as a
# user plays it: Escape opens the pause menu, whose root page starts the
# customise preview; the preview reaches its fight within 60 s; Quit
# through the menu ends the program with status 0.
#   preview_e2e.sh QUORVANE ROMS_DIR WORK_DIR   (run inside xvfb-run)
set -u
quorvane=$1 roms=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir/data"
printf 'update_check = 0\n' > "$dir/data/settings.ini"
log=$dir/data/log.txt
export VF4_DATA="$dir/data" OMBREL_TEST_LOG=1 OMBREL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
"$quorvane" --window "$roms/vf4evoct.zip" > "$dir/stdout.txt" 2> "$dir/stderr.txt" &
pid=$!
fail() {
  echo "preview_e2e: $1"
  [ -f "$log" ] && cat "$log"
  kill "$pid" 2>/dev/null
  exit 1
}
# Waits up to $2 s for the text $1 in the log.
wait_for() {
  n=0
  while ! grep -qF "$1" "$log" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before '$1'"
    n=$((n + 1))
    [ $n -gt $(($2 * 10)) ] && fail "no '$1' within $2 s"
    sleep 0.1
  done
}
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
[ -n "$window" ] || fail "no window"
wait_for "menus: documents loaded" 60
sleep 1
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Escape
wait_for "(test) start_preview took" 20
wait_for "(test) preview: to Ready" 60
# The start line comes before the Ready line.
start_at=$(grep -nF "(test) start_preview took" "$log" | head -n 1 | cut -d: -f1)
ready_at=$(grep -nF "(test) preview: to Ready" "$log" | head -n 1 | cut -d: -f1)
[ "$start_at" -lt "$ready_at" ] || fail "the Ready line came before the start line"
# Quit is the root page's last row; its page opens on Back.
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
echo "preview_e2e: ok"
