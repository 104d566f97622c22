#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks.
# Extra arguments go to the benchmark binary (for example --benchmark_filter=Tween).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
build/release/bench/longshot_bench "$@"
