/*
 * Creates a registry key for one test below HKEY_CURRENT_USER, fills it with values and reads
 * whole trees into a map that tests can compare. The TestKey constructor removes any leftover of
 * the same name before creating the key, and its destructor deletes the tree. The setters all go
 * through SetValue, while Snapshot hands an empty map to AddTree, which fills it recursively.
 */
#include "engine/tests/test_registry.h"
#include "win/text.h"
#include "win/unique_handle.h"

#include <atomic>
#include <stdexcept>

namespace bv::test {

TestKey::TestKey(const std::string& suffix) {
    static std::atomic<int> counter{0};
    subKey_ = L"Software\\BrimvaultTest" + Widen(suffix) + L" " + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter);
    RegDeleteTreeW(HKEY_CURRENT_USER, subKey_.c_str());
    UniqueHkey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create test key");
    path_ = "HKEY_CURRENT_USER\\" + Narrow(subKey_);
}

TestKey::~TestKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, subKey_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, subKey_.c_str());
}

// An empty name sets the key's default value. The key is created when missing, and failure throws.
void SetValue(const std::wstring& subKey, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    UniqueHkey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS ||
        RegSetValueExW(key.get(), name.empty() ? nullptr : name.c_str(), 0, type,
                       static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set test value");
}

void SetString(const std::wstring& subKey, const std::wstring& name, const std::wstring& text, DWORD type) {
    // The size is in bytes and includes the final null: "ab" gives (2 + 1) * 2 = 6.
    SetValue(subKey, name, type, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(const std::wstring& subKey, const std::wstring& name, DWORD value) {
    SetValue(subKey, name, REG_DWORD, &value, sizeof value);
}

namespace {

// `relative` ends with a backslash. From the root "\", a value v becomes "\|v", a subkey a becomes
// "\a\" and its value v "\a\|v".
void AddTree(HKEY parent, const std::wstring& subKey, const std::wstring& relative,
             std::map<std::wstring, RegValue>& out) {
    UniqueHkey key;
    if (RegOpenKeyExW(parent, subKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
    // The key gets an entry of its own, so an empty key still shows in a comparison.
    out[relative] = {};
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameLength = 16384;
        DWORD type = 0;
        DWORD size = 0;
        // This first call passes no data buffer and only learns the type and size.
        if (RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        RegValue value{type, std::vector<unsigned char>(size)};
        // The call above replaced the buffer's capacity with the length of the name, so it has to
        // be restored before the second call.
        nameLength = 16384;
        RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, value.data.data(), &size);
        value.data.resize(size);
        out[relative + L"|" + std::wstring(name, nameLength)] = value;
    }
    for (DWORD i = 0;; ++i) {
        // Key names have at most 255 characters, plus the final null.
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key.get(), i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::wstring child(name, nameLength);
        AddTree(key.get(), child, relative + child + L"\\", out);
    }
}

}  // namespace

// A missing key gives an empty map, whereas an existing empty key gives the single entry "\".
std::map<std::wstring, RegValue> Snapshot(const std::wstring& subKey) {
    std::map<std::wstring, RegValue> out;
    AddTree(HKEY_CURRENT_USER, subKey, L"\\", out);
    return out;
}

bool KeyExists(const std::wstring& subKey) {
    UniqueHkey key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

}  // namespace bv::test
