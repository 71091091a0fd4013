#!/usr/bin/env bash
# Sets up the machine, builds, and starts KestraDesk on the bundled chip data.
# Without a display it makes the bundled sample order with kestra-order under
# $BUILD_DIR/sample-order/, prints its JSON summary and says where the files are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
# Only what is run below (and the modules and data they load), not the tests
# or the benchmarks.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target KestraDesk kestra-order
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: the bundled sample order (data/samples) is made without a
  # window, by the order tool that runs the same dialogs headless.
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): making the bundled sample order without a window."
  ORDER_DIR=$BUILD_DIR/sample-order
  mkdir -p "$ORDER_DIR"
  "$BUILD_DIR"/bin/kestra-order make --chip VX31A64D --form "$ORDER_DIR/sample.frm" \
    --aprom data/samples/app.bin --ldrom data/samples/ldrom.bin --dataflash data/samples/dataflash.bin \
    --customer "Sample Customer" --code 0001 --options data/samples/sample-order.ini --overwrite --json
  echo "The sample order is in $ORDER_DIR: sample.frm (form file), sample.7z (images) and sample_Readme.txt."
  echo "KestraDesk itself needs a display; to start it off-screen with a scripted user (README.md, \"Running KestraDesk\"):"
  echo "  QT_QPA_PLATFORM=offscreen KESTRADESK_UI_SCRIPT=<script> $BUILD_DIR/bin/KestraDesk"
  exit 0
fi
exec "$BUILD_DIR"/bin/KestraDesk "$@"
