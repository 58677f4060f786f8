# Shared by tools/test and tools/fuzz: how one fuzz target is run. Sourced
# from the repository's root, with the fuzz tree in build-fuzz.

# qv_fuzz_args NAME: fills the array fuzz_args with what NAME is run with
# besides its time: the largest input its reader takes (fuzz/max_len/NAME),
# the dictionary of its input's words (fuzz/dicts/NAME.dict), the corpus it
# keeps (build-fuzz/corpus/NAME, made when missing), then the seeds checked
# in (fuzz/seeds/NAME) and those the build wrote (build-fuzz/seeds/NAME).
qv_fuzz_args() {
  local name=$1 root=$PWD
  fuzz_args=()
  if [ -f "fuzz/max_len/$name" ]; then
    fuzz_args+=("-max_len=$(grep -v '^#' "fuzz/max_len/$name" | head -1)")
  fi
  if [ -f "fuzz/dicts/$name.dict" ]; then fuzz_args+=("-dict=$root/fuzz/dicts/$name.dict"); fi
  mkdir -p "build-fuzz/corpus/$name"
  fuzz_args+=("$root/build-fuzz/corpus/$name")
  local d
  for d in "fuzz/seeds/$name" "build-fuzz/seeds/$name"; do
    if [ -d "$d" ]; then fuzz_args+=("$root/$d"); fi
  done
}
