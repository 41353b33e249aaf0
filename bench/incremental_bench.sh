#!/bin/sh
# Sets of only what changed, side by side in one run, on a copy of the bench corpus
# (bench/make_corpus.py files: some 18,000 to 18,900 files in 2,500 folders, 310 to 330 MB,
# as the system's files go). Every figure is printed on a line of its own, each goal with PASS
# or MISS beside it.
#
# Under Wine, the whole program through its command line (Brimvault.exe /backup /settings S
# /quiet /full|/incremental, a settings file as the end-to-end tests write it):
#   - the first, full run; a second run with nothing changed; a run with 1 % of the files
#     rewritten; and a program that only lists the tree folder by folder (bench/incremental_bench
#     list: zip::ForEachFile, FileIdBothDirectoryInfo under Wine), the floor of a run that opens
#     no unchanged file. Goals: unchanged run <= 1.5 x the listing, its files (log aside: index,
#     list, archives) <= 1 % of the full set's; 1 % changed <= 0.15 x the full run;
#   - the 7th set of a chain (a full run, then six incremental runs each after 1 % of the files
#     changed) restored with /restore INDEX /to FOLDER, against the same files restored from one
#     full set made of them (/full): goal <= 1.2 x. Both restores are compared with the source;
#   - /contents of that 7th set, and of the full set beside it (whole process, Wine's start
#     included; no goal under Wine).
#   Beside the unchanged run, the portable core below under Wine on the same tree and the full
#   set's list, to show where that run's time goes.
# Natively, the engine being Win32 only, THE PORTABLE CORE of the same runs, NOT THE WHOLE
# PROGRAM (bench/incremental_bench core: the base's list read back, the walk, the plan against
# it, an archive of the new and changed files only, the new list written; no index, log,
# journal or read-back check; each step's time printed): full vs unchanged vs 1 % changed,
# goals unchanged <= 0.05 x full and 1 % changed <= 0.1 x full; and what /contents of the 7th
# set reads (its list unzipped and parsed, the central directory of every archive it names),
# goal <= 0.5 s.
#
# Times are wall times with a warm cache (nothing is dropped from the system's cache); the runs
# under Wine share one server started beforehand, in the benchmark's own prefix. The repeated
# runs (unchanged, 1 % changed, listing, restores, contents) are run BV_BENCH_ROUNDS times
# (3 by default; a repeated set is removed before the next) and the median is taken.
# Usage: bench/incremental_bench.sh   (BV_BUILD_DIR chooses the build root; BV_BENCH_WINE=0
# leaves out the runs under Wine; BV_BENCH_KEEP=1 keeps the work folder, sets and all)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
root="${BV_BUILD_DIR:-$top/build}"
rounds=${BV_BENCH_ROUNDS:-3}
native="$root/bench"
wine_runs=${BV_BENCH_WINE:-1}
prefix="$root/bench-wineprefix"
work=$(mktemp -d /tmp/bv-incremental-bench.XXXXXX)
cleanup() {
  if [ "$wine_runs" != 0 ] && [ -d "$prefix" ]; then WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; fi
  [ -n "$BV_BENCH_KEEP" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Optimised builds: natively without sanitizers or tests, and the program for 64-bit Windows.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=Release -DBV_SANITIZE=OFF -DBV_TESTS=OFF >/dev/null
fi
cmake --build "$native" -j2 --target incremental_bench >/dev/null
tool="$native/bench/incremental_bench"
if [ "$wine_runs" != 0 ]; then
  "$top/scripts/build.sh" win64 Brimvault incremental_bench >/dev/null
  mkdir -p "$work/program"
  cp "$root/win64/shell/Brimvault.exe" "$work/program/Brimvault.exe"
  program="$work/program/Brimvault.exe"
  wtool="$root/win64/bench/incremental_bench.exe"
fi

# The corpus is copied: the runs rewrite some of its files.
python3 "$top/bench/make_corpus.py" /tmp/bv-zip-corpus-files files
src="$work/corpus"
cp -a /tmp/bv-zip-corpus-files "$src"
files=$(find "$src" -type f | wc -l)
folders=$(find "$src" -mindepth 1 -type d | wc -l)
echo "corpus: copy of /tmp/bv-zip-corpus-files, $files files in $folders folders, $(du -sb "$src" | cut -f1) bytes; $(nproc) processors, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
find "$src" -type f -exec cat {} + > /dev/null   # the same warm cache for every run

# change <round>: rewrites 1 % of the files (every 100th, from an offset of its own each round),
# each with a line added, so size, write and change time all move.
change() {
  python3 - "$src" "$1" <<'PY'
import os, sys
root, turn = sys.argv[1], int(sys.argv[2])
names = sorted(os.path.join(d, n) for d, _, ns in os.walk(root) for n in ns)
picked = names[(turn * 37) % 100::100]
for path in picked:
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data + b"\nchanged in round %d\n" % turn)
print(len(picked))
PY
}

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
# median <values...>
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { echo "$1" | sed "s/.* $2=\([^ ]*\).*/\1/"; }
# verdict <label> <value text> <ratio> <goal>: one line of figures with PASS or MISS.
verdict() {
  awk -v label="$1" -v text="$2" -v r="$3" -v goal="$4" \
    'BEGIN { printf "%-64s %-40s goal <= %-6s %s\n", label, text, goal, (r <= goal ? "PASS" : "MISS") }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
figure() { printf "%-64s %s\n" "$1" "$2"; }

# ---- Natively: the portable core -------------------------------------------------------------
nd="$work/native"
mkdir -p "$nd"
sync
line=$("$tool" core "$src" "$nd" N-1)
nfull=$(field "$line" seconds); nfull_bytes=$(field "$line" bytes)
figure "native core, full run" "$line"
values=""
r=0
while [ $r -lt "$rounds" ]; do
  r=$((r + 1))
  rm -f "$nd"/N-2*
  line=$("$tool" core "$src" "$nd" N-2 "$nd/N-1.lst")
  [ "$(field "$line" saved)" = 0 ] || { echo "the unchanged run saved files: $line"; exit 1; }
  values="$values $(field "$line" seconds)"
done
nsame=$(median $values)
figure "native core, unchanged run (last round)" "$line"
changed=$(change 1)
values=""
r=0
while [ $r -lt "$rounds" ]; do
  r=$((r + 1))
  rm -f "$nd"/N-3*
  sync
  line=$("$tool" core "$src" "$nd" N-3 "$nd/N-2.lst")
  [ "$(field "$line" saved)" = "$changed" ] || { echo "the 1 % run saved other than the $changed files changed: $line"; exit 1; }
  values="$values $(field "$line" seconds)"
done
nchanged=$(median $values)
figure "native core, $changed files changed (last round)" "$line"

# ---- Under Wine: the program ---------------------------------------------------------------
if [ "$wine_runs" != 0 ]; then
  export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine's data folder is the benchmark's own, never the user's.
  export XDG_DATA_HOME="$work/wine-data"
  mkdir -p "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
  [ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
  wineserver -p   # one server for every run: no start-up of its own in the figures
  wine "$wtool" list "Z:$work/program" > /dev/null 2>&1 || true

  dest="$work/sets"
  settings="$work/bench.ini"
  python3 - "$top/e2e" "$settings" "$src" "$dest" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import brimvault_e2e as e2e
e2e.settings_file(sys.argv[2], [e2e.windows_path(sys.argv[3])], name="Bench", dest=e2e.windows_path(sys.argv[4]),
                  extra=["cbIncremental.Checked=TRUE", "seFullEvery.Value=99"])
PY
  wsettings=$(winepath -w "$settings")
  # Sets are numbered by the second: one run per second keeps their order plain.
  next_second() { python3 -c 'import time; time.sleep(1.05 - time.time() % 1)'; }
  newest() { (cd "$dest" && ls Bench-*.ini | sort | tail -n 1 | sed 's/\.ini$//'); }
  # The files of a set but its log: index, file list, archives.
  set_bytes() { (cd "$dest" && cat "$1.ini" "$1.lst" $(ls | grep -E "^$1[0-9]+\.(zip|reg)$") | wc -c); }
  remove_set() { (cd "$dest" && rm -f "$1.ini" "$1.lst" "$1.log" $(ls | grep -E "^$1[0-9]+\.(zip|reg)$")); }
  # backup <switch>: one run of the program; sets $seconds and $stem.
  backup() {
    next_second
    sync
    start=$(now)
    wine "$program" /backup /settings "$wsettings" /quiet "$1" > "$work/said" 2>&1 || { echo "/backup $1 failed:"; tr -d '\r' < "$work/said"; exit 1; }
    seconds=$(since "$start")
    stem=$(newest)
  }
  listing() {
    start=$(now)
    said=$(wine "$wtool" list "$(winepath -w "$src")" | tr -d '\r')
    seconds=$(since "$start")
  }

  change 2 > /dev/null
  backup /full
  wfull=$seconds; full_stem=$stem; full_bytes=$(set_bytes "$stem")
  figure "Wine, full run (/backup /full)" "$wfull s, set $full_bytes bytes"
  values=""; lvalues=""; inside=""; cvalues=""
  r=0
  while [ $r -lt "$rounds" ]; do
    r=$((r + 1))
    listing
    lvalues="$lvalues $seconds"; inside="$inside $(field "$said" seconds)"
    backup /incremental
    values="$values $seconds"
    same_bytes=$(set_bytes "$stem")
    grep -q "^\[Incremental\]" "$dest/$stem.ini" || { echo "the unchanged run made no incremental set"; exit 1; }
    if ls "$dest" | grep -qE "^$stem[0-9]+\.zip$"; then echo "the unchanged run wrote an archive"; exit 1; fi
    remove_set "$stem"
    # Where the unchanged run's time goes: the portable core under Wine, on the full set's list.
    rm -rf "$work/wcore"; mkdir "$work/wcore"
    start=$(now)
    core=$(wine "$wtool" core "$(winepath -w "$src")" "$(winepath -w "$work/wcore")" C-1 "$(winepath -w "$dest/$full_stem.lst")" | tr -d '\r')
    cvalues="$cvalues $(since "$start")"
    [ "$(field "$core" saved)" = 0 ] || { echo "the core under Wine saved files of an unchanged tree: $core"; exit 1; }
  done
  wsame=$(median $values); wlist=$(median $lvalues)
  figure "Wine, listing only (whole process; in-process $(median $inside) s)" "$wlist s ($said)"
  figure "Wine, unchanged run (/backup /incremental)" "$wsame s, set $same_bytes bytes"
  figure "Wine, unchanged, portable core only (whole process $(median $cvalues) s)" "$core"

  changed=$(change 3)
  values=""
  r=0
  while [ $r -lt "$rounds" ]; do
    r=$((r + 1))
    [ -z "$chain1" ] || remove_set "$chain1"
    backup /incremental
    values="$values $seconds"; chain1=$stem
    saved=$(unzip -Z1 "$dest/${chain1}0.zip" | wc -l)
    [ "$saved" = "$changed" ] || { echo "the 1 % run saved $saved files, not the $changed changed"; exit 1; }
  done
  wchanged=$(median $values)
  figure "Wine, $changed files changed (/backup /incremental)" "$wchanged s, set $(set_bytes "$chain1") bytes"
  turn=4
  while [ $turn -le 8 ]; do
    change $turn > /dev/null
    backup /incremental
    figure "Wine, chain set $((turn - 1)) ($changed files changed)" "$seconds s, set $(set_bytes "$stem") bytes"
    turn=$((turn + 1))
  done
  seventh=$stem
  [ "$(ls "$dest"/Bench-*.ini | wc -l)" = 7 ] || { echo "the chain is not of 7 sets"; exit 1; }
  backup /full
  second_full=$stem
  figure "Wine, full set of the same files (/backup /full)" "$seconds s, set $(set_bytes "$stem") bytes"

  # same_tree <source> <restored>: the same files with the same bytes. Names are compared as
  # Windows compares them: the corpus has folders whose names differ only in case ("pod" and
  # "Pod"), which land in one folder under Wine.
  same_tree() {
    python3 - "$1" "$2" <<'PY'
import filecmp, os, sys
def tree(root):
    return {os.path.relpath(os.path.join(d, n), root).lower(): os.path.join(d, n)
            for d, _, names in os.walk(root) for n in names}
a, b = tree(sys.argv[1]), tree(sys.argv[2])
if a.keys() != b.keys():
    print("only in the source:", sorted(a.keys() - b.keys())[:5], "only restored:", sorted(b.keys() - a.keys())[:5])
    sys.exit(1)
differ = [k for k in a if not filecmp.cmp(a[k], b[k], shallow=False)]
if differ:
    print(len(differ), "files differ, as", differ[:5])
    sys.exit(1)
PY
  }
  # restore <stem> <folder>: one run of /restore INDEX /to FOLDER; sets $seconds.
  restore() {
    rm -rf "$2"; mkdir -p "$2"
    sync
    start=$(now)
    wine "$program" /restore "$(winepath -w "$dest/$1.ini")" /to "$(winepath -w "$2")" /quiet > "$work/said" 2>&1 ||
      { echo "/restore $1 failed:"; tr -d '\r' < "$work/said"; exit 1; }
    seconds=$(since "$start")
  }
  cvalues=""; fvalues=""
  r=0
  while [ $r -lt "$rounds" ]; do
    r=$((r + 1))
    restore "$seventh" "$work/restored-chain"; cvalues="$cvalues $seconds"
    restore "$second_full" "$work/restored-full"; fvalues="$fvalues $seconds"
    if [ $r = 1 ]; then
      for kind in chain full; do
        same_tree "$src" "$work/restored-$kind/corpus" || { echo "the $kind set restored differs from the source"; exit 1; }
      done
    fi
  done
  rm -rf "$work/restored-chain" "$work/restored-full"
  wchain=$(median $cvalues); wrestore=$(median $fvalues)
  figure "Wine, 7th set restored (/restore /to), same files as the source" "$wchain s ($cvalues )"
  figure "Wine, full set restored (/restore /to), same files as the source" "$wrestore s ($fvalues )"

  # /contents of the 7th set, and of the full set beside it: what reading a chain adds.
  values=""; nvalues=""; fvalues=""
  r=0
  while [ $r -lt "$rounds" ]; do
    r=$((r + 1))
    start=$(now)
    wine "$program" /contents "$(winepath -w "$dest/$seventh.ini")" > /dev/null 2>&1 || { echo "/contents failed"; exit 1; }
    values="$values $(since "$start")"
    start=$(now)
    wine "$program" /contents "$(winepath -w "$dest/$second_full.ini")" > /dev/null 2>&1 || { echo "/contents failed"; exit 1; }
    fvalues="$fvalues $(since "$start")"
    line=$("$tool" contents "$dest/$seventh.lst")
    nvalues="$nvalues $(field "$line" seconds)"
  done
  wcontents=$(median $values); ncontents=$(median $nvalues)
  figure "native, what /contents of the 7th set reads" "$line"
  figure "Wine, /contents of the 7th set > NUL (Wine's start included)" "$wcontents s"
  figure "Wine, /contents of the full set > NUL (Wine's start included)" "$(median $fvalues) s"
fi

echo
echo "== goals"
r=$(ratio "$nsame" "$nfull")
verdict "native core: unchanged / full" "$nsame / $nfull s = x$r" "$r" 0.05
r=$(ratio "$nchanged" "$nfull")
verdict "native core: 1 % changed / full" "$nchanged / $nfull s = x$r" "$r" 0.1
if [ "$wine_runs" != 0 ]; then
  r=$(ratio "$wsame" "$wlist")
  verdict "Wine: unchanged run / listing only" "$wsame / $wlist s = x$r" "$r" 1.5
  r=$(ratio "$same_bytes" "$full_bytes")
  verdict "Wine: unchanged set's files / full set's (log aside)" "$same_bytes / $full_bytes B = x$r" "$r" 0.01
  r=$(ratio "$wchanged" "$wfull")
  verdict "Wine: 1 % changed / full run" "$wchanged / $wfull s = x$r" "$r" 0.15
  r=$(ratio "$wchain" "$wrestore")
  verdict "Wine: 7th set of a chain restored / a full set restored" "$wchain / $wrestore s = x$r" "$r" 1.2
  verdict "native: /contents of the 7th set (list + directories)" "$ncontents s" "$ncontents" 0.5
  figure "Wine: /contents of the 7th set, whole process" "$wcontents s (no goal: Wine's start is in it)"
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
