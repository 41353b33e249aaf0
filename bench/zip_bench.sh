#!/bin/sh
# Archive engine benchmark: makes a corpus of a few hundred MB (text, program files, data
# already compressed), then archives it with the engine, Info-ZIP and 7-Zip in the same run
# and prints time, archive size and peak memory of each.
# Usage: bench/zip_bench.sh [corpus folder]   (BV_BUILD_DIR chooses the build root)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-/tmp/bv-zip-corpus}
build="${BV_BUILD_DIR:-$top/build}/bench"
out=$(mktemp -d /tmp/bv-zip-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT

# An optimised build without sanitizers or tests.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBV_SANITIZE=OFF -DBV_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target zip_bench >/dev/null

python3 "$top/bench/make_corpus.py" "$corpus"
files=$(find "$corpus" -type f ! -name .complete | wc -l)
bytes=$(du -sb --exclude=.complete "$corpus" | cut -f1)
echo "corpus: $corpus, $files files, $bytes bytes; $(nproc) processors"
find "$corpus" -type f -exec cat {} + > /dev/null   # the same warm cache for every tool

# measure <key> <label> <archive> <command...>: seconds, archive bytes and peak memory of one run.
measure() {
  key=$1; label=$2; archive=$3; shift 3
  rm -f "$archive"
  /usr/bin/time -f "%e %M" -o "$out/time" "$@" > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
  set -- $(cat "$out/time")
  size=$(stat -c %s "$archive")
  printf '%-22s %8.2f s %13d bytes %8d KiB peak memory\n' "$label" "$1" "$size" "$2"
  echo "$key $1 $size $2" >> "$out/results"
}

cd "$corpus"
measure engine9   "engine -9"            "$out/engine9.zip"  "$build/bench/zip_bench" "$corpus" "$out/engine9.zip" 9
measure engine9s  "engine -9 (1 thread)" "$out/engine9s.zip" "$build/bench/zip_bench" "$corpus" "$out/engine9s.zip" 9 1
measure infozip9  "Info-ZIP zip -r -9"   "$out/infozip9.zip" zip -r -q -9 "$out/infozip9.zip" .
measure sevenzip9 "7z a -tzip -mx=9"     "$out/7z9.zip"      7z a -tzip -mx=9 "$out/7z9.zip" .
measure engine6   "engine -6"            "$out/engine6.zip"  "$build/bench/zip_bench" "$corpus" "$out/engine6.zip" 6
measure infozip6  "Info-ZIP zip -r -6"   "$out/infozip6.zip" zip -r -q -6 "$out/infozip6.zip" .

# The engine's archive must pass Info-ZIP's own test.
unzip -tq "$out/engine9.zip" > /dev/null && echo "unzip -t: the engine's level 9 archive is OK"

awk '
  { t[$1] = $2; s[$1] = $3 }
  END {
    printf "level 9: engine / Info-ZIP: time x%.2f, size %+.2f %%\n", t["engine9"] / t["infozip9"], (s["engine9"] / s["infozip9"] - 1) * 100
    printf "level 9: engine / 7-Zip:    time x%.2f, size %+.2f %%\n", t["engine9"] / t["sevenzip9"], (s["engine9"] / s["sevenzip9"] - 1) * 100
    printf "level 6: engine / Info-ZIP: time x%.2f, size %+.2f %%\n", t["engine6"] / t["infozip6"], (s["engine6"] / s["infozip6"] - 1) * 100
  }' "$out/results"
