#!/bin/sh
# Fetches Debian's source of libdeflate (the Windows builds compile it; native builds use
# libdeflate-dev) and unpacks it into <folder>/libdeflate-<version>. Nothing happens when it is
# there already. apt-get gets a deb-src entry for the archive and suite of the machine's own
# sources, through a sources folder, list folder and cache of this script's own: the machine's
# apt configuration is left as it was.  Usage: fetch_libdeflate.sh [folder]
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
version=1.14
dest=${1:-${BV_BUILD_DIR:-$top/build}/third_party}
src="$dest/libdeflate-$version"
[ -f "$src/libdeflate.h" ] && [ -f "$src/lib/deflate_compress.c" ] && exit 0

# The first "deb" entry of the machine's sources: archive address, suite and keyring.
entry=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  entry=$(awk '
    BEGIN { RS = ""; FS = "\n" }
    {
      types = uris = suites = key = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^Types:/)     types = $i
        if ($i ~ /^URIs:/)      { split($i, f, /[ \t]+/); uris = f[2] }
        if ($i ~ /^Suites:/)    { split($i, f, /[ \t]+/); suites = f[2] }
        if ($i ~ /^Signed-By:/) { split($i, f, /[ \t]+/); key = f[2] }
      }
      if (types ~ /[ \t]deb([ \t]|$)/ && uris != "" && suites !~ /-/) { print uris, suites, key; exit }
    }' /etc/apt/sources.list.d/debian.sources)
fi
if [ -z "$entry" ] && [ -f /etc/apt/sources.list ]; then
  entry=$(awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                             if ($(i + 1) !~ /-/) { print $i, $(i + 1); exit } }' /etc/apt/sources.list)
fi
if [ -z "$entry" ]; then
  echo "fetch_libdeflate: no Debian archive found in the machine's apt sources" >&2
  exit 1
fi
set -- $entry
uri=$1 suite=$2 key=${3:-}

apt="$dest/apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$dest"
if [ -n "$key" ]; then
  echo "deb-src [signed-by=$key] $uri $suite main" > "$apt/sources.list.d/libdeflate.list"
else
  echo "deb-src $uri $suite main" > "$apt/sources.list.d/libdeflate.list"
fi
own_apt() {
  apt-get -q -o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$apt/sources.list.d" \
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" "$@"
}
echo "Fetching the source of libdeflate $version ($suite)"
own_apt update >/dev/null
(cd "$apt" && own_apt source --download-only "libdeflate=$version-1" >/dev/null)
tarball="$apt/libdeflate_$version.orig.tar.gz"
[ -f "$tarball" ] || { echo "fetch_libdeflate: $tarball was not fetched" >&2; exit 1; }
rm -rf "$src.tmp"
mkdir -p "$src.tmp"
tar -xzf "$tarball" -C "$src.tmp" --strip-components=1
rm -rf "$src"
mv "$src.tmp" "$src"
echo "libdeflate $version unpacked in $src"
