#!/usr/bin/env bash
# Builds Longshot for phone browsers (WebAssembly + WebGL 2) and writes a static site to
# build/web/site: the page, the program, and the content packed beside it.
#
#   scripts/web.sh                     install what is missing, build the libraries (once), the
#                                      game and the site
#   scripts/web.sh --serve [PORT]      ... then serve the site on 127.0.0.1 (default port 8080)
#   scripts/web.sh --serve [PORT] --host ADDR
#                                      serve it on ADDR instead (0.0.0.0: every address of this
#                                      machine, so that a phone on the same network can open it)
#   scripts/web.sh --jobs N            build with N jobs (default: the machine's cores)
#
# The libraries (Bullet, Recast/Detour, SDL2, SDL2_mixer) are built from the distribution's own
# source packages with emscripten into build/web/deps; nothing of theirs is kept in the
# repository, and no emscripten port is used.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

serve=false
port=8080
host=127.0.0.1
jobs="$(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
    --serve)
      serve=true
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port="$2"; shift; fi ;;
    --host)
      [ $# -gt 1 ] || { echo "web.sh: --host needs an address" >&2; exit 2; }
      host="$2"; shift ;;
    --jobs)
      [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]] || { echo "web.sh: --jobs needs a number" >&2; exit 2; }
      jobs="$2"; shift ;;
    -h|--help)
      sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *)
      echo "web.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then echo "web.sh: port $port is not from 1 to 65535" >&2; exit 2; fi

web="$root/build/web"
deps="$web/deps"
prefix="$deps/prefix"
site="$web/site"
export NODE_PATH=/usr/share/nodejs   # Debian's emscripten finds acorn there
stamp() { echo "== web: $* ($((SECONDS)) s)"; }

# --- What the build needs --------------------------------------------------------------------
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "web.sh: installing needs root or sudo" >&2; exit 1; }
  as_root=(sudo)
fi
packages=(emscripten nodejs cmake ninja-build python3 dpkg-dev libglm-dev nlohmann-json3-dev libstb-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  stamp "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- The libraries, from the distribution's source packages, once ---------------------------
sources=(bullet recastnavigation libsdl2 libsdl2-mixer)
deps_stamp="$prefix/.built"
if [ ! -f "$deps_stamp" ]; then
  mkdir -p "$deps/src" "$deps/build"
  # apt-get source needs a deb-src entry; one is derived from the machine's own sources.
  if ! (cd "$deps/src" && apt-get source --download-only -q "${sources[@]}" >/dev/null 2>&1); then
    stamp "adding a source entry for the distribution's packages"
    list=/etc/apt/sources.list.d/longshot-deb-src
    if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
      for f in /etc/apt/sources.list.d/*.sources; do
        grep -q '^Types:.*deb-src' "$f" || sed 's/^Types: deb$/Types: deb-src/' "$f"
        echo
      done | "${as_root[@]}" tee "$list.sources" >/dev/null
    fi
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | "${as_root[@]}" tee "$list.list" >/dev/null
    fi
    "${as_root[@]}" apt-get update -q
    (cd "$deps/src" && apt-get source --download-only -q "${sources[@]}")
  fi
  (cd "$deps/src" && for dsc in *.dsc; do
     name="${dsc%%_*}"
     [ -d "$name" ] || dpkg-source -q -x "$dsc" "$name" >/dev/null 2>&1
   done)
  src_of() { echo "$deps/src/$1/"; }
  emcmake_build() {  # name source-dir cmake-args...
    local name="$1" srcdir="$2"; shift 2
    stamp "building $name for the web"
    emcmake cmake -S "$srcdir" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build/$name.log" 2>&1 ||
      { tail -n 30 "$deps/build/$name.log"; echo "web.sh: configuring $name failed (log: $deps/build/$name.log)" >&2; exit 1; }
  }
  mkdir -p "$prefix/lib" "$prefix/include"

  emcmake_build bullet "$(src_of bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
  cmake --build "$deps/build/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics >>"$deps/build/bullet.log" 2>&1
  for lib in LinearMath BulletCollision BulletDynamics; do
    cp "$deps/build/bullet/src/$lib/lib$lib.a" "$prefix/lib/"
  done
  (cd "$(src_of bullet)src" && find LinearMath BulletCollision BulletDynamics btBulletCollisionCommon.h \
     btBulletDynamicsCommon.h -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)

  emcmake_build recast "$(src_of recastnavigation)" -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
  cmake --build "$deps/build/recast" -j "$jobs" >>"$deps/build/recast.log" 2>&1
  cmake --install "$deps/build/recast" >>"$deps/build/recast.log" 2>&1

  # SDL2 with its own emscripten video, touch and Web Audio back ends; without threads.
  emcmake_build sdl2 "$(src_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF
  cmake --build "$deps/build/sdl2" -j "$jobs" >>"$deps/build/sdl2.log" 2>&1
  cmake --install "$deps/build/sdl2" >>"$deps/build/sdl2.log" 2>&1

  # SDL2_mixer for WAV only: the game's sounds are WAV.
  emcmake_build sdl2_mixer "$(src_of libsdl2-mixer)" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
  cmake --build "$deps/build/sdl2_mixer" -j "$jobs" >>"$deps/build/sdl2_mixer.log" 2>&1
  cmake --install "$deps/build/sdl2_mixer" >>"$deps/build/sdl2_mixer.log" 2>&1

  # The header-only libraries through links to their folders, not the system include folder.
  mkdir -p "$prefix/include/links"
  for header in glm nlohmann stb; do ln -sfn "/usr/include/$header" "$prefix/include/links/$header"; done
  (cd "$deps/src" && ls *.dsc) >"$deps_stamp"
  stamp "libraries built"
fi

# --- The game and the site --------------------------------------------------------------------
stamp "building the game"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
game="$web/game/app"
rm -rf "$site.new"
mkdir -p "$site.new"
cp web/index.html web/shell.js web/shell.css web/icon.svg "$site.new/"
cp "$game/longshot.js" "$game/longshot.wasm" "$game/longshot.data" "$site.new/"
rm -rf "$site"
mv "$site.new" "$site"
stamp "site written to $site"
for f in longshot.wasm longshot.js longshot.data; do
  printf '  %-14s %9d bytes, %9d gzip\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9 -c "$site/$f" | wc -c)"
done

if $serve; then
  echo "== web: serving $site at http://$host:$port/ (Ctrl-C stops)"
  if [ "$host" != 127.0.0.1 ] && [ "$host" != localhost ]; then
    echo "   on a phone on the same network, open http://<this machine's address>:$port/"
  fi
  exec python3 -m http.server "$port" --bind "$host" --directory "$site"
fi
