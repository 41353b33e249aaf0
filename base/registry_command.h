#pragma once
// Which registry console tool runs, and on which view of the registry. A 32-bit program on a
// 64-bit Windows (WOW64) sees a redirected registry (SOFTWARE\WOW6432Node) and a redirected
// system folder (SysWOW64, whose reg.exe is the 32-bit one): the keys the user names are the
// 64-bit ones, so the tool is always asked for the 64-bit view, and under WOW64 the native
// tool is reached through the "Sysnative" alias of the Windows folder.
#include <string>

namespace bv {

struct RegistryToolHost {
    std::string systemFolder;   // as the system reports it to this program, with a trailing separator
    std::string windowsFolder;  // the system's Windows folder, with a trailing separator
    bool program64 = false;     // this program is a 64-bit one
    bool wow64 = false;         // a 32-bit program on a 64-bit Windows
};

struct ToolCommand {
    std::string program;     // full path, not quoted
    std::string parameters;  // as given, with the view switch appended
};

// The switch that puts the tool on the 64-bit registry view.
inline constexpr const char* kRegistryView64 = "/reg:64";

// The tool for `host`: the system folder's reg.exe, or the Windows folder's Sysnative\reg.exe
// under WOW64. On a 64-bit Windows the parameters end with kRegistryView64; a 32-bit Windows
// has a single view and its tool gets the parameters unchanged.
ToolCommand RegistryToolCommand(const RegistryToolHost& host, const std::string& parameters);

}  // namespace bv
