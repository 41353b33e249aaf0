#pragma once
// How the details window writes a version: everything before the last point, " Build: ",
// then the rest ("1.2.3.4" reads "1.2.3 Build: 4").
#include <string>
#include <string_view>

namespace bv::updater {

std::string VersionText(std::string_view version);

}  // namespace bv::updater
