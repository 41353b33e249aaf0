/*
 * Builds the registry tool's command from facts about the host that the caller supplies; it
 * neither queries the system nor starts the tool.
 */
#include "base/registry_command.h"

namespace bv {

ToolCommand RegistryToolCommand(const RegistryToolHost& host, const std::string& parameters) {
    ToolCommand command;
    command.program = host.wow64 ? host.windowsFolder + "Sysnative\\reg.exe" : host.systemFolder + "reg.exe";
    command.parameters = parameters;
    if (host.program64 || host.wow64) command.parameters += std::string(" ") + kRegistryView64;
    return command;
}

}  // namespace bv
