#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with Clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a given time, a few at once.
#
#   scripts/fuzz.sh [SECONDS] [JOBS] [TARGET...]
#   scripts/fuzz.sh --short          every target for 10 s, 4 at once: about half a minute
#                                    of fuzzing, for every change (CI)
#
# SECONDS per target (default 300), JOBS targets at once (default 3), TARGETs by name
# (default all: content scene_activation wav png saved_progress key_value input_script
# clip). Each target
# starts from its committed seeds and crash inputs (tests/fuzz/corpus, tests/fuzz/crashes)
# and grows its own corpus in build/fuzz/corpus/<target>; whatever breaks lands in
# build/fuzz/findings/<target>/ (copy it to tests/fuzz/crashes/<target>/ once it is fixed,
# so the replay test keeps it fixed). Prints executions and coverage per target; exits
# non-zero when any target found a crash, a leak, a time-out or an out-of-memory.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--short" ]; then
  shift
  set -- 10 4 "$@"
fi
seconds=${1:-300}
jobs=${2:-3}
shift $(( $# < 2 ? $# : 2 ))
all_targets=(content scene_activation wav png saved_progress key_value input_script clip)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

scripts/install-deps.sh --fuzz

build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLONGSHOT_SANITIZE=ON -DLONGSHOT_FUZZ=ON -DLONGSHOT_BUILD_TESTS=OFF -DLONGSHOT_WERROR=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-6}" --target "${targets[@]/#/fuzz_}"

run_one() {
  local target=$1 seconds=$2 build=$3
  local corpus=$build/corpus/$target findings=$build/findings/$target log=$build/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  for kind in corpus crashes; do
    if [ -d "tests/fuzz/$kind/$target" ]; then cp -n "tests/fuzz/$kind/$target"/* "$corpus"/ 2>/dev/null || true; fi
  done
  local dict=()
  case $target in content|scene_activation|clip) dict=(-dict=tests/fuzz/content.dict) ;; esac
  # -timeout: one input taking 25 s is a finding (wall-clock, so with room for a busy machine); -rss_limit_mb also caps single allocations.
  "$build/tests/fuzz/fuzz_$target" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=25 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || true
}
export -f run_one
# The harnesses write and flush small files by the thousand: a memory-backed folder keeps
# the disk out of the measurement where there is one.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build"

status=0
printf '\n%-18s %14s %10s %10s %8s %s\n' target executions exec/s coverage features findings
for target in "${targets[@]}"; do
  log=$build/logs/$target.log
  runs=$(grep -oE 'stat::number_of_executed_units:[[:space:]]*[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  rate=$(grep -oE 'stat::average_exec_per_sec:[[:space:]]*[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  found=$(find "$build/findings/$target" -type f | wc -l)
  printf '%-18s %14s %10s %10s %8s %s\n' "$target" "$runs" "$rate" "${cov:-?}" "${ft:-?}" "$found"
  if [ "$found" -ne 0 ] || grep -qE '^==[0-9]+==ERROR|^SUMMARY' "$log"; then
    status=1
    echo "  $target: see $log and $build/findings/$target/" >&2
  fi
done
exit $status
