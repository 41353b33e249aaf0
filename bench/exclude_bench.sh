#!/bin/sh
# Exclusion benchmark: a saved folder holding a node_modules tree of many small files and 1,000
# other files, backed up with the pattern `node_modules\`, against a backup of the 1,000 files
# alone; then the 1,000 files with the five default patterns against no pattern. Natively
# (bench/exclude_bench.cpp: the walk and the archive engine) and, with BV_BENCH_WINE=1, through
# the backup engine under Wine (engine_run). One run each; prints the times and the ratios.
# BV_EXCLUDE_BENCH_MODULES (default 100000) sets the node_modules file count.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
root="${BV_BUILD_DIR:-$top/build}"
modules=${BV_EXCLUDE_BENCH_MODULES:-100000}
nat="$root/native"
[ -f "$nat/CMakeCache.txt" ] || cmake -S "$top" -B "$nat" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$nat" -j2 --target exclude_bench >/dev/null

corpus="$root/bench-exclude-corpus-$modules"
if [ ! -d "$corpus" ]; then
  python3 - "$corpus" "$modules" <<'PY'
import os, sys
root, modules = sys.argv[1], int(sys.argv[2])
def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
for i in range(1000):  # the files worth saving, in both trees
    data = (f"fichier {i} " * (20 + i % 200)).encode()
    for tree in ("with", "alone"):
        put(os.path.join(root, tree, f"doc{i // 100}", f"f{i}.txt"), data)
for i in range(modules):  # a node_modules tree: packages of small files, some nested
    pkg, n = i // 50, i % 50
    sub = "lib" if n % 3 else os.path.join("node_modules", f"dep{n % 7}")
    put(os.path.join(root, "with", "web", "node_modules", f"pkg{pkg}", sub, f"m{n}.js"), b"module.exports = 1;\n")
PY
fi
out=$(mktemp -d /tmp/bv-exclude-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT INT TERM
sync
run() { "$nat/bench/exclude_bench" "$@" | sed 's/^exclude //'; }
a=$(run "$corpus/with" "$out/a.zip" 'node_modules\')
b=$(run "$corpus/alone" "$out/b.zip")
c=$(run "$corpus/alone" "$out/c.zip" 'Thumbs.db' '~$*' '*.tmp' '\$RECYCLE.BIN\' '\System Volume Information\')
sec() { echo "$1" | sed 's/.*seconds=\([0-9.]*\).*/\1/'; }
echo "native, $modules files in node_modules:"
echo "  with node_modules\\ left out: $a"
echo "  the 1,000 files alone:        $b"
echo "  alone, five default patterns: $c"
awk -v a="$(sec "$a")" -v b="$(sec "$b")" -v c="$(sec "$c")" \
  'BEGIN { printf "  ratio excluded/alone = %.2f, defaults/no pattern = %.2f\n", a / b, c / b }'

if [ "${BV_BENCH_WINE:-0}" = 1 ]; then
  win="$root/bench-win64"
  [ -f "$win/CMakeCache.txt" ] || cmake -S "$top" -B "$win" -DCMAKE_BUILD_TYPE=Release -DBV_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
  cmake --build "$win" -j2 --target engine_run >/dev/null
  export WINEPREFIX="$root/bench-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
  wa=$(wine "$win/bench/engine_run.exe" backup "$(winepath -w "$corpus/with")" "$(winepath -w "$out/wa")" b 0 'node_modules\' 2>/dev/null | tr -d '\r')
  wb=$(wine "$win/bench/engine_run.exe" backup "$(winepath -w "$corpus/alone")" "$(winepath -w "$out/wb")" b 0 2>/dev/null | tr -d '\r')
  wc=$(wine "$win/bench/engine_run.exe" backup "$(winepath -w "$corpus/alone")" "$(winepath -w "$out/wc")" b 0 \
         'Thumbs.db' '~$*' '*.tmp' '\$RECYCLE.BIN\' '\System Volume Information\' 2>/dev/null | tr -d '\r')
  wineserver -k 2>/dev/null || true
  echo "Wine (backup engine, no read-back):"
  echo "  with node_modules\\ left out: $wa"
  echo "  the 1,000 files alone:        $wb"
  echo "  alone, five default patterns: $wc"
  awk -v a="$(sec "$wa")" -v b="$(sec "$wb")" -v c="$(sec "$wc")" \
    'BEGIN { printf "  ratio excluded/alone = %.2f, defaults/no pattern = %.2f\n", a / b, c / b }'
fi
