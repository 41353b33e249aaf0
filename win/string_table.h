#pragma once
// Messages by number from the program's string table (or a language module), as UTF-8.
#include <windows.h>
#include <string>
#include <string_view>
#include <initializer_list>

namespace bv {

// Module the strings come from; the program itself unless a language module was loaded.
void SetStringModule(HINSTANCE module);
// The language module set with SetStringModule, nullptr when the program's own texts are used.
HINSTANCE StringModule();

// The string resource `id`; "\r\n" in the stored text are real line breaks.
std::string LoadMsg(UINT id);

// Replaces the placeholders %s, %d, %0:s, %1:s, %1d in order of appearance
// (%N:s and %Nd by index) with the given texts.
std::string FormatMsg(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace bv
