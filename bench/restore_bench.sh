#!/bin/sh
# Restore benchmark: archives a corpus once with the engine, then unpacks it side by side with
# the engine, Info-ZIP's unzip, 7-Zip and a floor program that only creates and writes the
# same files; natively and, for the engine and the floor, under Wine. The tools take turns,
# round after round; each figure is the median of the rounds (lowest-highest beside it).
# Prints the ratios that matter:
#   restore under Wine / floor under Wine, restore natively / unzip natively.
# Usage: bench/restore_bench.sh [files|mixed]   (BV_BUILD_DIR chooses the build root)
#   files (the default): about 18,000 small files (headers, documentation, scripts; make_corpus.py files)
#   mixed: the archive benchmark's corpus, fewer and larger files (make_corpus.py)
# BV_BENCH_ROUNDS (default 3) sets the rounds; BV_BENCH_NO_WINE=1 leaves out the runs under Wine.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/corpus_choice.sh"
corpus_choice "$1"
rounds=${BV_BENCH_ROUNDS:-3}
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
    cmake -S "$top" -B "$win" -DCMAKE_BUILD_TYPE=Release -DBV_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
  fi
  for t in zip_restore floor_write; do cmake --build "$win" -j2 --target $t >/dev/null; done
fi

make_chosen_corpus
archive="$out/corpus.zip"
"$native/bench/zip_bench" "$corpus" "$archive" 9 > /dev/null
files=$(find "$corpus" -type f | wc -l)   # the archive holds the corpus' .complete mark too
# Windows names ignore case: names that differ only in case land on one file under Wine.
wfiles=$(cd "$corpus" && find . -type f | tr '[:upper:]' '[:lower:]' | sort -u | wc -l)
echo "corpus ($kind): $corpus, $files files, $(du -sb "$corpus" | cut -f1) bytes, archive $(stat -c %s "$archive") bytes (engine level 9); $(nproc) processors, $rounds rounds"
cat "$archive" > /dev/null   # the same warm cache for every tool

# measure <key> <files wanted> <command...>: wall seconds and peak memory of one run unpacking into $out/x.
measure() {
  key=$1; want=$2; shift 2
  rm -rf "$out/x"; mkdir "$out/x"
  sync
  /usr/bin/time -f "%e %M %U %S" -o "$out/time" "$@" > "$out/log" 2>&1 || { echo "$key failed:"; cat "$out/log"; exit 1; }
  got=$(find "$out/x" -type f | wc -l)
  [ "$got" = "$want" ] || { echo "$key wrote $got files, not $want"; exit 1; }
  set -- $(cat "$out/time")
  echo "$key $1 $2 $(cut -d' ' -f1 /proc/loadavg) $(echo "$3 $4" | awk '{print $1 + $2}')" >> "$out/results"
}

if [ "$wine" != 1 ]; then
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine's data folder is the benchmark's own, never the user's.
  export XDG_DATA_HOME="$out/wine-data"
  mkdir -p "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
  [ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
  wineserver -p   # one server for every run: no start-up of its own in the figures
  wine "$win/bench/floor_write.exe" > /dev/null 2>&1 || true
fi
round=0
while [ $round -lt "$rounds" ]; do
  round=$((round + 1))
  measure engine "$files" "$native/bench/zip_restore" "$archive" "$out/x"
  measure unzip "$files" unzip -q "$archive" -d "$out/x"
  measure sevenzip "$files" 7z x -y -bd "-o$out/x" "$archive"
  measure floor "$files" "$native/bench/floor_write" "$archive" "$out/x"
  if [ "$wine" != 1 ]; then
    measure wengine "$wfiles" wine "$win/bench/zip_restore.exe" "$archive" "$out/x"
    measure wfloor "$wfiles" wine "$win/bench/floor_write.exe" "$archive" "$out/x"
    measure wbeside "$wfiles" wine "$win/bench/floor_write.exe" "$archive" "$out/x" beside
  fi
done
rm -rf "$out/x"

# Wall times are only comparable on an otherwise idle machine: the highest load seen is shown.
awk '
  function median(key, what,   n, i, j, v, tmp) {
    n = count[key]
    for (i = 1; i <= n; i++) v[i] = what == "cpu" ? cpus[key, i] : times[key, i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { tmp = v[i]; v[i] = v[j]; v[j] = tmp }
    low[key] = v[1]; high[key] = v[n]
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  {
    count[$1]++; times[$1, count[$1]] = $2; cpus[$1, count[$1]] = $5
    if ($3 > memory[$1]) memory[$1] = $3
    if ($4 > load) load = $4
    if (!($1 in order)) { order[$1] = ++keys; name[keys] = $1 }
  }
  END {
    label["engine"] = "engine, native"; label["unzip"] = "unzip -q"; label["sevenzip"] = "7z x"
    label["floor"] = "floor, native"; label["wengine"] = "engine, Wine"; label["wfloor"] = "floor, Wine"
    label["wbeside"] = "floor beside+rename, Wine"
    for (k = 1; k <= keys; k++) {
      key = name[k]; c[key] = median(key, "cpu"); t[key] = median(key, "wall")
      printf "%-27s %6.2f s wall (%.2f-%.2f) %6.2f s cpu %7d KiB peak memory\n", label[key], t[key], low[key], high[key], c[key], memory[key]
    }
    printf "highest load average seen: %s (cpu: user + system of the process; under Wine the server'"'"'s share is not in it)\n", load
    printf "restore native / unzip:    x%.2f (cpu x%.2f)\n", t["engine"] / t["unzip"], c["engine"] / c["unzip"]
    printf "restore native / 7z x:     x%.2f (cpu x%.2f)\n", t["engine"] / t["sevenzip"], c["engine"] / c["sevenzip"]
    printf "restore native / floor:    x%.2f\n", t["engine"] / t["floor"]
    if ("wengine" in t) {
      printf "restore Wine / floor Wine: x%.2f\n", t["wengine"] / t["wfloor"]
      printf "floor beside+rename Wine / floor Wine: x%.2f\n", t["wbeside"] / t["wfloor"]
    }
  }' "$out/results"
