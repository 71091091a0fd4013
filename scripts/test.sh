#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test with CTest; then, when Xvfb
# is there, runs the window tests once more on the xcb platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600

if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1; then
  echo "Xvfb not installed: window tests ran off-screen only" >&2
  exit 0
fi
# A home of its own, so the run never touches the user's settings; no
# standard input, so it cannot wait for a terminal.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/runtime"
chmod 700 "$home/runtime"
status=0
for program in "$BUILD_DIR"/tests/e2e_* "$BUILD_DIR"/tests/app_window_keys_test "$BUILD_DIR"/tests/app_screenshots_test; do
  [ -x "$program" ] || continue
  echo "xcb: $(basename "$program")"
  if ! env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" \
      QT_QPA_PLATFORM=xcb KESTRA_TEST_QPA=xcb \
      timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      "$program" --gtest_brief=1 </dev/null; then
    status=1
  fi
done
exit $status
