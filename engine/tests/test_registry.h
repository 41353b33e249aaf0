#pragma once
// A key tree of one test under HKEY_CURRENT_USER\Software, removed at the end, and a full
// snapshot of a tree read through the registry functions, to compare trees.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace bv::test {

class TestKey {
public:
    // Creates HKEY_CURRENT_USER\Software\BrimvaultTest<suffix> <pid>-<n>.
    explicit TestKey(const std::string& suffix = "");
    ~TestKey();
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    const std::string& path() const { return path_; }     // full key path, HKEY_CURRENT_USER\...
    const std::wstring& subKey() const { return subKey_; }  // below HKEY_CURRENT_USER

private:
    std::string path_;
    std::wstring subKey_;
};

// Creates (or opens) the key below HKEY_CURRENT_USER and sets one value.
void SetValue(const std::wstring& subKey, const std::wstring& name, DWORD type, const void* data, DWORD size);
void SetString(const std::wstring& subKey, const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ);
void SetDword(const std::wstring& subKey, const std::wstring& name, DWORD value);

struct RegValue {
    DWORD type = 0;
    std::vector<unsigned char> data;
    bool operator==(const RegValue&) const = default;
};

// Every key (as "sub\path\") and every value (as "sub\path\|name") of the tree below
// HKEY_CURRENT_USER\subKey; empty when the key does not exist.
std::map<std::wstring, RegValue> Snapshot(const std::wstring& subKey);

bool KeyExists(const std::wstring& subKey);

}  // namespace bv::test
