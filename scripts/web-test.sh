#!/usr/bin/env bash
# Builds the web build (scripts/web.sh) and checks it:
#   1. the same game: the wasm program run headless under node plays ten levels to a trace
#      equal byte for byte to the desktop program's (--native PATH names it; by default the
#      clang-release build's, else the release build's, built if missing);
#   2. in a browser: tests/web/browser.test.mjs loads the page in Debian's Chromium (through
#      playwright-core, which downloads no browser), plays it with touch events, reloads it and
#      looks at the canvas;
#   3. the sizes a player downloads, raw and gzip.
# Installs what it needs (chromium, npm's playwright-core as pinned in tests/web).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

native=""
jobs="$(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    *) echo "web-test.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

scripts/web.sh --jobs "$jobs"

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
missing=()
for p in chromium npm; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] && ! { command -v npm >/dev/null && command -v chromium >/dev/null; }; then
  echo "== web-test: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- 1. The same game under node as on the desktop ---------------------------------------------
if [ -z "$native" ]; then
  for candidate in build/clang-release/app/longshot build/release/app/longshot; do
    if [ -x "$candidate" ]; then native="$candidate"; break; fi
  done
fi
if [ -z "$native" ]; then
  scripts/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" --target longshot
  native=build/release/app/longshot
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run_args=(--headless --autoplay 10 --seed 1 --trace-no-real-time --content content)
echo "== web-test: ten levels on the desktop ($native) and under node"
"$native" "${run_args[@]}" --data-dir "$work/native-data" --trace "$work/native.jsonl" >"$work/native.out" 2>"$work/native.log"
node --no-experimental-fetch build/web/game/app/longshot-node.js "${run_args[@]}" \
  --data-dir "$work/web-data" --trace "$work/web.jsonl" >"$work/web.out" 2>"$work/web.log"
cat "$work/web.out"
if ! cmp -s "$work/native.jsonl" "$work/web.jsonl"; then
  echo "web-test: the wasm build's trace differs from the desktop build's:" >&2
  diff <(head -c 2000000 "$work/native.jsonl") <(head -c 2000000 "$work/web.jsonl") | head -n 20 >&2 || true
  exit 1
fi
echo "== web-test: the traces are equal ($(wc -l <"$work/web.jsonl") lines)"

# --- 2. In a browser ---------------------------------------------------------------------------
echo "== web-test: the page in Chromium"
(cd tests/web && npm ci --no-audit --no-fund --silent)
(cd tests/web && node --test browser.test.mjs)

# --- 3. What a player downloads ----------------------------------------------------------------
echo "== web-test: sizes"
site=build/web/site
total=0
total_gz=0
for f in index.html shell.js shell.css icon.svg longshot.js longshot.wasm longshot.data; do
  raw=$(stat -c %s "$site/$f")
  gz=$(gzip -9 -c "$site/$f" | wc -c)
  total=$((total + raw))
  total_gz=$((total_gz + gz))
  printf '  %-14s %9d bytes  %9d gzip\n' "$f" "$raw" "$gz"
done
printf '  %-14s %9d bytes  %9d gzip\n' "all" "$total" "$total_gz"

# What a phone downloads before the game can start: the program (wasm and its js) within
# 1.3 MB gzip, everything within 3 MB.
program_gz=$(( $(gzip -9 -c "$site/longshot.wasm" | wc -c) + $(gzip -9 -c "$site/longshot.js" | wc -c) ))
printf '  %-14s %9s        %9d gzip (at most 1300000)\n' "program" "" "$program_gz"
if [ "$program_gz" -gt 1300000 ] || [ "$total_gz" -gt 3000000 ]; then
  echo "web-test: the download is over its budget: program $program_gz bytes gzip (at most 1300000)," \
    "all $total_gz (at most 3000000)" >&2
  exit 1
fi
