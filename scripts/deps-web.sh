#!/usr/bin/env bash
# The libraries of the browser build, from Debian's own source packages, built once with emscripten.
# Usage: scripts/deps-web.sh            (prints the folder the libraries are installed in, last line)
#
# Installs emscripten and what the build needs (Debian packages, only those missing), fetches the source
# packages of SDL2, SDL2_image, SDL2_ttf, FreeType, HarfBuzz, SDL2_mixer and SQLite from the Debian
# archive this machine uses (a private deb-src list under the cache: the system's apt settings are left
# as they are), and builds each for the web into
#   ${SEATMATES_WEB_DEPS:-${XDG_CACHE_HOME:-~/.cache}/seatmates/web-deps}/<versions>/prefix
# The folder name carries the source versions, the emscripten version and the recipe number, so a
# new version (or a new recipe below) builds again and an unchanged one is never built twice. Nothing is downloaded from
# anywhere but the Debian archive.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Raise when the way the libraries are built below changes: they are then built again.
recipe=1
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 4 ] && jobs=4

# ---- Debian packages: the compiler, its optimiser's JavaScript parser, dpkg-source, the SQLite amalgamation
pkgs=(emscripten node-acorn dpkg-dev tcl cmake ninja-build make nlohmann-json3-dev libcli11-dev fonts-dejavu-core
      ca-certificates python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
      echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >&2
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
export NODE_PATH=/usr/share/nodejs  # emscripten's optimiser finds Debian's acorn there
# A job of ours may have the shared compiler cache on: emscripten's configure checks do not mix with it.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

cache=${SEATMATES_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/seatmates/web-deps}
mkdir -p "$cache"

# ---- A private apt source list for the source packages (the suites of this machine's archive)
aptdir=$cache/apt
mkdir -p "$aptdir/etc" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$aptdir/etc/sources.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$aptdir/etc"
          -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache" -o Debug::NoLocking=1
          -o APT::Sandbox::User=root)
sources=(libsdl2 libsdl2-image libsdl2-ttf freetype harfbuzz libsdl2-mixer sqlite3)
version_of() { apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n1; }
# The lists are refreshed once a day at most.
if [ -z "$(find "$aptdir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -n1)" ]; then
  echo "Reading the Debian source lists" >&2
  apt-get "${apt_opts[@]}" -qq update >&2
fi
versions=""
for s in "${sources[@]}"; do
  v=$(version_of "$s")
  [ -n "$v" ] || { echo "error: the Debian archive has no source package $s" >&2; exit 1; }
  versions+="$s=$v "
done
emver=$(emcc --version 2>/dev/null | head -n1 | sed 's/.* \([0-9][0-9.]*\) .*/\1/')
key=$(printf '%s emcc=%s recipe=%s' "$versions" "$emver" "$recipe" | sha256sum | cut -c1-16)
root=$cache/$key
prefix=$root/prefix
if [ -f "$root/done" ]; then
  echo "$prefix"
  exit 0
fi

echo "Building the browser build's libraries once ($versions emcc $emver) into $root" >&2
rm -rf "$root"
mkdir -p "$root/src" "$root/build" "$prefix/lib" "$prefix/include"
log=$root/build.log
(cd "$root/src" && apt-get "${apt_opts[@]}" -qq source --download-only "${sources[@]}" >>"$log" 2>&1)
for dsc in "$root"/src/*.dsc; do
  (cd "$root/src" && dpkg-source --no-check -x "$dsc" >>"$log" 2>&1)
done
srcdir() { find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }

step() { echo "  $1" >&2; }
cmake_lib() {  # name source-dir cmake-options...
  local name=$1 dir=$2
  shift 2
  step "$name"
  if ! { emcmake cmake -S "$dir" -B "$root/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
           -DBUILD_SHARED_LIBS=OFF "$@" &&
         cmake --build "$root/build/$name" -j "$jobs" && cmake --install "$root/build/$name"; } >>"$log" 2>&1; then
    echo "error: building $name for the web failed; the log is $log" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

cmake_lib SDL2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_lib freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib harfbuzz "$(srcdir harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
cmake_lib SDL2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
# Pictures are our own SVG files (nanosvg, inside SDL_image); nothing else is decoded.
img_off=()
for f in AVIF GIF JPG JXL LBM PCX PNG PNM QOI TGA TIF WEBP XCF XPM XV; do img_off+=("-DSDL2IMAGE_$f=OFF"); done
cmake_lib SDL2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BMP=ON "${img_off[@]}"
# Sounds are synthesised by the game and handed over as WAVE data.
cmake_lib SDL2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON

# SQLite: the amalgamation is made by its own build (tclsh), then compiled once with emcc. Without a
# write-ahead log: the browser keeps files in memory and copies them whole to its storage after a save,
# so the rollback journal is what keeps a save whole there.
step SQLite
sq=$root/build/sqlite
mkdir -p "$sq"
if ! { (cd "$sq" && "$(srcdir sqlite3)/configure" --disable-tcl && make -j "$jobs" sqlite3.c) &&
       emcc -O2 -c "$sq/sqlite3.c" -o "$sq/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
         -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_WAL &&
       emar rcs "$prefix/lib/libsqlite3.a" "$sq/sqlite3.o" && cp "$sq/sqlite3.h" "$prefix/include/"; } >>"$log" 2>&1; then
  echo "error: building SQLite for the web failed; the log is $log" >&2
  tail -n 30 "$log" >&2
  exit 1
fi

# Header-only libraries come from the Debian packages as they are, beside the others.
cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$prefix/share/cmake/"

rm -rf "$root/src" "$root/build"  # the installed libraries are all that is kept
echo "$versions emcc=$emver" >"$root/done"
# Older builds of other versions go.
find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name apt ! -name "$key" -exec rm -rf {} +
echo "$prefix"
