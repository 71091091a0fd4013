#!/usr/bin/env bash
# Whole-process figures of kestra-order that Google Benchmark does not take:
# start-up (--version against a bare QCoreApplication program, hyperfine),
# N batches in parallel against one, the syncs of one order (strace) and the
# peak memory of one order's processes (/usr/bin/time -v).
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

# hyperfine's medians of two commands and the first's over the second's.
# With a fourth argument N, also N x the second's time over the first's (the
# scaling of N runs at once against one).
compare() {
  local runs=$1 first=$2 second=$3 times=${4:-0}
  hyperfine -N --style basic -w 1 -r "$runs" --export-json "$WORK/times.json" "$first" "$second" >/dev/null
  python3 - "$WORK/times.json" "$first" "$second" "$times" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
a, b = (r["median"] * 1000 for r in runs)
print(f"{sys.argv[2]}: {a:.2f} ms\n{sys.argv[3]}: {b:.2f} ms\nratio {a / b:.3f}")
if int(sys.argv[4]):
    print(f"scaling {int(sys.argv[4]) * b / a:.2f}")
PY
}

echo "== --version against a bare QCoreApplication program"
compare 40 "$TOOL --version" "$BUILD_DIR/bench/bare_qt_core"

echo "== $PARALLEL batches of $ORDERS orders in parallel against one"
cat > "$WORK/parallel.sh" <<SH
#!/bin/sh
for b in \$(seq 0 $((PARALLEL - 1))); do "$TOOL" batch "$WORK/batch\$b.jsonl" >/dev/null & done
wait
SH
chmod +x "$WORK/parallel.sh"
compare 3 "$WORK/parallel.sh" "$TOOL batch $WORK/batch0.jsonl" "$PARALLEL"

# The machine's own limit: the same number of raw `7zr a` runs of the same
# images with the same settings, one loop against PARALLEL loops at once.
echo "== raw 7zr a: $PARALLEL loops of $ORDERS runs in parallel against one"
# The settings are ArchiverPackSettings()'s; the archiver is the binary the
# tool calls, not Debian's wrapper script.
ARCHIVER=$(readlink -f "$(command -v 7zr)")
head -c 4 "$ARCHIVER" | grep -q ELF || ARCHIVER=$(sed -n 's/^exec \([^ ]*\) "\$@"$/\1/p' "$ARCHIVER")
cat > "$WORK/raw_loop.sh" <<SH
#!/bin/sh
for i in \$(seq 1 $ORDERS); do
  rm -f "$WORK/out\$1/raw\$i.7z"
  "$ARCHIVER" a -t7z -mx=1 -mmt=4 -mqs=off -mtm=on -mtc=off -mta=off -bd -spd -- "$WORK/out\$1/raw\$i.7z" \
    "$WORK/app.bin" "$WORK/ldrom.bin" "$WORK/data.bin" "$WORK/spi.bin" >/dev/null || exit 1
done
SH
cat > "$WORK/raw_parallel.sh" <<SH
#!/bin/sh
for b in \$(seq 0 $((PARALLEL - 1))); do sh "$WORK/raw_loop.sh" \$b & done
wait
SH
chmod +x "$WORK/raw_loop.sh" "$WORK/raw_parallel.sh"
compare 3 "$WORK/raw_parallel.sh" "sh $WORK/raw_loop.sh 0" "$PARALLEL"

echo "== syncs of one order (sync_file_range only starts a write-back; it waits for nothing)"
strace -f -c -e trace=fsync,fdatasync,syncfs,sync_file_range "${MAKE[@]}" 2>&1 | tail -n +1

echo "== peak memory of one order (the tool, then the archiver it runs)"
/usr/bin/time -v "${MAKE[@]}" 2>&1 | grep -E "Maximum resident"
