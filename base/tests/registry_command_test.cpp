/*
 * Builds the program path and the parameters for reg.exe from facts about the host that are passed
 * in as plain values, so 32-bit and 64-bit combinations can be tried on one machine. The path
 * settles which reg.exe starts, and the added switch settles which registry view it uses.
 */
#include "base/registry_command.h"

#include <gtest/gtest.h>

namespace {

struct HostCase {
    const char* what;
    bool program64;
    bool wow64;
    const char* program;
    const char* parameters;
};

TEST(RegistryToolCommand, RunsOnTheSixtyFourBitViewWheneverWindowsHasOne) {
    // For a 32-bit program on a 64-bit Windows, system32 is redirected to the 32-bit tools;
    // Sysnative is the alias that leads past this. A 64-bit program cannot see that alias and
    // needs system32. A 32-bit Windows has one view, so its parameters stay unchanged.
    const HostCase cases[] = {
        {"64-bit program", true, false, R"(C:\Windows\system32\reg.exe)",
         R"(EXPORT "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor" "D:\s\Sauvegarde 1.reg" /reg:64)"},
        {"32-bit program on a 64-bit Windows", false, true, R"(C:\Windows\Sysnative\reg.exe)",
         R"(EXPORT "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor" "D:\s\Sauvegarde 1.reg" /reg:64)"},
        {"32-bit program on a 32-bit Windows", false, false, R"(C:\Windows\system32\reg.exe)",
         R"(EXPORT "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor" "D:\s\Sauvegarde 1.reg")"},
    };
    for (const HostCase& c : cases) {
        // Both folders end in a backslash, and the expected paths hold no doubled one.
        bv::RegistryToolHost host{R"(C:\Windows\system32\)", R"(C:\Windows\)", c.program64, c.wow64};
        bv::ToolCommand command = bv::RegistryToolCommand(
            host, R"(EXPORT "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor" "D:\s\Sauvegarde 1.reg")");
        EXPECT_EQ(command.program, c.program) << c.what;
        EXPECT_EQ(command.parameters, c.parameters) << c.what;
    }
}

TEST(RegistryToolCommand, EveryVerbGetsTheViewSwitch) {
    bv::RegistryToolHost host{R"(C:\WINDOWS\system32\)", R"(C:\WINDOWS\)", false, true};
    // The switch goes at the very end, after options such as /f, and the verb's case is left as
    // given.
    const char* verbs[][2] = {
        {R"(IMPORT "D:\s\k.reg")", R"(IMPORT "D:\s\k.reg" /reg:64)"},
        {R"(delete "HKEY_CURRENT_USER\x" /f)", R"(delete "HKEY_CURRENT_USER\x" /f /reg:64)"},
    };
    for (auto& verb : verbs) {
        bv::ToolCommand command = bv::RegistryToolCommand(host, verb[0]);
        EXPECT_EQ(command.program, R"(C:\WINDOWS\Sysnative\reg.exe)");
        EXPECT_EQ(command.parameters, verb[1]);
    }
}

}  // namespace
