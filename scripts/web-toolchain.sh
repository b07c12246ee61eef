#!/usr/bin/env bash
# The browser build's toolchain, made ready once per machine:
#  - Debian's emscripten (and node-acorn, which its optimiser needs), installed with apt;
#  - SDL2 built for WebAssembly from Debian's SDL2 source package, and pugixml's sources from
#    Debian's pugixml source package (its -dev package ships headers only).
# Sources come through apt (a deb-src entry is added for one `apt-get update`, and the sources file
# is put back byte for byte afterwards), their tarballs are checked against known checksums, and
# the results live in a cache outside the work tree ($MERRYDEN_WEB_CACHE, by default
# ~/.cache/merryden-web), so later runs take no time.
#
# Prints the cache folder on its last line. Exit status: 0 ready; 3 the toolchain cannot be
# installed here (not root and packages missing, or apt cannot fetch); 1 a build failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

SDL_VERSION=2.26.5
SDL_DEB_VERSION=2.26.5+dfsg-1
SDL_ORIG=libsdl2_2.26.5+dfsg.orig.tar.gz
SDL_SHA256=b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3
PUGI_DEB_VERSION=1.13-0.2
PUGI_ORIG=pugixml_1.13.orig.tar.gz
PUGI_SHA256=5c5ad5d7caeb791420408042a7d88c2c6180781bf218feca259fd9d840a888e1
# Bump when the SDL build flags change: the cached build is then made again.
SDL_BUILD_ID="$SDL_DEB_VERSION minsizerel-nojoystick-1"

CACHE="${MERRYDEN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/merryden-web}"
SOURCES=/etc/apt/sources.list.d/debian.sources
export NODE_PATH=/usr/share/nodejs # emcc's optimiser needs acorn, which Debian installs there

cannot() {
    echo "web toolchain: $*" >&2
    echo "$CACHE"
    exit 3
}

ensure_web_packages() {
    local missing
    missing=$(merryden_missing_packages "${MERRYDEN_WEB_PACKAGES[@]}")
    [ -z "$missing" ] && return 0
    [ "$(id -u)" -eq 0 ] || cannot "missing Debian packages: $missing (run as root to install them)"
    echo "Installing: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    for _ in 1 2 3 4 5 6; do # another apt may hold the lock for a while
        if apt-get update -q >&2 && apt-get install -y -q $missing >&2; then return 0; fi
        sleep 20
    done
    cannot "apt-get could not install: $missing"
}

check_sum() { # file sha256
    local got
    got=$(sha256sum "$1" | cut -d' ' -f1)
    if [ "$got" != "$2" ]; then
        echo "web toolchain: $1 has checksum $got, expected $2; removed" >&2
        rm -f "$1"
        return 1
    fi
}

# Fetches the two source packages through apt with a deb-src entry added for the occasion.
fetch_sources() {
    local dl="$CACHE/download"
    mkdir -p "$dl"
    if [ -f "$dl/$SDL_ORIG" ] && [ -f "$dl/$PUGI_ORIG" ]; then return 0; fi
    [ "$(id -u)" -eq 0 ] || cannot "fetching Debian source packages needs root (apt-get update)"
    [ -f "$SOURCES" ] || cannot "no $SOURCES to add a deb-src entry to"
    local saved
    saved=$(mktemp)
    cp -p "$SOURCES" "$saved"
    # Whatever happens next, the sources file goes back as it was and apt forgets deb-src.
    trap 'cp -p "'"$saved"'" "'"$SOURCES"'"; rm -f "'"$saved"'"; apt-get update -q >/dev/null 2>&1 || true' EXIT
    if ! grep -q '^Types:.*deb-src' "$SOURCES"; then
        sed -i 's/^Types: deb$/Types: deb deb-src/' "$SOURCES"
    fi
    local ok=0
    for _ in 1 2 3 4 5 6; do
        if apt-get update -q >&2 &&
            (cd "$dl" && apt-get source --download-only "libsdl2=$SDL_DEB_VERSION" "pugixml=$PUGI_DEB_VERSION" >&2); then
            ok=1
            break
        fi
        sleep 20
    done
    cp -p "$saved" "$SOURCES"
    rm -f "$saved"
    trap - EXIT
    apt-get update -q >/dev/null 2>&1 || true
    [ "$ok" = 1 ] || cannot "apt-get source could not fetch libsdl2 $SDL_DEB_VERSION and pugixml $PUGI_DEB_VERSION"
}

unpack() { # name dsc orig sha256 -> $CACHE/src/name
    local name=$1 dsc=$2 orig=$3 sum=$4
    [ -d "$CACHE/src/$name" ] && return 0
    check_sum "$CACHE/download/$orig" "$sum" || cannot "the $name source tarball is not the expected one"
    mkdir -p "$CACHE/src"
    rm -rf "$CACHE/src/$name.tmp"
    # dpkg-source applies Debian's patches; it cannot verify the signature (apt checked the files).
    dpkg-source --no-check -x "$CACHE/download/$dsc" "$CACHE/src/$name.tmp" >&2
    mv "$CACHE/src/$name.tmp" "$CACHE/src/$name"
}

build_sdl() {
    local prefix="$CACHE/sdl2" stamp="$CACHE/sdl2/.built"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$SDL_BUILD_ID" ]; then return 0; fi
    echo "Building SDL2 $SDL_VERSION for WebAssembly (once per machine, about 4 minutes)..." >&2
    rm -rf "$prefix" "$CACHE/sdl2-build"
    emcmake cmake -S "$CACHE/src/sdl2" -B "$CACHE/sdl2-build" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF >&2
    emmake cmake --build "$CACHE/sdl2-build" -j"$(merryden_jobs)" >&2
    cmake --install "$CACHE/sdl2-build" >&2
    echo "$SDL_BUILD_ID" >"$stamp"
}

ensure_web_packages
# Two runs at once (./test and ./play --web) would unpack and build into the same folders and leave
# a broken cache: the second waits here until the first is done (the lock goes when it exits).
mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
if ! flock -n 9; then
    echo "web toolchain: another run is preparing $CACHE; waiting for it" >&2
    flock 9
fi
command -v emcc >/dev/null || cannot "emcc is not on PATH"
fetch_sources
unpack sdl2 "libsdl2_$SDL_DEB_VERSION.dsc" "$SDL_ORIG" "$SDL_SHA256"
unpack pugixml "pugixml_$PUGI_DEB_VERSION.dsc" "$PUGI_ORIG" "$PUGI_SHA256"
build_sdl || {
    echo "web toolchain: the SDL2 build failed" >&2
    exit 1
}
echo "$CACHE"
