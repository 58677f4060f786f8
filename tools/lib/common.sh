# Shared by tools/run and tools/test: the packages the build needs, installed
# when missing, and the configure step of the main build.

QV_PACKAGES=(
  cmake ninja-build g++ lld pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  binutils-sh4-linux-gnu gcc-12-sh4-linux-gnu
  binutils-arm-none-eabi gcc-arm-none-eabi
  zlib1g-dev liblzma-dev libflac-dev libzstd-dev
  libasmjit-dev
  clang libclang-rt-14-dev
  libsdl2-dev locales
  libcurl4 ca-certificates python3 openssl zenity
  coturn
  libpng-dev xvfb xdotool iso-flags-png-320x240
  liblitehtml-dev libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers glslc glslang-tools
)

qv_install_deps() {
  local missing=()
  local p
  for p in "${QV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

qv_jobs() {
  nproc 2>/dev/null || echo 4
}

# qv_configure DIR [cmake options...]
qv_configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# qv_leftovers STAGE: names and ends every process still running that the
# tests started (marked by QV_TEST_RUN, or naming a path under build*/tests/);
# fails when there was one.
qv_leftovers() {
  python3 tools/lib/leftovers.py --stage "$1" --token "${QV_TEST_RUN:-}" --root "$PWD"
}
