#!/bin/sh
# n2run --save, then --load of that file and --save again with no field in
# between: the two files agree after the 24-byte header (which holds each
# board's identity and save stamp).
set -e
n2run=$1
bios=$2
dir=$3
mkdir -p "$dir"
"$n2run" --bios-image "$bios" --fields 7 --input1 0x00FF00FF --save "$dir/a.snap" > /dev/null
"$n2run" --bios-image "$bios" --fields 0 --load "$dir/a.snap" --save "$dir/b.snap" > /dev/null
cmp -i 24 "$dir/a.snap" "$dir/b.snap"
# Running on from the snapshot gives what running straight through gives.
"$n2run" --bios-image "$bios" --fields 10 --input1 0x00FF00FF --hash > "$dir/straight.txt"
"$n2run" --bios-image "$bios" --fields 3 --input1 0x00FF00FF --load "$dir/a.snap" --hash > "$dir/resumed.txt"
grep state= "$dir/straight.txt" > "$dir/straight.hash"
grep state= "$dir/resumed.txt" > "$dir/resumed.hash"
cmp "$dir/straight.hash" "$dir/resumed.hash"
# A damaged file is refused.
head -c 1000 "$dir/a.snap" > "$dir/short.snap"
if "$n2run" --bios-image "$bios" --fields 0 --load "$dir/short.snap" 2> /dev/null; then exit 1; fi
rm -f "$dir"/*.snap
