#!/bin/sh
# Compares FileDigest with md5sum on the same file (hot cache), side by side.
# Usage: bench/md5/run.sh [size-in-MiB]   (default 1024)
set -e
top=$(cd "$(dirname "$0")/../.." && pwd)
dir="${BV_BUILD_DIR:-$top/build}/bench-release"
mib=${1:-1024}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBV_SANITIZE=OFF -DBV_TESTS=OFF >/dev/null
fi
cmake --build "$dir" -j"$(nproc)" --target bv_md5_bench >/dev/null
data="${TMPDIR:-/tmp}/bv-md5-bench.bin"
trap 'rm -f "$data"' EXIT
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$data"
cat "$data" >/dev/null  # both readers start from the page cache
best=
for i in 1 2 3; do
  t0=$(date +%s.%N); md5sum "$data" >/dev/null; t1=$(date +%s.%N)
  best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; print best }')
done
echo "$(md5sum "$data" | cut -d' ' -f1)  md5sum          $(awk -v m="$mib" -v t="$best" 'BEGIN { printf "%.0f", m * 1048576 / t / 1e6 }') MB/s ($best s)"
"$dir/bench/md5/bv_md5_bench" "$data" 3

# The same program built for Windows, under Wine, when a win64 build is there.
win="${BV_BUILD_DIR:-$top/build}/win64"
if [ -f "$win/CMakeCache.txt" ] && command -v wine >/dev/null; then
  cmake --build "$win" --target bv_md5_bench_win >/dev/null
  # The build's wine-run: its own prefix and data folder, never the user's.
  "$win/wine-run" "$win/updater/md5/bv_md5_bench_win.exe" "Z:$data" 3 | sed 's/bv FileDigest/bv under Wine /'
fi
