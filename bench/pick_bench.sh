#!/bin/sh
# Restoring one file of 1 MB from an archive of many files, natively and under Wine: the engine
# reads the archive's directory and that entry only. Usage: bench/pick_bench.sh [files] [bytes each]
# (100000 files of 10000 bytes by default: about 1 GB, stored so the archive is made quickly).
# Before each restore the archive's pages are dropped from the system's cache (only that file's:
# other programs keep theirs); after it, the pages of the archive in the cache are what the
# restore read. More than 2 % of the archive read makes the run fail.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-100000}
each=${2:-10000}
work=${BV_BENCH_DIR:-/tmp/bv-pick-bench}
native="${BV_BENCH_NATIVE:-$top/build/native/bench/zip_restore}"
windows="$top/build/win64/bench/zip_restore.exe"
[ -x "$native" ] || "$top/scripts/build.sh" native zip_restore
mkdir -p "$work"
if [ ! -f "$work/set.zip" ]; then
  rm -rf "$work/corpus"
  python3 - "$work/corpus" "$files" "$each" <<'PY'
import os, sys
root, files, each = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
block = os.urandom(each)
for i in range(files):
    folder = os.path.join(root, f"d{i // 1000:03d}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"f{i:06d}.bin"), "wb") as f:
        f.write(block)
os.makedirs(os.path.join(root, "deep", "er"), exist_ok=True)
with open(os.path.join(root, "deep", "er", "one-megabyte.bin"), "wb") as f:
    f.write(os.urandom(1 << 20))
PY
  (cd "$work/corpus" && zip -q -r -0 "$work/set.zip" .)
fi
archive_bytes=$(stat -c %s "$work/set.zip")
echo "archive: $archive_bytes bytes, $((files + 1)) files"
# Drops the archive's pages from the cache.
forget() {
  python3 -c 'import os, sys; f = os.open(sys.argv[1], os.O_RDONLY); os.fsync(f); os.posix_fadvise(f, 0, 0, os.POSIX_FADV_DONTNEED)' "$work/set.zip"
}
# The restore's line, then the bytes of the archive in the cache and their share of it; more
# than 2 % fails the run.
report() {
  cached=$(fincore --bytes --noheadings --output RES "$work/set.zip" | tr -d ' ')
  echo "$1, read $cached bytes of the archive ($(awk "BEGIN { printf \"%.2f\", 100 * $cached / $archive_bytes }") %)"
  [ $((cached * 50)) -le "$archive_bytes" ] || { echo "over the goal of 2 %" >&2; failed=1; }
}
failed=0
rm -rf "$work/out-native"
forget
report "native: $("$native" "$work/set.zip" "$work/out-native" deep/er/one-megabyte.bin)"
cmp "$work/corpus/deep/er/one-megabyte.bin" "$work/out-native/deep/er/one-megabyte.bin"
if [ -f "$windows" ] && command -v wine >/dev/null; then
  export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1 || true
  rm -rf "$work/out-wine"
  forget
  report "Wine:   $(wine "$windows" "$(winepath -w "$work/set.zip")" "$(winepath -w "$work/out-wine")" deep/er/one-megabyte.bin | tr -d '\r')"
  cmp "$work/corpus/deep/er/one-megabyte.bin" "$work/out-wine/deep/er/one-megabyte.bin"
  # The program itself: the archive as the only folder of a set (a hard link, so its pages are
  # the archive's), one file restored with /restore /only into another folder.
  program="$top/build/win64/shell/Brimvault.exe"
  if [ -f "$program" ]; then
    rm -rf "$work/sets" "$work/out-program"
    mkdir -p "$work/sets" "$work/program"
    cp "$program" "$work/program/Brimvault.exe"
    ln -f "$work/set.zip" "$work/sets/Bench-17000000000.zip"
    printf '[Dirs]\r\nBench-17000000000=C:\\corpus\\\r\n\r\n[General]\r\nName=Bench\r\nDate=01/01/2026\r\n' \
      > "$work/sets/Bench-1700000000.ini"
    forget
    start=$(date +%s.%N)
    said=$(wine "$work/program/Brimvault.exe" /restore "$(winepath -w "$work/sets/Bench-1700000000.ini")" \
      /only 'C:\corpus\deep\er\one-megabyte.bin' /to "$(winepath -w "$work/out-program")" /quiet | tr -d '\r' | tail -n 1)
    report "program: /restore /only seconds=$(awk "BEGIN { printf \"%.2f\", $(date +%s.%N) - $start }") with Wine's start (\"$said\")"
    cmp "$work/corpus/deep/er/one-megabyte.bin" "$work/out-program/corpus/deep/er/one-megabyte.bin"
  fi
  wineserver -k
fi
exit $failed
