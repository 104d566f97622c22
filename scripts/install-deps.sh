#!/usr/bin/env bash
# Installs the Debian packages that building and testing Longshot needs (xvfb and xauth: the
# virtual display the window test opens its window on, through xvfb-run).
# Safe to run again: packages already present are left alone.
# Works as root or through sudo. With --fuzz, also what scripts/fuzz.sh needs (Clang and
# libFuzzer); the normal build does not use them.
set -euo pipefail

packages=(
  g++ clang cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libbullet-dev librecast-dev libstb-dev libsdl2-dev libsdl2-mixer-dev
  libepoxy-dev libgl1-mesa-dri libegl1 libegl-mesa0 libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  xvfb xauth
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages already installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
