#!/bin/sh
# Installs what the build and the tests need, when it is missing (Debian).
set -e
need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in cmake make g++ zlib1g-dev libdeflate-dev googletest clang libclang-rt-14-dev \
         g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev \
         wine wine64 xvfb xauth x11-utils imagemagick \
         python3 python3-markdown unzip zip p7zip-full openssl libssl-dev time locales nsis; do
  have_pkg "$p" || need="$need $p"
done
if [ -n "$need" ]; then
  echo "Installing:$need"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $need
fi
# The end-to-end tests run Wine as on a French Windows (code page 1252, French dialogs): they need
# the fr_FR.UTF-8 locale. Making it takes root; without root the French tests skip and say why.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Generating the fr_FR.UTF-8 locale"
    localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
  else
    echo "No fr_FR.UTF-8 locale and not root: the French end-to-end tests will be skipped" >&2
  fi
fi
# The Windows builds compile libdeflate from Debian's source, fetched once into build/third_party.
"$(dirname "$0")/fetch_libdeflate.sh"
