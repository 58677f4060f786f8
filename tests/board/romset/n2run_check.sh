#!/bin/sh
# n2run's ROM-set commands against the CHD fixtures:
#   n2run_check.sh N2RUN FIXTURE_DIR (tests/data/chd)
set -u
n2run=$1
fx=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Every compressed image expands to the raw SHA-1 its header records.
for f in "$fx"/images/*.chd; do
  "$n2run" chd-info "$f" > "$tmp/info" || { bad "chd-info $f"; continue; }
  grep -q '^compressors: none' "$tmp/info" && continue
  want=$(sed -n 's/^raw sha1: //p' "$tmp/info")
  "$n2run" chd-dump "$f" "$tmp/dump" || { bad "chd-dump $f"; continue; }
  got=$(sha1sum "$tmp/dump" | cut -c1-40)
  [ "$want" = "$got" ] || bad "$f: dump $got, header $want"
done
grep -q '^metadata CHGD flags 1 98 bytes: TRACK:2 TYPE:AUDIO' "$tmp/info" ||
  "$n2run" chd-info "$fx/images/gdrom-default.chd" | grep -q '^metadata CHGD flags 1 98 bytes: TRACK:2 TYPE:AUDIO' ||
  bad "chd-info lists no CHGD line"

# Bad input: non-zero exit and the reader's message.
for f in not-a-chd gdrom-truncated cd-small-truncated-map; do
  if "$n2run" chd-info "$fx/negative/$f.chd" > /dev/null 2> "$tmp/err"; then bad "chd-info $f succeeded"; fi
  [ -s "$tmp/err" ] || bad "chd-info $f said nothing"
done
if "$n2run" chd-dump "$fx/negative/cd-bad-hunk-crc.chd" "$tmp/dump" 2> "$tmp/err"; then bad "dump of a bad hunk succeeded"; fi
grep -q 'hunk 3: hunk CRC-16 mismatch' "$tmp/err" || bad "bad hunk: $(cat "$tmp/err")"

# The game images of both fixture sets.
expect() {  # file size -> $tmp/want
  cp "$1" "$tmp/want" && truncate -s "$2" "$tmp/want"
}
"$n2run" gdrom-game "$fx/sets/hd-direct/vf4.zip" "$tmp/hd.bin" || bad "gdrom-game hd-direct"
expect "$fx/inputs/gdrom/GAME.BIN.expected" 8192
cmp -s "$tmp/hd.bin" "$tmp/want" || bad "hd-direct game image"
"$n2run" gdrom-game "$fx/sets/ld-rom/vf4.zip" "$tmp/ld.bin" || bad "gdrom-game ld-rom"
expect "$fx/inputs/gdrom/ROM.BIN.expected" 4096
cmp -s "$tmp/ld.bin" "$tmp/want" || bad "ld-rom game image"
if "$n2run" gdrom-game "$tmp/vf4.zip" "$tmp/x.bin" 2> "$tmp/err"; then bad "gdrom-game without zip"; fi
grep -q "317-0314-com.pic not found in $tmp/vf4.zip" "$tmp/err" || bad "gdrom-game message: $(cat "$tmp/err")"

# identify: each status.
check() {  # expected line, path
  out=$("$n2run" identify "$2")
  [ "$out" = "$1" ] || bad "identify $2: '$out', want '$1'"
}
mkdir -p "$tmp/s/vf4"
check "not_found vf4.zip" "$tmp/s/vf4.zip"
: > "$tmp/s/vf4.zip"
check "no_bios naomi2.zip" "$tmp/s/vf4.zip"
: > "$tmp/s/naomi2.zip"
check "no_disc gds-0012c.chd" "$tmp/s/vf4.zip"
: > "$tmp/s/vf4/gds-0012c.chd"
check "ok" "$tmp/s/vf4.zip"
: > "$tmp/s/VF4.zip"
check "not_a_set VF4.zip" "$tmp/s/VF4.zip"
if "$n2run" identify "$tmp/s/VF4.zip" > /dev/null; then bad "identify of no set exits 0"; fi

exit $fail
