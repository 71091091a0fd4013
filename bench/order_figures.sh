#!/usr/bin/env bash
# Whole-process figures of kestra-order that Google Benchmark does not take:
# start-up (--version against a bare QCoreApplication program, farm-bench,
# paired runs), N batches in parallel against one, the syncs of one order
# (strace) and the peak memory of one order's processes (/usr/bin/time -v).
# Usage: bench/order_figures.sh [BUILD_DIR] [ORDERS_PER_BATCH]
set -euo pipefail
BUILD_DIR=$(cd "${1:-build}" && pwd)
ORDERS=${2:-20}
PARALLEL=5
TOOL="$BUILD_DIR/bin/kestra-order"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# VX43F256C's largest images, random.
python3 - "$WORK" "$ORDERS" "$PARALLEL" <<'PY'
import json, os, random, sys
work, orders, parallel = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(12345)
sizes = {"app.bin": 0x3F000, "ldrom.bin": 0x2000, "data.bin": 0x1000, "spi.bin": 0x100000}
for name, size in sizes.items():
    with open(os.path.join(work, name), "wb") as f:
        f.write(rng.randbytes(size))
with open(os.path.join(work, "options.ini"), "w") as f:
    f.write("[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=0003F000\n")
for b in range(parallel):
    os.makedirs(os.path.join(work, f"out{b}"))
    with open(os.path.join(work, f"batch{b}.jsonl"), "w") as f:
        for i in range(orders):
            f.write(json.dumps({"chip": "VX43F256C", "form": os.path.join(work, f"out{b}", f"o{i}.frm"),
                                "aprom": os.path.join(work, "app.bin"), "ldrom": os.path.join(work, "ldrom.bin"),
                                "dataflash": os.path.join(work, "data.bin"), "spiflash": os.path.join(work, "spi.bin"),
                                "customer": "Bench", "code": "0001", "options": os.path.join(work, "options.ini"),
                                "overwrite": True}) + "\n")
PY
MAKE=("$TOOL" make -q --chip VX43F256C --form "$WORK/out0/one.frm" --aprom "$WORK/app.bin" --ldrom "$WORK/ldrom.bin"
      --dataflash "$WORK/data.bin" --spiflash "$WORK/spi.bin" --customer Bench --code 0001
      --options "$WORK/options.ini" --overwrite)

echo "== --version against a bare QCoreApplication program"
farm-bench -n 30 --vs "$BUILD_DIR/bench/bare_qt_core" -- "$TOOL" --version

echo "== one batch of $ORDERS orders against $PARALLEL in parallel (scaling = $PARALLEL x one / parallel)"
cat > "$WORK/parallel.sh" <<SH
#!/bin/sh
for b in \$(seq 0 $((PARALLEL - 1))); do "$TOOL" batch "$WORK/batch\$b.jsonl" >/dev/null & done
wait
SH
chmod +x "$WORK/parallel.sh"
farm-bench -n 3 --timeout 1200 --vs "$TOOL batch $WORK/batch0.jsonl" -- "$WORK/parallel.sh"

echo "== syncs of one order"
strace -f -c -e trace=fsync,fdatasync,syncfs,sync_file_range "${MAKE[@]}" 2>&1 | tail -n +1

echo "== peak memory of one order (the tool, then the archiver it runs)"
/usr/bin/time -v "${MAKE[@]}" 2>&1 | grep -E "Maximum resident"
