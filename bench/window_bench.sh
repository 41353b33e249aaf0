#!/bin/sh
# Window benchmark: backup and restore of a corpus through Brimvault's window against the engine
# alone, both under Wine, side by side in one run, with the window's answer times during the
# restores and how soon a cancel answers (bench/window_bench.py says what each figure is).
# Prints the ratios that matter: backup through the window / the engine alone.
# Usage: bench/window_bench.sh [files|mixed]   (BV_BUILD_DIR chooses the build root)
#   files (the default): about 18,000 small files (make_corpus.py files); mixed: fewer, larger files
# BV_BENCH_ROUNDS (default 3) sets the rounds; BV_BENCH_BROWSE_ONLY=1 times only the browse window's
# opening on a set made through the window. Starts its own Xvfb when there is no DISPLAY.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/corpus_choice.sh"
corpus_choice "$1"
root="${BV_BUILD_DIR:-$top/build}"
win="$root/bench-win64"

# An optimised build for 64-bit Windows without tests: the program, the driver, the engine alone.
if [ ! -f "$win/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$win" -DCMAKE_BUILD_TYPE=Release -DBV_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
fi
log=$(mktemp /tmp/bv-window-bench-build.XXXXXX)
for t in Brimvault bvdrive engine_run; do
  cmake --build "$win" -j2 --target $t > "$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
done
rm -f "$log"

make_chosen_corpus
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec python3 "$top/bench/window_bench.py" "$corpus" "$win" "$root/bench-wineprefix"
