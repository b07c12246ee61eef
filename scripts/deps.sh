# Shared by ./play and ./test: make sure the Debian packages the build needs are present.
# As root, missing packages are installed (apt-get update once, then apt-get install -y);
# otherwise the missing ones are named and the command stops.

MERRYDEN_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libstb-dev libpugixml-dev nlohmann-json3-dev
)
# The install test checks the desktop entry and the AppStream metainfo with their validators;
# clang and its libFuzzer runtime build the fuzz targets (scripts/fuzz.sh).
MERRYDEN_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream
  clang libclang-rt-14-dev)
MERRYDEN_CHECK_PACKAGES=(clang-format) # scripts/format.sh --check in CI

merryden_missing_packages() {
  local pkg missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  echo "${missing[@]}"
}

merryden_ensure_packages() {
  local missing
  missing=$(merryden_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q $missing
  else
    echo "These Debian packages are missing: $missing"
    echo "Install them with: sudo apt-get install -y $missing"
    exit 1
  fi
}

merryden_jobs() {
  nproc 2>/dev/null || echo 2
}

# The browser build (scripts/web-toolchain.sh) and its test in a real browser.
MERRYDEN_WEB_PACKAGES=(emscripten node-acorn dpkg-dev cmake make)
MERRYDEN_WEB_TEST_PACKAGES=(chromium)
