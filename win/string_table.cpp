/*
 * Looks up texts by number and fills in their placeholders. LoadMsg asks the module set with
 * SetStringModule first, then the program, and returns an empty text when neither has the number.
 * The module handle is only borrowed, so it must stay loaded while it is set.
 */
#include "win/string_table.h"
#include "win/text.h"
#include <vector>

namespace bv {

namespace {
HINSTANCE g_module = nullptr;
}

void SetStringModule(HINSTANCE module) { g_module = module; }

HINSTANCE StringModule() { return g_module; }

std::string LoadMsg(UINT id) {
    // A language module that lacks a text leaves the program's own.
    for (HINSTANCE module : {g_module, GetModuleHandleW(nullptr)}) {
        if (!module) continue;
        const wchar_t* text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource itself and returns
        // its length. That text need not end in a null, hence the view with a length.
        int n = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
        if (n > 0 && text) return Narrow(std::wstring_view(text, size_t(n)));
    }
    return {};
}

std::string FormatMsg(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::vector<std::string_view> list(args);
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) { out += c; continue; }
        size_t j = i + 1;
        if (pattern[j] == '%') { out += '%'; i = j; continue; }
        // A plain %s takes the text after the one used last: "%1:s %0:s %s" with a and b gives "b
        // a b".
        size_t index = next;
        size_t k = j;
        while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9') ++k;
        if (k > j) {
            index = size_t(std::stoul(std::string(pattern.substr(j, k - j))));
            if (k < pattern.size() && pattern[k] == ':') ++k;
        }
        if (k < pattern.size() && (pattern[k] == 's' || pattern[k] == 'd')) {
            // An index past the list writes nothing, but the placeholder is still consumed.
            if (index < list.size()) out += list[index];
            next = index + 1;
            i = k;
        } else {
            // Not a placeholder: only the "%" is written here, and the loop copies what follows it
            // as ordinary text.
            out += c;
        }
    }
    return out;
}

}  // namespace bv
