# Sourced by the restore and window benchmarks: which corpus the first argument names.
#   corpus_choice <kind>: sets $corpus (files, the default: about 18,000 small files; mixed: the
#                         archive benchmark's fewer and larger files) or stops with the usage
#   make_chosen_corpus:   makes it when it is not there yet (bench/make_corpus.py)
corpus_choice() {
  kind=${1:-files}
  case "$kind" in
    files) corpus=/tmp/bv-zip-corpus-files ;;
    mixed) corpus=/tmp/bv-zip-corpus ;;
    *) echo "usage: $0 [files|mixed]" >&2; exit 2 ;;
  esac
}

make_chosen_corpus() {
  if [ "$kind" = files ]; then python3 "$top/bench/make_corpus.py" "$corpus" files; else python3 "$top/bench/make_corpus.py" "$corpus"; fi
}
