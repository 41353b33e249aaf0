#!/bin/sh
# What encryption costs, side by side in one run (bench/crypt_bench.cpp): a backup, a restore
# and a check of the same folder without and with a password, natively and under Wine.
#   large: 8 files of 32 MiB (text that compresses, and data that does not), where encryption
#          should add at most 10 % to a backup and 15 % to a restore;
#   files: the bench corpus of about 18,000 small files (bench/make_corpus.py), where the one
#          key derivation per entry is the price: the run prints each term of its bound.
# Usage: bench/crypt_bench.sh [large|files]...   (both by default; BV_BENCH_WINE=0 skips Wine)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build="${BV_BUILD_DIR:-$top/build}"
work=$(mktemp -d /tmp/bv-crypt-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- large files

if [ ! -f "$build/bench/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build/bench" -DCMAKE_BUILD_TYPE=Release -DBV_SANITIZE=OFF -DBV_TESTS=OFF >/dev/null
fi
cmake --build "$build/bench" -j"$(nproc)" --target crypt_bench >/dev/null
native="$build/bench/bench/crypt_bench"
windows=""
if [ "${BV_BENCH_WINE:-1}" != 0 ]; then
  "$top/scripts/build.sh" win64 crypt_bench >/dev/null
  windows="$build/win64/bench/crypt_bench.exe"
fi

for kind in "$@"; do
  case "$kind" in
    large)
      corpus=/tmp/bv-crypt-corpus-large
      if [ ! -f "$corpus/.complete" ]; then
        rm -rf "$corpus"; mkdir -p "$corpus"
        for i in 1 2 3 4; do
          python3 -c "import random,sys; r=random.Random($i); w=['sauvegarde','dossier','fichier','archive','clef','registre','le','la','des'];
sys.stdout.write(' '.join(r.choice(w) for _ in range(6000000))[:32<<20])" > "$corpus/texte$i.txt"
          head -c $((32 << 20)) /dev/urandom > "$corpus/donnees$i.bin"
        done
        touch "$corpus/.complete"
      fi ;;
    files)
      corpus=/tmp/bv-zip-corpus-files
      python3 "$top/bench/make_corpus.py" "$corpus" files ;;
    *) echo "usage: $0 [large|files]..." >&2; exit 2 ;;
  esac
  echo "== $kind, native (OpenSSL)"
  "$native" "$corpus" "$work/native"
  if [ -n "$windows" ]; then
    echo "== $kind, under Wine (CNG)"
    prefix="$build/win64/wineprefix"
    WINEPREFIX="$prefix" WINEDEBUG=-all wine "$windows" "$(winepath -w "$corpus" 2>/dev/null || echo "Z:$corpus")" \
      "Z:$work/wine" 2>/dev/null | tr -d '\r'
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  fi
done
