#include "updater/logic/version_text.h"

namespace bv::updater {

std::string VersionText(std::string_view version) {
    size_t dot = version.rfind('.');
    std::string text;
    if (dot == std::string_view::npos) {
        // No point: nothing before the separator, the whole text after it.
        text = " Build: ";
        text += version;
        return text;
    }
    text = version.substr(0, dot);
    text += " Build: ";
    text += version.substr(dot + 1);
    return text;
}

}  // namespace bv::updater
