/*
 * Copies a raw data resource of a module into a file, replacing one already there. The result is
 * false when the old file cannot be removed or the new one is not found at the end; a missing
 * resource and errors in creating, writing or closing throw.
 */
#include "engine/resource_file.h"
#include "engine/engine_msg.h"
#include "engine/path_checks.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

#include <stdexcept>

namespace bv {

namespace {

struct ResourceBytes {
    const void* data = nullptr;
    DWORD size = 0;
};

// The pointer leads into the loaded module itself: it is not to be freed and holds only while the
// module stays loaded.
ResourceBytes FindRawResource(HMODULE module, const std::string& name) {
    std::wstring wideName = Widen(name);
    HRSRC info = FindResourceW(module, wideName.c_str(), RT_RCDATA);
    if (!info) throw std::runtime_error(FormatMsg(LoadMsg(IDS_RESOURCE_MISSING), {name}));
    HGLOBAL loaded = LoadResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw std::runtime_error(FormatMsg(LoadMsg(IDS_RESOURCE_UNREADABLE), {name}));
    return {data, SizeofResource(module, info)};
}

// The handle must be closed first, as it was opened without sharing and would block the deletion.
// The error comes as a parameter because these calls can overwrite the last error.
[[noreturn]] void FailWriting(const std::wstring& path, UniqueFile& file, DWORD error) {
    file.reset();
    DeleteFileW(path.c_str());
    throw std::runtime_error(FormatMsg(LoadMsg(IDS_CANNOT_WRITE_FILE), {Narrow(path), ErrorText(error)}));
}

}  // namespace

bool ExtractResourceToFile(const std::string& name, const std::string& path) {
    // A null module means the program's own executable.
    return ExtractResourceToFile(nullptr, name, path);
}

bool ExtractResourceToFile(HMODULE module, const std::string& name, const std::string& path) {
    std::wstring widePath = Widen(path);
    if (FileExists(path)) {
        DeleteFileW(widePath.c_str());
        if (FileExists(path)) return false;
    }

    // Looked up before the file is created, so a missing resource leaves no empty file behind.
    ResourceBytes resource = FindRawResource(module, name);

    UniqueFile file(CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        throw std::runtime_error(FormatMsg(LoadMsg(IDS_CANNOT_CREATE_FILE), {path, ErrorText(error)}));
    }
    DWORD written = 0;
    if (!WriteFile(file.get(), resource.data, resource.size, &written, nullptr) || written != resource.size)
        FailWriting(widePath, file, GetLastError());
    // Closed by hand because a write error may surface only here, and a destructor could not
    // report it.
    if (!CloseHandle(file.release())) {
        DWORD error = GetLastError();
        DeleteFileW(widePath.c_str());
        throw std::runtime_error(FormatMsg(LoadMsg(IDS_CANNOT_WRITE_FILE), {path, ErrorText(error)}));
    }
    return FileExists(path);
}

}  // namespace bv
