#!/usr/bin/env bash
# Fails when a ctest log lists a skipped test that the README does not explain. CI runs it on
# the log of each suite: a test that skips there (a missing display, a missing OpenGL context)
# tests nothing, so a skip must be named, with its reason, in the README's "Tests that may
# skip" section.
#   scripts/check-skips.sh CTEST_LOG [README]
set -euo pipefail
log="$1"
readme="${2:-$(dirname "$0")/../README.md}"

# The explained skips: the backticked names opening the items of that section.
explained="$(awk '/^#+ Tests that may skip/ { inside = 1; next } /^#/ { inside = 0 } inside' "$readme" |
  sed -nE 's/^- `([^`]+)`.*/\1/p')"
status=0
while IFS= read -r name; do
  if [ -n "$explained" ] && grep -qxF "$name" <<<"$explained"; then
    echo "check-skips: skipped, as the README explains: $name"
  else
    echo "check-skips: $name skipped, and the README's \"Tests that may skip\" does not say why" >&2
    status=1
  fi
done < <(sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' "$log")
exit "$status"
