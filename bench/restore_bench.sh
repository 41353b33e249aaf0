#!/bin/sh
# Restore benchmark: archives the corpus of make_corpus.py once with the engine, then unpacks
# it side by side with the engine, Info-ZIP's unzip, 7-Zip and a floor program that only
# creates and writes the same files; natively and, for the engine and the floor, under Wine.
# Prints wall time and peak memory of each run and the ratios that matter:
#   restore under Wine / floor under Wine, restore natively / unzip natively.
# Usage: bench/restore_bench.sh [corpus folder]   (BV_BUILD_DIR chooses the build root)
# BV_BENCH_NO_WINE=1 leaves out the runs under Wine.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-/tmp/bv-zip-corpus}
root="${BV_BUILD_DIR:-$top/build}"
native="$root/bench"
win="$root/bench-win64"
out=$(mktemp -d /tmp/bv-restore-bench.XXXXXX)
prefix="$root/bench-wineprefix"
cleanup() {
  [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT

# Optimised builds without sanitizers or tests, native and for 64-bit Windows.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=Release -DBV_SANITIZE=OFF -DBV_TESTS=OFF >/dev/null
fi
for t in zip_bench zip_restore floor_write; do cmake --build "$native" -j2 --target $t >/dev/null; done
wine=${BV_BENCH_NO_WINE:-0}
if [ "$wine" != 1 ]; then
  if [ ! -f "$win/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$win" -DCMAKE_BUILD_TYPE=Release -DBV_TESTS=OFF -DBV_FOLDERS="base;zip;bench" \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
  fi
  for t in zip_restore floor_write; do cmake --build "$win" -j2 --target $t >/dev/null; done
fi

python3 "$top/bench/make_corpus.py" "$corpus"
archive="$out/corpus.zip"
"$native/bench/zip_bench" "$corpus" "$archive" 6 > /dev/null
files=$(find "$corpus" -type f | wc -l)   # the archive holds the corpus' .complete mark too
# Windows names ignore case: names that differ only in case land on one file under Wine.
wfiles=$(cd "$corpus" && find . -type f | tr '[:upper:]' '[:lower:]' | sort -u | wc -l)
echo "corpus: $corpus, $files files, $(du -sb --exclude=.complete "$corpus" | cut -f1) bytes, archive $(stat -c %s "$archive") bytes (engine level 6); $(nproc) processors"
cat "$archive" > /dev/null   # the same warm cache for every tool

# measure <key> <label> <command...>: wall seconds and peak memory of one run unpacking into $out/x.
measure() {
  key=$1; label=$2; shift 2
  rm -rf "$out/x"; mkdir "$out/x"
  sync
  /usr/bin/time -f "%e %M" -o "$out/time" "$@" > "$out/log" 2>&1 || { echo "$label failed:"; cat "$out/log"; exit 1; }
  set -- $(cat "$out/time")
  got=$(find "$out/x" -type f | wc -l)
  [ "$got" = "$want" ] || { echo "$label wrote $got files, not $want"; exit 1; }
  printf '%-30s %7.2f s wall %8d KiB peak memory  (load %s)\n' "$label" "$1" "$2" "$(cut -d' ' -f1 /proc/loadavg)"
  echo "$key $1 $2" >> "$out/results"
}

want=$files
measure engine "engine, native" "$native/bench/zip_restore" "$archive" "$out/x"
measure unzip "unzip -q" unzip -q "$archive" -d "$out/x"
measure sevenzip "7z x" 7z x -y -bd "-o$out/x" "$archive"
measure floor "floor, native" "$native/bench/floor_write" "$archive" "$out/x"
if [ "$wine" != 1 ]; then
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  [ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
  want=$wfiles
  wineserver -p   # one server for every run: no start-up of its own in the figures
  wine "$win/bench/floor_write.exe" > /dev/null 2>&1 || true
  measure wengine "engine, Wine" wine "$win/bench/zip_restore.exe" "$archive" "$out/x"
  measure wfloor "floor, Wine" wine "$win/bench/floor_write.exe" "$archive" "$out/x"
  measure wbeside "floor beside+rename, Wine" wine "$win/bench/floor_write.exe" "$archive" "$out/x" beside
fi
rm -rf "$out/x"

# Wall times are only comparable on an otherwise idle machine: the load is shown with each line.
awk '
  { t[$1] = $2 }
  END {
    printf "restore native / unzip:   x%.2f\n", t["engine"] / t["unzip"]
    printf "restore native / 7z x:    x%.2f\n", t["engine"] / t["sevenzip"]
    printf "restore native / floor:   x%.2f\n", t["engine"] / t["floor"]
    if ("wengine" in t) {
      printf "restore Wine / floor Wine: x%.2f\n", t["wengine"] / t["wfloor"]
      printf "floor beside+rename Wine / floor Wine: x%.2f\n", t["wbeside"] / t["wfloor"]
    }
  }' "$out/results"
