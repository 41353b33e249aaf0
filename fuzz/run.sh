#!/bin/sh
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UBSan) in build/fuzz and
# runs each for a fixed time, starting from a copy of its seed corpus (fuzz/corpus/<name>/), so
# the repository is never changed. Crash inputs are kept in build/fuzz/crashes/.
#   Usage: fuzz/run.sh [seconds per target] [target...]      (default: 5 s, every target)
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
[ $# -gt 0 ] && shift
targets=${*:-"fuzz_zip_directory fuzz_zip_extract fuzz_zip_aes fuzz_ini_document fuzz_settings_lists fuzz_exclude_patterns \
fuzz_reg_export_check fuzz_retention_settings fuzz_logged_file_counts fuzz_run_journal fuzz_schedule_settings fuzz_file_list fuzz_set_index \
fuzz_update_descriptor fuzz_handoff_file fuzz_release_notes"}
dir="${BV_BUILD_DIR:-$top/build}/fuzz"

if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBV_FUZZ=ON -DBV_TESTS=OFF
fi
for t in $targets; do cmake --build "$dir" -j"$(nproc)" --target "$t"; done

# Everything a run writes (new corpus entries, the targets' scratch files) goes to temporary
# folders, removed at the end.
work=$(mktemp -d "${TMPDIR:-/tmp}/bv-fuzz-run.XXXXXX")
# The targets' scratch files go to memory when it can hold them (the writers flush to disk).
scratch=$(mktemp -d /dev/shm/bv-fuzz-run.XXXXXX 2>/dev/null || mktemp -d "$work/scratch.XXXXXX")
trap 'rm -rf "$work" "$scratch"' EXIT INT TERM
mkdir -p "$dir/crashes"
status=0
for t in $targets; do
  name=${t#fuzz_}
  mkdir -p "$work/$name/corpus" "$scratch/$name"
  cp -R "$top/fuzz/corpus/$name/." "$work/$name/corpus/"
  echo "== $t: $seconds s"
  if ! (cd "$work/$name" && TMPDIR="$scratch/$name" "$dir/fuzz/$t" \
          -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
          -artifact_prefix="$dir/crashes/$name-" -print_final_stats=1 corpus); then
    echo "!! $t failed; the input is in $dir/crashes/" >&2
    status=1
  fi
done
exit $status
