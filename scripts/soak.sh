#!/usr/bin/env bash
# The soak test: builds the debug configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# and lets the bot play 200 levels in one process, checking that resident memory from the
# twentieth level to the last grows by less than 5 %. LEVELS (first argument) plays fewer,
# for a shorter check in CI: scripts/soak.sh 40.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset debug
cmake --build --preset debug --target longshot_soak
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
[ -n "${1:-}" ] && export LONGSHOT_SOAK_LEVELS="$1"
ctest --preset soak
