# Shared by scripts/run, scripts/test and scripts/package: installs the Debian packages the build,
# the tests and the package need (dpkg-dev and file for CPack's dependency list, desktop-file-utils
# and appstream for validating the menu entry and the metainfo, python3 for the level maker and its
# check of the shipped levels).
# As root it runs apt-get; otherwise it prints the one line to run and stops.
vb_packages=(cmake g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libbox2d-dev
             libsqlite3-dev libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
             fonts-dejavu-core xvfb xauth
             desktop-file-utils appstream dpkg-dev file time python3)
# The fuzz targets' compiler and libFuzzer (scripts/fuzz, .ci/run).
vb_fuzz_packages=(clang libclang-rt-14-dev)

# The ARM64 cross build (scripts/cross-arm64): the cross compiler, the user-mode emulator that runs
# its programs here, and the arm64 copies of the libraries we link (all Multi-Arch: same, so they
# sit beside the native ones; apt moves the native copies to the same point release). SDL_mixer's
# MIDI library wants either JACK; the native side gets libjack-dev, and the two arm64 JACKs
# cannot both sit beside it, so the same one is named here or apt finds no solution.
vb_arm64_packages=(crossbuild-essential-arm64 qemu-user-static
                   libsdl2-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-mixer-dev:arm64 libsdl2-image-dev:arm64
                   libbox2d-dev:arm64 libsqlite3-dev:arm64 libcurl4-openssl-dev:arm64
                   libgtest-dev:arm64 libgmock-dev:arm64 libjack-dev:arm64)

vb_install_deps() {  # vb_install_deps [more packages...]
  local missing=()
  for p in "${vb_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another build on the machine may be installing too: wait for dpkg's lock instead of failing.
    apt-get update -qq && apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 \
      "${missing[@]}" >/dev/null
  else
    echo "missing packages; run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

vb_build() {  # vb_build DIR [cmake args...]
  local dir=$1; shift
  cmake -S "$vb_root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

vb_install_arm64_deps() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "the arm64 architecture is not enabled; run:"
      echo "  sudo dpkg --add-architecture arm64 && sudo apt-get update"
      exit 1
    fi
    dpkg --add-architecture arm64
  fi
  vb_install_deps "${vb_arm64_packages[@]}"
}
