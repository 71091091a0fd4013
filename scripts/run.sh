#!/usr/bin/env bash
# Sets up the machine, builds, and starts the main job on the bundled chip data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR"/bin/kestra-chips "$@"
