#!/bin/sh
# Builds Brimvault and starts it under Wine: on the current display, or on a private Xvfb when there is none.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" win64 Brimvault
export WINEPREFIX="${WINEPREFIX:-$top/build/run-prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exe="$top/build/win64/shell/Brimvault.exe"
if [ -z "$DISPLAY" ]; then
  display=":$(( $$ % 400 + 100 ))"
  Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null' EXIT
  export DISPLAY="$display"
  sleep 1
  echo "No display: Brimvault runs on Xvfb $DISPLAY. Look at it with:"
  echo "  DISPLAY=$DISPLAY import -window root brimvault.png"
fi
wine "$exe"
