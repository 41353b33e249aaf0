#!/bin/sh
# Builds the x86_64 release from a clean tree and writes dist/:
#   Brimvault-<version>-setup.exe    setup program (installer/brimvault.nsi, made with makensis)
#   Brimvault-<version>-win64.zip    the same files for a portable use (folder Brimvault/)
#   update/Brimvault.ini, .ini.sig   the update server's descriptor and signature for that version
#   update/Brimvault-<version>.exe   the program file the descriptor points at
#   SHA256SUMS                       of every other file in dist/
#
# Usage: scripts/release.sh [--key PRIVATE.pem] [--notes NOTES.txt] [--server URL]
#   --key     the publisher's private key that signs the descriptor (or BV_RELEASE_KEY); the
#             program is built with its public half. Without one a throwaway key is made and
#             the script says so: such a release cannot be published.
#   --notes   release notes (UTF-8) shown by the updater; none by default
#   --server  the update server (default: the build's BV_UPDATE_BASE_URL)
# The version comes from the top CMakeLists.txt. The build goes to build/release-win64/ and
# build/release/ (or the same under $BV_BUILD_DIR), made afresh each time.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
key="${BV_RELEASE_KEY:-}"
notes="-"
server=""
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ -z "$key" ] || key=$(cd "$(dirname "$key")" && pwd)/$(basename "$key")
[ "$notes" = "-" ] || notes=$(cd "$(dirname "$notes")" && pwd)/$(basename "$notes")

"$top/scripts/setup.sh"
if [ -n "$(git -C "$top" status --porcelain --untracked-files=normal)" ]; then
  echo "release: the work tree has changes; a release is built from a clean tree (commit or stash them):" >&2
  git -C "$top" status --short >&2
  exit 1
fi
commit=$(git -C "$top" rev-parse --short HEAD)

build="${BV_BUILD_DIR:-$top/build}/release"
# Beside the other flavours' folders, so that a compiler cache finds their objects.
win64="${BV_BUILD_DIR:-$top/build}/release-win64"
rm -rf "$build" "$win64"
mkdir -p "$build/keys"
if [ -z "$key" ]; then
  key="$build/keys/throwaway_private.pem"
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out "$key" 2>/dev/null
  echo "release: no --key and no BV_RELEASE_KEY: signed with a throwaway key ($key)." >&2
  echo "release: the program carries its public half, so this release is for trying, not for publishing." >&2
fi
openssl pkey -in "$key" -pubout -out "$build/keys/public.pem"

# The programs, the English module and the driver that takes the guide's pictures.
cmake -S "$top" -B "$win64" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-x86_64.cmake" \
  -DBV_TESTS=OFF -DBV_UPDATE_PUBLIC_KEY="$build/keys/public.pem" >"$build/configure.log"
for target in Brimvault Brimvault_eng bvdrive; do
  cmake --build "$win64" -j"$(nproc)" --target "$target"
done
version=$(sed -n 's/^#define BV_VERSION_STRING "\(.*\)"$/\1/p' "$win64/generated/build_config.h")
[ -n "$server" ] || server=$(sed -n 's/^#define BV_UPDATE_BASE_URL "\(.*\)"$/\1/p' "$win64/generated/build_config.h")
echo "release: Brimvault $version from $commit"

# The guide, with pictures of this build's window.
python3 "$top/docs/make_screenshots.py" --build "$win64" --out "$build/images"
markdown_python=""
for p in python3 /usr/bin/python3; do
  if "$p" -c "import markdown" 2>/dev/null; then markdown_python=$p; break; fi
done
[ -n "$markdown_python" ] || { echo "release: no Python with the markdown module (python3-markdown)" >&2; exit 1; }
stage="$build/stage/Brimvault"
mkdir -p "$stage"
cp "$win64/shell/Brimvault.exe" "$win64/shell/Brimvault.ENG" "$stage/"
"$markdown_python" "$top/docs/make_guide.py" "$stage/guide" --images "$build/images" >/dev/null

dist="$top/dist"
rm -rf "$dist"
mkdir -p "$dist"
makensis -V2 -DVERSION="$version" -DFILES="$stage" -DOUTFILE="$dist/Brimvault-$version-setup.exe" \
  -DICON="$top/resources/brimvault.ico" "$top/installer/brimvault.nsi"
(cd "$build/stage" && zip -q -r -X "$dist/Brimvault-$version-win64.zip" Brimvault)
unzip -tq "$dist/Brimvault-$version-win64.zip"

# The update server's files: the descriptor names the program file published beside it.
cp "$stage/Brimvault.exe" "$build/Brimvault-$version.exe"
python3 "$top/scripts/publish_update.py" --program "$build/Brimvault-$version.exe" --version "$version" \
  --notes "$notes" --url "$server/update/Brimvault-$version.exe" --key "$key" --out "$dist" >/dev/null
cp "$build/Brimvault-$version.exe" "$dist/update/"
openssl dgst -sha256 -verify "$build/keys/public.pem" -signature "$dist/update/Brimvault.ini.sig" \
  "$dist/update/Brimvault.ini" >/dev/null

(cd "$dist" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
echo "release: dist/ holds"
(cd "$dist" && find . -type f | sed 's|^\./|  |' | LC_ALL=C sort)
