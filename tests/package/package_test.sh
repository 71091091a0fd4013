#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR VERSION
# Makes the .deb with cpack, unpacks it into a scratch root and runs the
# programs from there: kestra-chips lists the chips, the versions are right,
# kestra-order makes the sample order, and nothing points into the build tree.
set -euo pipefail
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
deb=$(find "$work/cpack" -maxdepth 1 -name 'kestradesk_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack wrote no kestradesk_*.deb"

control=$(dpkg-deb --field "$deb")
grep -q "^Version: $version" <<<"$control" || fail "package version is not $version:\n$control"
depends=$(dpkg-deb --field "$deb" Depends)
for need in 7zip libc6 libqt6core6; do
  grep -q "$need" <<<"$depends" || fail "Depends lacks $need: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
usr=$root/usr
for f in bin/KestraDesk bin/kestra-order bin/kestra-cipher bin/kestra-custver bin/kestra-chips \
         lib/kestradesk/libKestraUi.so lib/kestradesk/libAureloKestra.so lib/kestradesk/libZyCodeGen.so \
         share/kestradesk/ChipProperty.cfg share/kestradesk/FormTempl.info share/kestradesk/Kestra.ini \
         share/kestradesk/VX36Clauses.txt share/kestradesk/CorvaneLogo.png \
         share/applications/org.kestradesk.KestraDesk.desktop \
         share/metainfo/org.kestradesk.KestraDesk.metainfo.xml \
         share/bash-completion/completions/kestra-order share/doc/kestradesk/copyright \
         share/man/man1/kestra-order.1.gz share/man/man1/KestraDesk.1.gz; do
  [ -e "$usr/$f" ] || fail "the package lacks usr/$f"
done
# The loader reads an empty run path entry as the current folder.
empty_entry() { readelf -d "$1" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p' | grep -Eq '(^|:)(:|$)'; }
# Stripped, and no run path into the build tree or with an empty entry.
for f in "$usr"/bin/* "$usr"/lib/kestradesk/*.so; do
  file -L "$f" | grep -q 'not stripped' && fail "$f is not stripped"
  if readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -q "$build"; then fail "$f has a run path into $build"; fi
  if empty_entry "$f"; then fail "$f has an empty run path entry"; fi
done
# Nor in the build tree, where the tests and the benchmarks run them.
for f in "$build"/bin/KestraDesk "$build"/bin/kestra-* "$build"/bin/*.so; do
  if empty_entry "$f"; then fail "$f has an empty run path entry"; fi
done
# Nothing from the build tree that the rules do not name.
stray=$(cd "$root" && find . -type f \( -name '*_test' -o -name '*_bench' -o -name '*.a' -o -name 'CMake*' \))
[ -z "$stray" ] || fail "stray files in the package: $stray"

out=$("$usr/bin/kestra-chips") || fail "kestra-chips exited $? from the scratch root"
grep -q "$usr/lib/kestradesk/ChipProperty.cfg" <<<"$out" || fail "kestra-chips did not read the package's data:\n$out"
grep -Eq '^VX31A64D +VX31 ' <<<"$out" || fail "kestra-chips lists no VX31A64D:\n$out"

for program in kestra-cipher kestra-custver kestra-chips kestra-order; do
  [ "$("$usr/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done
"$usr/bin/KestraDesk" --version | grep -q "$version" || fail "KestraDesk --version"

order=$work/order
mkdir "$order"
"$usr/bin/kestra-order" make --chip VX31A64D --form "$order/sample.frm" \
  --aprom "$source/data/samples/app.bin" --ldrom "$source/data/samples/ldrom.bin" \
  --dataflash "$source/data/samples/dataflash.bin" --customer "Sample Customer" --code 0001 \
  --options "$source/data/samples/sample-order.ini" >"$work/make.log" 2>&1 \
  || { cat "$work/make.log" >&2; fail "kestra-order make failed from the scratch root"; }
for f in sample.frm sample.7z sample_Readme.txt; do
  [ -s "$order/$f" ] || fail "the order lacks $f"
done
"$usr/bin/kestra-order" verify "$order/sample.frm" >"$work/verify.log" 2>&1 \
  || { cat "$work/verify.log" >&2; fail "kestra-order verify refused the order made from the package"; }
echo "package $(basename "$deb"): installed into a scratch root, programs and an order ran from there"
