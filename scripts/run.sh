#!/usr/bin/env bash
# Sets up the machine, builds, and starts KestraDesk on the bundled chip data.
# Without a display it says so and tells how to start the program off-screen,
# and ends successfully: a machine without a screen is no error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so KestraDesk cannot show its window."
  echo "To start it off-screen, driven by a scripted user (see README.md, \"Running KestraDesk\"):"
  echo "  QT_QPA_PLATFORM=offscreen KESTRADESK_UI_SCRIPT=<script> $BUILD_DIR/bin/KestraDesk"
  exit 0
fi
exec "$BUILD_DIR"/bin/KestraDesk "$@"
