#!/usr/bin/env bash
# One command from a fresh checkout to a full test run: installs what is missing,
# builds the debug configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test. Extra arguments go to ctest (for example -R Tween).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset debug
cmake --build --preset debug
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --preset debug -j "$(nproc)" "$@"
