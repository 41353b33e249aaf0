#pragma once
// Lines of a list box as UTF-8 text.
#include <windows.h>
#include <string>
#include <vector>

namespace bv {

std::vector<std::string> ListLines(HWND list);
std::string ListLine(HWND list, size_t index);
// Replaces line `index`, keeping the selection where it was.
void SetListLine(HWND list, size_t index, const std::string& text);

}  // namespace bv
