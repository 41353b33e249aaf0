#!/bin/sh
# Prepares what a Windows test program cannot make for itself under Wine: a drive letter (R:)
# whose root is a scratch folder, a tree holding a symbolic link to a folder outside it, and an
# XDG data folder for the desktop trash that Wine's recycle bin fills.
# Usage: restore_fixture.sh <output folder> <wine prefix> <wine-run script>
set -e
out=$1
prefix=$2
wine_run=$3
# The drive letter lives in the prefix, which Wine must have made first.
if [ ! -f "$prefix/system.reg" ]; then
  "$wine_run" wineboot -i >/dev/null 2>&1 || true
fi
rm -rf "$out"
mkdir -p "$out/drive" "$out/linktree/tree/sub" "$out/linktree/outside" "$out/xdg"
echo keep > "$out/linktree/outside/keep.txt"
echo plain > "$out/linktree/tree/plain.txt"
echo deeper > "$out/linktree/tree/sub/x.txt"
ln -s "$out/linktree/outside" "$out/linktree/tree/link"
ln -sfn "$out/drive" "$prefix/dosdevices/r:"
# A second drive (Q:) for the restore safety tests, whose root must never be emptied.
mkdir -p "$out/qdrive"
ln -sfn "$out/qdrive" "$prefix/dosdevices/q:"
# A network drive (P:), which has no recycle bin. Wine reads the drive types when its server
# starts: this prefix's server is left to end by itself, so the next program sees the type.
mkdir -p "$out/pdrive"
ln -sfn "$out/pdrive" "$prefix/dosdevices/p:"
"$wine_run" reg add 'HKLM\Software\Wine\Drives' /v p: /d network /f >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w
