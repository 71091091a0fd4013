#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (ASan and UBSan) and
# runs each for SECONDS (default 60), at most FUZZ_JOBS (default 4) at once.
# Installs clang and its run-time libraries first when they are missing.
#
#   bash scripts/fuzz.sh [SECONDS]
#
# FUZZ_BUILD_DIR (default build-fuzz) holds the build, the growing corpora
# (fuzz-corpus/<target>) and the logs (fuzz-logs/<target>.log); crash inputs
# are written there too. The exit status is non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_JOBS:-4}
TARGETS=(fuzz_container fuzz_chipstore fuzz_customername fuzz_template fuzz_orderform fuzz_optionsfile
         fuzz_orderfolder fuzz_intelhex fuzz_srecord fuzz_elf)

if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || [ "$SECONDS_EACH" -lt 1 ]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2
  exit 64
fi

bash scripts/setup.sh
missing=()
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTRA_BUILD_FUZZERS=ON -DKESTRA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${TARGETS[@]}"

BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
LOGS="$BUILD_DIR/fuzz-logs"
mkdir -p "$LOGS"
seeds_of() {
  case "$1" in
    fuzz_container) echo "-seed_inputs=$BUILD_DIR/bin/ChipProperty.cfg" ;;
    fuzz_chipstore) echo "-seed_inputs=$PWD/data/ChipProperty.ini,$BUILD_DIR/bin/ChipProperty.cfg" ;;
    fuzz_template|fuzz_orderform) echo "-seed_inputs=$(ls -d "$PWD"/data/templates/Form* | paste -sd, -)" ;;
    *) echo "" ;;
  esac
}

run_one() {
  local target=$1
  local corpus="$BUILD_DIR/fuzz-corpus/$target"
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  "$BUILD_DIR/fuzz/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$LOGS/$target-" $(seeds_of "$target") \
    "$corpus" "$PWD/tests/fuzz/seeds/${target#fuzz_}" >"$LOGS/$target.log" 2>&1
}

failed=0
pids=()
names=()
for target in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  run_one "$target" &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do
  target=${names[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$LOGS/$target.log" | grep -o '[0-9]*$' || echo "?")
  corpus=$(ls "$BUILD_DIR/fuzz-corpus/$target" | wc -l)
  printf '%-20s %-7s %12s executions  %6s corpus files  (log: %s)\n' "$target" "$result" "${runs:-?}" "$corpus" \
    "$LOGS/$target.log"
done
exit $failed
