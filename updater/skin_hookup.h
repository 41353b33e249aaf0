#pragma once
// The skin handed over by the main program: applied to the window, then its file deleted.
#include <windows.h>

#include <string>

namespace bv::updater {

// When `skinPath` names an existing file, puts that skin on the window and deletes the file.
void ApplyHandoffSkin(HWND window, const std::string& skinPath);

}  // namespace bv::updater
