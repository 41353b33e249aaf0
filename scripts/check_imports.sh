#!/bin/sh
# Fails when a program imports at load time a DLL that is not a Known DLL. The loader takes
# Known DLLs from the system folder whatever folder the program lies in; any other DLL named in
# the import table would first be looked for beside the program. Other system DLLs are
# delay-loaded from the system folder (cmake/BvSystemDlls.cmake).
# Usage: check_imports.sh program.exe...
set -e
# Windows 10's KnownDLLs (HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs),
# and ntdll, which every process has loaded before its imports are resolved.
known="advapi32 clbcatq combase comdlg32 coml2 difxapi gdi32 gdiplus imagehlp imm32 kernel32
msctf msvcrt normaliz nsi ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi
user32 wldap32 ws2_32 ntdll"
status=0
for exe in "$@"; do
  if [ ! -f "$exe" ]; then
    echo "check_imports: $exe: no such file" >&2
    status=1
    continue
  fi
  case "$(od -An -tx1 -j0 -N2 "$exe" | tr -d ' ')" in 4d5a) ;; *) echo "check_imports: $exe: not a program" >&2; status=1; continue ;; esac
  dump=$(x86_64-w64-mingw32-objdump -p "$exe" 2>/dev/null || i686-w64-mingw32-objdump -p "$exe")
  format=$(printf '%s\n' "$dump" | sed -n 's/.*file format \(pei-[a-z0-9-]*\).*/\1/p' | head -n 1)
  dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//' | sort -u)
  if [ -z "$dlls" ]; then
    echo "check_imports: $exe: no import table found" >&2
    status=1
    continue
  fi
  bad=""
  for dll in $dlls; do
    case " $(echo $known) " in *" $dll "*) ;; *) bad="$bad $dll" ;; esac
  done
  if [ -n "$bad" ]; then
    echo "check_imports: $exe ($format) imports DLLs that are not Known DLLs:$bad" >&2
    status=1
  else
    echo "check_imports: $exe ($format): $(echo $dlls)"
  fi
done
exit $status
