# What the menus' end-to-end scripts share; sourced (. menu_e2e.sh) by a
# script run inside xvfb-run, which sets `name` first (its messages' mark).

# e2e_start QUORVANE GAME_ZIP DIR [VAR=VALUE...]: DIR made anew with a data
# folder (update_check = 0) and the program started on GAME_ZIP in a window
# with the test log on and the extra variables; sets dir, log and pid.
e2e_start() {
  quorvane=$1 zip=$2 dir=$3
  shift 3
  rm -rf "$dir"
  mkdir -p "$dir/data"
  printf 'update_check = 0\n' > "$dir/data/settings.ini"
  log=$dir/data/log.txt
  export VF4_DATA="$dir/data" OMBREL_TEST_LOG=1 OMBREL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$@"
  "$quorvane" --window "$zip" > "$dir/stdout.txt" 2> "$dir/stderr.txt" &
  pid=$!
}

# More to show when a step fails; a script may define its own.
fail_also() {
  :
}

fail() {
  echo "$name: $1"
  [ -f "$log" ] && cat "$log"
  fail_also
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

# The program's window once the menus are loaded, focused; Escape opens
# the pause menu.
e2e_open_menu() {
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  [ -n "$window" ] || fail "no window"
  wait_for "menus: documents loaded" 60
  sleep 1
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers Escape
}

# From the menu's root page: Quit (its last row; Quit's page opens on
# Back), then the program must end within 20 s with status 0, quit
# through the menu.
e2e_quit() {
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
}
