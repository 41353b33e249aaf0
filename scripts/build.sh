#!/bin/sh
# Configures and builds one flavour: native | win64 | win32.  Usage: build.sh <flavour> [targets...]
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
flavour=$1; shift
dir="${BV_BUILD_DIR:-$top/build}/$flavour"
case "$flavour" in
  native) tc="" ;;
  win64)  tc="-DCMAKE_TOOLCHAIN_FILE=$top/cmake/toolchain-mingw-x86_64.cmake" ;;
  win32)  tc="-DCMAKE_TOOLCHAIN_FILE=$top/cmake/toolchain-mingw-i686.cmake" ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release $tc
elif [ "$flavour" = win32 ] && grep -q '^BV_TESTS:BOOL=OFF' "$dir/CMakeCache.txt"; then
  # An i686 folder from the days it built the programs only: its test programs build too now.
  cmake -S "$top" -B "$dir" -DBV_TESTS=ON
fi
if [ $# -gt 0 ]; then
  for t in "$@"; do cmake --build "$dir" -j"$(nproc)" --target "$t"; done
else
  cmake --build "$dir" -j"$(nproc)"
fi
