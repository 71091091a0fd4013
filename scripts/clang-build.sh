#!/usr/bin/env bash
# Configures and builds the whole tree, tests included, with clang into
# build-clang (CLANG_BUILD_DIR), so code that only GCC accepts is caught.
# CLANG_JOBS (default: every CPU) bounds the parallel jobs.
# Installs clang first when it is missing.
#
#   bash scripts/clang-build.sh [--test]
#
# With --test the tests of the clang build run as well. The exit status is
# non-zero when configuring, building or a test failed.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${CLANG_BUILD_DIR:-build-clang}
RUN_TESTS=0
case "${1:-}" in
  "") ;;
  --test) RUN_TESTS=1 ;;
  *) echo "usage: bash scripts/clang-build.sh [--test]" >&2; exit 64 ;;
esac

bash scripts/setup.sh
if ! dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q 'install ok installed'; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: clang" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends clang >/dev/null
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$BUILD_DIR" -j "${CLANG_JOBS:-$(nproc)}"
if [ "$RUN_TESTS" -eq 1 ]; then
  ctest --test-dir "$BUILD_DIR" -j "${CLANG_JOBS:-$(nproc)}" --output-on-failure
fi
