#!/usr/bin/env bash
# Builds and runs every benchmark program; figures go to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
for b in "$BUILD_DIR"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  runner=()
  # The start-up figure in a real X11 window needs an X server: without one,
  # a private Xvfb for that program alone.
  if [ "$(basename "$b")" = startup_bench ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")
  fi
  "${runner[@]}" "$b" --benchmark_min_time=0.2 "$@"
done
echo "== order_figures (start-up, parallel batches, syncs, peak memory)"
bash bench/order_figures.sh "$BUILD_DIR"
