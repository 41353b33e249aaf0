#!/bin/sh
# Archive engine benchmark, on two corpora in one run: "mixed" (a few hundred MB of text,
# program files and data already compressed) and "files" (about 18,000 small files: the
# system's headers, documentation and script libraries). For each it archives the corpus with
# the engine, Info-ZIP and 7-Zip and prints time, archive size and peak memory of each; then
# restores the engine's level 9 archive with the engine and with unzip, reads it back as a
# backup does, and has unzip -t, 7z t and Python's zipfile test every archive of the run. The
# ratios of both corpora are printed side by side at the end.
# Usage: bench/zip_bench.sh [mixed|files|<corpus folder>]...   (both corpora by default;
#        BV_BUILD_DIR chooses the build root)
# BV_BENCH_QUICK=1 runs level 9 of the engine and Info-ZIP only (7-Zip's -mx=9 takes about
# five minutes of processor time on the mixed corpus).
# BV_BENCH_LARGE=<GiB> also archives one file of that size (text, then zeros) at level 9 and
# tests that archive with the same three readers (ZIP64, the piecewise path, flat memory).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build="${BV_BUILD_DIR:-$top/build}/bench"
out=$(mktemp -d /tmp/bv-zip-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
[ $# -gt 0 ] || set -- mixed files

# An optimised build without sanitizers or tests.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBV_SANITIZE=OFF -DBV_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target zip_bench --target zip_restore >/dev/null

# measure <key> <label> <archive> <command...>: seconds, archive bytes and peak memory of one run.
measure() {
  key=$1; label=$2; archive=$3; shift 3
  rm -f "$archive"
  /usr/bin/time -f "%e %M %U %S" -o "$out/time" "$@" > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
  set -- $(cat "$out/time")
  size=$(stat -c %s "$archive")
  cpu=$(echo "$3 $4" | awk '{print $1 + $2}')
  printf '%-22s %7.2f s wall %7.2f s cpu %11d bytes %7d KiB peak memory  (load %s)\n' \
    "$label" "$1" "$cpu" "$size" "$2" "$(cut -d' ' -f1 /proc/loadavg)"
  echo "$key $1 $size $2 $cpu" >> "$results"
}

# Restore of the engine's level 9 archive, natively, by the engine and by unzip (fresh folders).
restore() {
  key=$1; label=$2; shift 2
  rm -rf "$out/unpacked"
  mkdir -p "$out/unpacked"
  /usr/bin/time -f "%e %M %U %S" -o "$out/time" "$@" > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
  set -- $(cat "$out/time")
  cpu=$(echo "$3 $4" | awk '{print $1 + $2}')
  printf '%-22s %7.2f s wall %7.2f s cpu %17s %7d KiB peak memory  (load %s)\n' \
    "$label" "$1" "$cpu" "" "$2" "$(cut -d' ' -f1 /proc/loadavg)"
  echo "$key $1 0 $2 $cpu" >> "$results"
}

# Wall times are only comparable on an otherwise idle machine: the load is shown with each line.
# Every archive of the run must pass the tests of the other readers.
test_archive() {
  unzip -tq "$1" > /dev/null 2>&1 || { echo "unzip -t FAILED: $1"; exit 1; }
  7z t "$1" > /dev/null 2>&1 || { echo "7z t FAILED: $1"; exit 1; }
  python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' "$1" ||
    { echo "zipfile FAILED: $1"; exit 1; }
}

# bench_corpus <name> <folder>: every measure of one corpus; its figures go to $out/<name>.results.
bench_corpus() {
  name=$1; corpus=$2
  results="$out/$name.results"
  case "$name" in
    files) python3 "$top/bench/make_corpus.py" "$corpus" files ;;
    *) python3 "$top/bench/make_corpus.py" "$corpus" ;;
  esac
  files=$(find "$corpus" -type f ! -name .complete | wc -l)
  bytes=$(du -sb --exclude=.complete "$corpus" | cut -f1)
  echo
  echo "corpus $name: $corpus, $files files, $bytes bytes; $(nproc) processors"
  find "$corpus" -type f -exec cat {} + > /dev/null   # the same warm cache for every tool
  (
    cd "$corpus"
    measure engine9   "engine -9"            "$out/engine9.zip"  "$build/bench/zip_bench" "$corpus" "$out/engine9.zip" 9
    measure engine9s  "engine -9 (1 thread)" "$out/engine9s.zip" "$build/bench/zip_bench" "$corpus" "$out/engine9s.zip" 9 1
    measure infozip9  "Info-ZIP zip -r -9"   "$out/infozip9.zip" zip -r -q -9 "$out/infozip9.zip" .
    if [ "${BV_BENCH_QUICK:-0}" != 1 ]; then
      measure sevenzip9 "7z a -tzip -mx=9"     "$out/7z9.zip"      7z a -tzip -mx=9 "$out/7z9.zip" .
      measure engine6   "engine -6"            "$out/engine6.zip"  "$build/bench/zip_bench" "$corpus" "$out/engine6.zip" 6
      measure infozip6  "Info-ZIP zip -r -6"   "$out/infozip6.zip" zip -r -q -6 "$out/infozip6.zip" .
    fi
  )
  restore restore9 "restore, engine" "$build/bench/zip_restore" "$out/engine9.zip" "$out/unpacked"
  restore unzip9   "restore, unzip -q" unzip -q "$out/engine9.zip" -d "$out/unpacked"
  rm -rf "$out/unpacked"
  for archive in "$out"/*.zip; do test_archive "$archive"; done
  echo "unzip -t, 7z t and Python's zipfile: every archive of the run is OK ($(ls "$out"/*.zip | wc -l) archives)"
  rm -f "$out"/*.zip
  # A set is read back after it is written: the time that takes beside the time to write it, in
  # one more run of its own (goal: at most a tenth of the level 9 time).
  "$build/bench/zip_bench" "$corpus" "$out/engine9v.zip" 9 0 1 > "$out/readback"
  sed 's/^/read back after level 9: /' "$out/readback"
  awk '/^engine/ { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) { split($i, a, "="); b = a[2] } }
       /^verify/ { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) { split($i, a, "="); v = a[2] } }
       END { print "readback", b, v }' "$out/readback" >> "$results"
  rm -f "$out/engine9v.zip"
}

for corpus in "$@"; do
  case "$corpus" in
    mixed) bench_corpus mixed /tmp/bv-zip-corpus ;;
    files) bench_corpus files /tmp/bv-zip-corpus-files ;;
    *) bench_corpus "$(basename "$corpus")" "$corpus" ;;
  esac
done

if [ -n "${BV_BENCH_LARGE:-}" ]; then
  # One large file: a first GiB of log text, then zeros (quick to make, not all of it trivial).
  big="$out/large"
  mkdir -p "$big"
  python3 - "$big/large.log" "$BV_BENCH_LARGE" <<'PY'
import sys
path, gib = sys.argv[1], int(sys.argv[2])
line = b"1700000000 [INFO] worker-07 request id=0badf00d path=/api/v2/items/4242 took=12ms status=200\n"
block = line * (1048576 // len(line) + 1)
with open(path, "wb") as f:
    for i in range(1024):  # the first GiB: text, with the block number so it is not one repeat
        f.write(b"%d " % i + block[:1048576 - 8])
    f.truncate(gib << 30)
PY
  results="$out/large.results"
  measure large9 "engine -9, one ${BV_BENCH_LARGE} GiB file" "$out/large.zip" "$build/bench/zip_bench" "$big" "$out/large.zip" 9
  test_archive "$out/large.zip" && echo "unzip -t, 7z t and Python's zipfile: the large file's archive is OK"
  rm -rf "$big" "$out/large.zip"
fi

# The ratios of every corpus of the run, side by side.
echo
for corpus in "$@"; do
  case "$corpus" in mixed|files) name=$corpus ;; *) name=$(basename "$corpus") ;; esac
  awk -v name="$name" '
    { t[$1] = $2; s[$1] = $3; m[$1] = $4; c[$1] = $5 }
    $1 == "readback" { backup = $2; check = $3 }
    END {
      printf "%s", name
      printf "\tlevel 9 time / zip -9: x%.2f", t["engine9"] / t["infozip9"]
      printf "\tsize / zip -9: x%.4f", s["engine9"] / s["infozip9"]
      printf "\tcpu / zip -9 cpu: x%.2f", c["engine9"] / c["infozip9"]
      printf "\tpeak memory: %d KiB", m["engine9"]
      printf "\trestore / unzip: x%.2f", t["restore9"] / t["unzip9"]
      printf "\tcheck / backup: x%.2f", check / backup
      if ("sevenzip9" in t) {
        printf "\tlevel 9 / 7-Zip: time x%.2f size x%.4f", t["engine9"] / t["sevenzip9"], s["engine9"] / s["sevenzip9"]
        printf "\tlevel 6 / zip -6: time x%.2f size x%.4f", t["engine6"] / t["infozip6"], s["engine6"] / s["infozip6"]
      }
      printf "\n"
    }' "$out/$name.results"
done | awk -F '\t' '
  { for (i = 1; i <= NF; i++) { split($i, kv, ": "); if (i == 1) col[NR] = $1; else { key[i] = kv[1]; v[NR, i] = kv[2] } } n = NF; rows = NR }
  END {
    printf "%-26s", ""; for (r = 1; r <= rows; r++) printf "%18s", col[r]; printf "\n"
    for (i = 2; i <= n; i++) { printf "%-26s", key[i]; for (r = 1; r <= rows; r++) printf "%18s", v[r, i]; printf "\n" }
  }'
