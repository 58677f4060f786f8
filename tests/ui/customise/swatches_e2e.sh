#!/bin/sh
# n2run swatches on the preview's stand-in set: fighter 3's set is made on
# the worker's own hidden board and swatches.txt written. The stand-in
# paints one texture from player 1's colour word, so colour slot 0 shows
# each choice's colour and owns that texture.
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
# Choice c is asked with every slot at c, so the colour word is c * 0x1111;
# the stand-in paints (word * 0x9E37) | 0x8410 in RGB565, which the picture
# widens by repeating the top bits.
want=""
c=0
while [ $c -lt 16 ]; do
  p=$(( ((c * 0x1111 * 0x9E37) & 0xFFFF) | 0x8410 ))
  r=$(( p >> 11 )) g=$(( (p >> 5) & 63 )) b=$(( p & 31 ))
  want="$want $(printf '%02X%02X%02X' $(( (r << 3) | (r >> 2) )) $(( (g << 2) | (g >> 4) )) $(( (b << 3) | (b >> 2) )))"
  c=$((c + 1))
done
got=$(echo "$line" | cut -d' ' -f3-18)
[ " $got" = "$want" ] || fail "slot 0 colours: $got, not$want"
grep -q '^mask 2 [0-9a-f]* 64 64 ' "$out" || fail "slot 0 owns no 64 x 64 texture"
echo "swatches_e2e: ok"
