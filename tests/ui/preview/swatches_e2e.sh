#!/bin/sh
# n2run swatches on the preview's stand-in set: fighter 3's set is made on
# the worker's own hidden board and swatches.txt written. The stand-in
# paints one texture each for the four colour slots, the hair and the eyes
# from player 1's record, so every choice has the colour the stand-in
# paints for it and each list owns its whole texture.
#   swatches_e2e.sh N2RUN ROMS_DIR WORK_DIR
set -u
n2run=$1 roms=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir"
out=$dir/swatches.txt
fail() {
  echo "swatches_e2e: $1"
  cat "$dir/stderr.txt"
  exit 1
}
"$n2run" swatches --roms "$roms" --game vf4evoct --fighter 3 --out "$out" 2> "$dir/stderr.txt" ||
  fail "n2run swatches failed"
grep -q '^swatches: fighter 3 costume 0 made in [0-9.]* s$' "$dir/stderr.txt" || fail "no success line"
[ "$(head -n 1 "$out")" = "swatches 4" ] || fail "first line: $(head -n 1 "$out")"
line=$(grep '^3 0 ' "$out") || fail "no set line for fighter 3"
# The stand-in paints value v as (v * 0x9E37) | 0x8410 in RGB565, which
# the picture widens by repeating the top bits: slot k's choice c is value
# c + 16 k, hair h is 64 + h and eyes e are 80 + e.
colour() {
  p=$(( (($1 * 0x9E37) & 0xFFFF) | 0x8410 ))
  r=$(( p >> 11 )) g=$(( (p >> 5) & 63 )) b=$(( p & 31 ))
  printf ' %02X%02X%02X' $(( (r << 3) | (r >> 2) )) $(( (g << 2) | (g >> 4) )) $(( (b << 3) | (b >> 2) ))
}
want="3 0"
for v in $(seq 0 63) 64 65 66 80 81 82 83; do want="$want$(colour "$v")"; done
[ "$line" = "$want" ] || fail "set line: $line, not $want"
for list in 0 1 2 3 4 5; do
  grep -q "^mask $list [0-9a-f]* 64 64 0 4096\$" "$out" || fail "list $list owns no whole 64 x 64 texture"
done
echo "swatches_e2e: ok"
