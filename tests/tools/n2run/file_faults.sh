#!/bin/sh
# n2run's outputs and inputs under bad input and failing disks:
#   file_faults.sh N2RUN MAKE_CLAIM_ZIP BIOS_DIR CHD_FIXTURES
# Every case must end with the expected message, exit status 1 (not a
# signal), peak memory under 300 MB, and no file changed or left behind.
set -u
n2run=$1
make_claim_zip=$2
bios=$3/field_counter.bin
ta_bios=$3/ta_render.bin
fx=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# fails NAME MESSAGE-REGEX CMD...: runs CMD (killed after 20 s), wants exit
# status 1, the message on stderr and at most 300 MB resident.
fails() {
  name=$1 want=$2
  shift 2
  timeout 20 /usr/bin/time -f %M -o "$tmp/rss" "$@" > "$tmp/stdout" 2> "$tmp/err"
  rc=$?
  [ $rc -eq 1 ] || bad "$name: exit status $rc, want 1 ($(head -c 300 "$tmp/err"))"
  grep -Eq "$want" "$tmp/err" || bad "$name: message '$(head -c 300 "$tmp/err")', want /$want/"
  kb=$(tail -n 1 "$tmp/rss" 2>/dev/null)
  case $kb in ''|*[!0-9]*) bad "$name: no memory figure";; *) [ "$kb" -lt 307200 ] || bad "$name: $kb KB resident";; esac
}
# unchanged FILE COPY: FILE still holds COPY's bytes.
unchanged() { cmp -s "$1" "$2" || bad "$1 changed"; }
# tidy DIR LISTING: nothing but LISTING in DIR (no temporary left).
tidy() { got=$(ls -A "$1" | tr '\n' ' '); [ "$got" = "$2" ] || bad "$1 holds '$got', want '$2'"; }

# chd-dump X X would read what it has just emptied: refused.
mkdir "$tmp/chd" && cp "$fx/images/raw-zlib.chd" "$tmp/chd/x.chd" && cp "$tmp/chd/x.chd" "$tmp/x.copy"
fails "chd-dump X X" "x.chd is the same file as the input .*x.chd; nothing was written" \
  "$n2run" chd-dump "$tmp/chd/x.chd" "$tmp/chd/x.chd"
fails "chd-dump X ./X" "is the same file as the input" \
  "$n2run" chd-dump "$tmp/chd/x.chd" "$tmp/chd/./x.chd"
unchanged "$tmp/chd/x.chd" "$tmp/x.copy"
tidy "$tmp/chd" "x.chd "

# gdrom-game with the disc or the zip as OUT.
cp -r "$fx/sets/hd-direct" "$tmp/set" && cp -r "$tmp/set" "$tmp/set.copy"
fails "gdrom-game ZIP DISC" "gds-0012c.chd is the same file as the input" \
  "$n2run" gdrom-game "$tmp/set/vf4.zip" "$tmp/set/vf4/gds-0012c.chd"
fails "gdrom-game ZIP ZIP" "vf4.zip is the same file as the input" \
  "$n2run" gdrom-game "$tmp/set/vf4.zip" "$tmp/set/vf4.zip"
diff -r "$tmp/set" "$tmp/set.copy" > /dev/null || bad "gdrom-game changed the set"

# Outputs are replaced whole: a file-size limit during the write (SIGXFSZ
# ignored, so an ordinary error) leaves the old file as it was.
mkdir "$tmp/out"
"$n2run" --bios-image "$bios" --fields 2 --save "$tmp/out/good.snap" > /dev/null || bad "first --save"
cp "$tmp/out/good.snap" "$tmp/good.copy"
fails "--save over a limit" "cannot write .*good.snap: File too large" \
  sh -c 'ulimit -f 20000; exec "$@"' sh "$n2run" --bios-image "$bios" --fields 3 --save "$tmp/out/good.snap"
unchanged "$tmp/out/good.snap" "$tmp/good.copy"
"$n2run" chd-dump "$fx/images/raw-zlib.chd" "$tmp/out/dump.bin" || bad "first chd-dump"
cp "$tmp/out/dump.bin" "$tmp/dump.copy"
fails "chd-dump over a limit" "cannot write .*dump.bin: File too large" \
  sh -c 'ulimit -f 100; exec "$@"' sh "$n2run" chd-dump "$fx/images/raw-flac.chd" "$tmp/out/dump.bin"
unchanged "$tmp/out/dump.bin" "$tmp/dump.copy"
tidy "$tmp/out" "dump.bin good.snap "

# A snapshot of another format version is refused with that version named.
cp "$tmp/good.copy" "$tmp/v1.snap"
printf '\001\000\000\000' | dd of="$tmp/v1.snap" bs=1 seek=4 conv=notrunc 2> /dev/null
fails "version 1 snapshot" "v1.snap is a snapshot of format version 1; this build loads only version 2" \
  "$n2run" --bios-image "$bios" --fields 0 --load "$tmp/v1.snap"

