#pragma once
// The built-in skins: the list the user picks from, and putting one on a window from the
// program's raw-data resources SKIN1..SKIN5 or from a skin file.
#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "skin/format/skin_format.h"

namespace bv::skin {

// Items of the skin list in order; the position is the skin number (0: the system's look).
inline constexpr std::array<const char*, 6> kSkinNames = {"Normal", "iTunes", "MSN", "Green purple", "Vista",
                                                          "Office 2003"};
// The skin every start selects and applies.
inline constexpr int kStartSkin = 3;

// Path of the file skin `index` is written to: workFolder + "skin" + index + ".skn".
std::string SkinFilePath(int index, const std::string& workFolder);

// Writes the resource "SKIN<index>" of the program file to `path`, replacing a file there.
// False when a file at `path` cannot be removed, the resource is missing, or the file
// cannot be written (a partial file is removed).
bool ExtractSkinResource(int index, const std::string& path);

// Reads and checks a skin file; nullopt when it cannot be read or is not a valid skin.
std::optional<Skin> LoadSkinFile(const std::string& path);

// Index 0: takes any skin off `window` (the system's look). Otherwise writes the skin's
// resource to SkinFilePath(index, workFolder), loads it, deletes the file at once and puts
// the skin on the window. False when the file cannot be written or loaded: the window then
// keeps the skin it had. No skin file is left behind in either case.
bool ApplySkin(HWND window, int index, const std::string& workFolder);

// What picking an item of the skin list does: the glass frame goes on for "Normal" and off
// for every other item, then ApplySkin. The frame follows the choice even when the skin
// cannot be loaded (false): after a failed change from "Normal" the window shows neither.
bool SelectSkin(HWND window, int index, const std::string& workFolder);

// Loads the skin file at `path` and puts it on `window` (the file is left where it is).
// False, and the window unchanged, when the file cannot be read or is not a valid skin.
bool ApplySkinFile(HWND window, const std::string& path);

}  // namespace bv::skin
