#!/usr/bin/env bash
# One command from a fresh checkout to a running game: installs what is missing, builds the
# release configuration and starts longshot. Arguments go to the game (for example
# --window 1920x1080, --fullscreen, or --headless --screenshot shot.png); paths in them are
# taken from the folder the command is run in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

(
  cd "$root"
  scripts/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target longshot
)
exec "$root/build/release/app/longshot" "$@"
