# Shared by scripts/run, scripts/test and scripts/package: installs the Debian packages the build,
# the tests and the package need (dpkg-dev and file for CPack's dependency list, desktop-file-utils
# and appstream for validating the menu entry and the metainfo).
# As root it runs apt-get; otherwise it prints the one line to run and stops.
vb_packages=(cmake g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libbox2d-dev
             libsqlite3-dev libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
             fonts-dejavu-core xvfb xauth
             desktop-file-utils appstream dpkg-dev file time)
# The fuzz targets' compiler and libFuzzer (scripts/fuzz, .ci/run).
vb_fuzz_packages=(clang libclang-rt-14-dev)

vb_install_deps() {  # vb_install_deps [more packages...]
  local missing=()
  for p in "${vb_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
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
