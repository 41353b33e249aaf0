/*
 * Turns a skin number or a skin file into a skin on a window. A built-in skin travels from the
 * program's resources to a temporary file in the work folder, through the parser, and on to the
 * engine. A skin file from the user enters at the loading step and takes the same way from there.
 * Failure at a step stops the chain before the engine is called, so the window keeps its look.
 */
#include "skin/skin_apply.h"

#include "skin/glass_frame.h"
#include "skin/skin_engine.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv::skin {

namespace {

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::string SkinFilePath(int index, const std::string& workFolder) {
    return workFolder + "skin" + std::to_string(index) + ".skn";
}

bool ExtractSkinResource(int index, const std::string& path) {
    // The old file goes first, so a leftover from an earlier run cannot be mistaken for the new
    // one.
    const std::wstring file = Widen(path);
    if (FileExists(file)) {
        DeleteFileW(file.c_str());
        if (FileExists(file)) return false;  // in use or protected
    }
    const std::wstring name = L"SKIN" + std::to_wstring(index);
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!data) return false;
    UniqueFile out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    DWORD written = 0;
    const bool ok = WriteFile(out.get(), data, size, &written, nullptr) && written == size;
    // The handle was opened without sharing, so it must be closed before the file can be deleted
    // or opened for reading.
    out.reset();
    if (!ok) {
        DeleteFileW(file.c_str());
        return false;
    }
    return FileExists(file);
}

std::optional<Skin> LoadSkinFile(const std::string& path) {
    UniqueFile in(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) return std::nullopt;
    LARGE_INTEGER size{};
    // 1 << 20 is 1,048,576 bytes: a file of just that size still loads, one byte more is refused
    // before memory is taken for it.
    if (!GetFileSizeEx(in.get(), &size) || size.QuadPart > 1 << 20) return std::nullopt;
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() && (!ReadFile(in.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) ||
                          read != text.size()))
        return std::nullopt;
    return ParseSkin(text).skin;
}

bool ApplySkin(HWND window, int index, const std::string& workFolder) {
    if (index == 0) {
        DetachSkin(window);
        return true;
    }
    // With six names, 1 to 5 pass here; 0 has already returned above.
    if (index < 0 || index >= static_cast<int>(kSkinNames.size())) return false;
    const std::string path = SkinFilePath(index, workFolder);
    if (!ExtractSkinResource(index, path)) return false;
    const std::optional<Skin> skin = LoadSkinFile(path);
    // Deleted before the result is looked at, so a file that fails to parse goes too. LoadSkinFile
    // has closed its handle by now.
    DeleteFileW(Widen(path).c_str());
    if (!skin) return false;
    AttachSkin(window, *skin);
    return true;
}

bool SelectSkin(HWND window, int index, const std::string& workFolder) {
    SetGlassFrame(window, index == 0);
    return ApplySkin(window, index, workFolder);
}

bool ApplySkinFile(HWND window, const std::string& path) {
    const std::optional<Skin> skin = LoadSkinFile(path);
    if (!skin) return false;
    AttachSkin(window, *skin);
    return true;
}

}  // namespace bv::skin
