#!/bin/sh
# Builds everything and runs every test: native (with sanitizers), then Windows under Wine and Xvfb.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

"$top/scripts/build.sh" native
(cd "$top/build/native" && ctest --output-on-failure -j2)
# Every parser's fuzz target for a few seconds (clang, libFuzzer): a new crash fails the run.
"$top/fuzz/run.sh" 5

# Every program and test program builds for i686 too (32-bit compile faults fail here; these
# machines cannot run 32-bit programs, so the tests run in the x86_64 build only).
"$top/scripts/build.sh" win32
"$top/scripts/build.sh" win64
"$top/scripts/check_imports.sh" "$top"/build/win32/shell/Brimvault.exe "$top"/build/win32/updater/Brimvault_updater.exe "$top"/build/win64/shell/Brimvault.exe "$top"/build/win64/updater/Brimvault_updater.exe
win="$top/build/win64"
export WINEPREFIX="$win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine's data folder (the desktop trash its recycle bin fills) is the build's own, never the
# user's: the same folder the build's wine-run gives the test programs; the e2e tests make one
# in each test's work folder.
export XDG_DATA_HOME="$win/wine-data"
# A fresh prefix and data folder for every run, so no state of an earlier run leaks in.
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX" "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
wineboot -i >/dev/null 2>&1 || true
# Unmanaged windows: with the window manager's, every closed box makes its owner's thread wait
# up to two seconds for the X server (the e2e harness does the same in its prefix).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
wineserver -w
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "cd '$win' && ctest --output-on-failure" || status=$?
wineserver -k 2>/dev/null || true
exit $status
