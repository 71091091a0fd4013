#!/usr/bin/env bash
# Builds and runs every benchmark program; figures go to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
for b in "$BUILD_DIR"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
echo "== order_figures (start-up, parallel batches, syncs, peak memory)"
bash bench/order_figures.sh "$BUILD_DIR"
