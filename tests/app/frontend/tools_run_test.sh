#!/bin/sh
# tools/run in a copy of the repository whose build steps are stand-ins and
# whose build/quorvane notes the folder it runs in: a zip named relative to
# the folder the script was typed in must be found from there.
#   tools_run_test.sh SOURCE_DIR WORK_DIR
set -eu
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/repo/tools/lib" "$work/repo/build" "$work/bin" "$work/sets"
cp "$src/tools/run" "$work/repo/tools/run"
cp "$src/tools/lib/common.sh" "$work/repo/tools/lib/common.sh"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/cmake"
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\npwd > "%s"\nfor a in "$@"; do printf "%%s\\n" "$a"; done >> "%s"\n' \
  "$work/seen.txt" "$work/seen.txt" > "$work/repo/build/quorvane"
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query" "$work/repo/build/quorvane" "$work/repo/tools/run"
cd "$work/sets"
PATH="$work/bin:$PATH" "$work/repo/tools/run" --window vf4cart.zip
expected=$(printf '%s\n--window\nvf4cart.zip' "$(pwd)")
seen=$(cat "$work/seen.txt")
if [ "$seen" != "$expected" ]; then
  printf 'tools/run started the program as\n%s\nnot\n%s\n' "$seen" "$expected" >&2
  exit 1
fi