# --wav is not touched when another option turns out bad, nor when the run
# fails; --dump-frames stops at the first failed write.
"$n2run" --bios-image "$bios" --fields 1 --wav "$tmp/out/good.wav" > /dev/null || bad "first --wav"
cp "$tmp/out/good.wav" "$tmp/wav.copy"
: > "$tmp/file"
fails "bad --dump-frames" "cannot create the folder $tmp/file/frames: Not a directory" \
  "$n2run" --bios-image "$bios" --fields 1 --wav "$tmp/out/good.wav" --dump-frames "$tmp/file/frames"
fails "--save into no folder" "cannot write $tmp/none/x.snap: No such file or directory" \
  "$n2run" --bios-image "$bios" --fields 1 --wav "$tmp/out/good.wav" --save "$tmp/none/x.snap"
fails "bad --pictures" "cannot create the folder $tmp/file/pics: Not a directory" \
  "$n2run" --bios-image "$bios" --fields 1 --pictures "$tmp/file/pics"
fails "--rec-lists into no folder" \
  "couldn't save $tmp/none/rec.txt: cannot create $tmp/none/rec.txt.tmp-[A-Za-z0-9]{6}: No such file or directory" \
  "$n2run" --bios-image "$bios" --fields 1 --rec-lists "$tmp/none/rec.txt"
mkdir "$tmp/frames"
fails "--dump-frames over a limit" "frame-000001.qvta: File too large \(after 1 fields\)" \
  sh -c 'ulimit -f 16; exec "$@"' sh "$n2run" --bios-image "$ta_bios" --fields 50 --wav "$tmp/out/good.wav" \
  --dump-frames "$tmp/frames"
unchanged "$tmp/out/good.wav" "$tmp/wav.copy"
tidy "$tmp/out" "dump.bin good.snap good.wav "
tidy "$tmp/frames" ""

# A zip member claiming 4 GiB is refused from its record, not after
# allocating for it.
mkdir "$tmp/roms" && "$make_claim_zip" "$tmp/roms" || bad "make_claim_zip"
fails "4 GiB claim" "BIOS has the wrong size: epr-23608c.ic27 is 4294967295 bytes, expected 2097152" \
  "$n2run" --roms "$tmp/roms" --game vf4cart --fields 1
# EEPROM files named with a set are used in its place, so they are read
# (and refused) before the set is.
fails "--roms with a missing --main-eeprom" "cannot open $tmp/none.eeprom: No such file or directory" \
  "$n2run" --roms "$tmp/roms" --game vf4cart --fields 1 --main-eeprom "$tmp/none.eeprom"
head -c 100 /dev/zero > "$tmp/short.eeprom"
fails "--roms with a short --serial-eeprom" "short.eeprom is 100 bytes; a serial EEPROM image is 132" \
  "$n2run" --roms "$tmp/roms" --game vf4cart --fields 1 --serial-eeprom "$tmp/short.eeprom"

# Non-regular inputs are refused at once instead of blocking or reading
# without end.
mkfifo "$tmp/bios.fifo"
fails "FIFO as BIOS" "$tmp/bios.fifo is not a regular file" "$n2run" --bios-image "$tmp/bios.fifo" --fields 1
fails "FIFO as CHD" "$tmp/bios.fifo is not a regular file" "$n2run" chd-info "$tmp/bios.fifo"
fails "device as frame" "/dev/zero is not a regular file" "$n2run" ta-frame /dev/zero
fails "FIFO as snapshot" "$tmp/bios.fifo is not a regular file" \
  "$n2run" --bios-image "$bios" --fields 0 --load "$tmp/bios.fifo"
# A FIFO named as a game zip (nothing writes to it) is refused at once.
mkdir "$tmp/fifo-set" && mkfifo "$tmp/fifo-set/vf4cart.zip" && : > "$tmp/fifo-set/naomi2.zip"
fails "FIFO as game zip" "the game's zip vf4cart.zip cannot be used: $tmp/fifo-set/vf4cart.zip is not a regular file" \
  "$n2run" identify "$tmp/fifo-set/vf4cart.zip"
fails "FIFO in --roms" "the game's zip vf4cart.zip cannot be used: $tmp/fifo-set/vf4cart.zip is not a regular file" \
  "$n2run" --roms "$tmp/fifo-set" --game vf4cart --fields 1
mkdir "$tmp/no-bios" && : > "$tmp/no-bios/vf4cart.zip"
fails "set without its BIOS" \
  "the BIOS set naomi2.zip is missing beside the game's zip: cannot open $tmp/no-bios/naomi2.zip: No such file or directory" \
  "$n2run" --roms "$tmp/no-bios" --game vf4cart --fields 1
# A frame file whose lengths claim more than it holds.
printf 'QVTAFRM1\000\200\000\000' > "$tmp/claim.qvta"
fails "frame claiming 32 KB" "claim.qvta is not a TA frame file" "$n2run" ta-frame "$tmp/claim.qvta"

# An empty EEPROM file named on the command line is a mistake, not "none".
: > "$tmp/empty.eeprom"
fails "empty --main-eeprom" "$tmp/empty.eeprom is empty" \
  "$n2run" --bios-image "$bios" --fields 1 --main-eeprom "$tmp/empty.eeprom"
fails "empty --serial-eeprom" "$tmp/empty.eeprom is empty" \
  "$n2run" --bios-image "$bios" --fields 1 --serial-eeprom "$tmp/empty.eeprom"

exit $fail
